#pragma once

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace Engine {

class RectTransform;

// Scrolls a content rectangle inside a viewport by dragging, with inertia after release and, when
// elastic, a rubber band past the ends that springs back. The normalized position is 0 at the left /
// bottom end and 1 at the right / top end. onValueChanged reports the normalized position after each
// change. The drag hooks are virtual so a subclass can decide per drag whether to scroll itself or
// forward the drag to another view (a scroll view inside a scroll view).
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
	enum class MovementType { Unrestricted, Elastic, Clamped };

	Event<Vector2> onValueChanged;

	// Set-up.
	RectTransform* content() const;
	void SetContent(RectTransform* value);
	// Its own rectangle when not set.
	RectTransform* viewport() const;
	void SetViewport(RectTransform* value);
	bool horizontal = true;
	bool vertical = true;
	MovementType movementType = MovementType::Elastic;
	// Seconds the content takes to spring back.
	float elasticity = 0.1f;
	bool inertia = true;
	// The share of speed kept after one second.
	float decelerationRate = 0.135f;

	// State.
	Vector2 velocity() const { return speed; }
	void SetVelocity(Vector2 value) { speed = value; }
	Vector2 normalizedPosition() const;
	void SetNormalizedPosition(Vector2 value);
	float horizontalNormalizedPosition() const;
	void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
	float verticalNormalizedPosition() const;
	void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
	void StopMovement() { speed = {}; }
	bool IsDragging() const { return dragging; }

	// Pointer hooks.
	void OnInitializePotentialDrag(PointerEventData& data) override;
	void OnBeginDrag(PointerEventData& data) override;
	void OnDrag(PointerEventData& data) override;
	void OnEndDrag(PointerEventData& data) override;

	// Moves the content to a position (content anchored position), raising onValueChanged when moved.
	virtual void SetContentAnchoredPosition(Vector2 position);

protected:
	void LateUpdate() override;
	void OnDisable() override;

	struct Bounds {
		Vector2 min;
		Vector2 max;
		Vector2 size() const { return max - min; }
	};
	// The content's and the viewport's bounds in the viewport's local units.
	void UpdateBounds();
	// How far the content must move back to stay within the view's ends after moving by delta.
	virtual Vector2 CalculateOffset(Vector2 delta) const;
	static float RubberDelta(float overStretching, float viewSize);
	void SetNormalizedPosition(float value, int axis);
	// Moves the content without it counting as scrolling: a drag in flight and the speed carry on
	// (a recycling list re-basing its rows).
	void ShiftContent(Vector2 delta);

	Bounds viewBounds;
	Bounds contentBounds;

private:
	void ReportIfChanged();

	Ref<GameObject> contentObject;
	Ref<GameObject> viewportObject;
	Vector2 speed;
	bool dragging = false;
	Vector2 pointerStartLocalCursor;
	Vector2 contentStartPosition;
	Vector2 previousPosition;
	bool hasPrevious = false;
	Bounds previousContentBounds;
	Bounds previousViewBounds;
};

} // namespace Engine
