#pragma once

#include "platform/render/Renderer.h"
#include "platform/scene/Transform.h"

#include <memory>

namespace Engine {

class GameObject;

// An axis-aligned rectangle in the parent's rectangle, for UI objects: anchors (fractions of the parent
// rectangle), a pivot (fraction of its own), the anchored position (pivot relative to the anchor reference
// point) and the size delta (size beyond the anchors' span). The local position is derived from these
// and the parent's rectangle, so moving a parent's edge moves the child. Units are canvas units; the
// canvas maps them to screen pixels (origin bottom left, y up). Owned by its GameObject.
class RectTransform : public Transform {
public:
	explicit RectTransform(GameObject* owner);

	// A UI object: a GameObject whose transform is a RectTransform.
	static GameObject* Create(std::string name, GameObject* parent = nullptr);
	// The object's RectTransform, or null for a plain transform.
	static RectTransform* Of(const GameObject* object);

	// Layout values.
	Vector2 anchorMin() const { return anchorMinValue; }
	void SetAnchorMin(Vector2 value);
	Vector2 anchorMax() const { return anchorMaxValue; }
	void SetAnchorMax(Vector2 value);
	Vector2 pivot() const { return pivotValue; }
	void SetPivot(Vector2 value);
	Vector2 anchoredPosition() const { return anchoredPositionValue; }
	void SetAnchoredPosition(Vector2 value);
	Vector2 sizeDelta() const { return sizeDeltaValue; }
	void SetSizeDelta(Vector2 value);
	// The lower-left and upper-right corners relative to the anchors.
	Vector2 offsetMin() const;
	void SetOffsetMin(Vector2 value);
	Vector2 offsetMax() const;
	void SetOffsetMax(Vector2 value);
	// Anchors (0,0)-(1,1), no offsets: fills the parent.
	void Stretch();
	// Sets the size along one axis (0 = x) whatever the anchors are.
	void SetSizeWithCurrentAnchors(int axis, float size);

	// The rectangle in local units, relative to the pivot.
	RectF rect() const;
	Vector2 Size() const;
	// The four corners in world units: bottom left, top left, top right, bottom right.
	void GetWorldCorners(Vector3 corners[4]) const;

	Vector3 LocalPosition() const override;
	void SetLocalPosition(Vector3 position) override;

	// Screen points are pixels from the bottom-left corner of the screen, for overlay canvases.
	bool ContainsScreenPoint(Vector2 screenPoint) const;
	// False when the rectangle is squashed flat (a zero scale).
	bool ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& local) const;
	Vector2 LocalToScreenPoint(Vector2 local) const;
	Vector2 WorldToScreenPoint(Vector3 world) const { return {world.x, world.y}; }

protected:
	void ParentChanged() override;

private:
	// The parent's rectangle in the parent's local units; empty at the origin without a UI parent.
	RectF ParentRect() const;
	void Changed();

	Vector2 anchorMinValue{0.5f, 0.5f};
	Vector2 anchorMaxValue{0.5f, 0.5f};
	Vector2 pivotValue{0.5f, 0.5f};
	Vector2 anchoredPositionValue;
	Vector2 sizeDeltaValue{100, 100};
	float z = 0;
	// The UI parent last seen, whose layout also changes when this object leaves it.
	std::weak_ptr<const void> layoutParentLife;
	RectTransform* layoutParent = nullptr;
};

} // namespace Engine
