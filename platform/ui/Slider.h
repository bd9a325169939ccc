#pragma once

#include "platform/base/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

namespace Engine {

class RectTransform;

// A value between a minimum and a maximum, set by pressing or dragging along its rectangle (left to
// right); the fill rectangle's right anchor follows the value. onValueChanged reports each change.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
	Event<float> onValueChanged;

	float minValue() const { return minimum; }
	float maxValue() const { return maximum; }
	void SetMinValue(float value);
	void SetMaxValue(float value);
	bool wholeNumbers() const { return whole; }
	void SetWholeNumbers(bool value);
	float value() const { return current; }
	void SetValue(float value);
	void SetValueWithoutNotify(float value);
	// 0..1 between the minimum and the maximum.
	float normalizedValue() const;
	void SetNormalizedValue(float value);
	RectTransform* fillRect() const;
	void SetFillRect(RectTransform* rect);

	void OnPointerDown(PointerEventData& data) override;
	void OnDrag(PointerEventData& data) override;
	void OnInitializePotentialDrag(PointerEventData& data) override {}

private:
	void Set(float value, bool notify);
	void FromPointer(const PointerEventData& data);
	void UpdateVisuals();

	float minimum = 0;
	float maximum = 1;
	bool whole = false;
	float current = 0;
	Ref<GameObject> fill;
};

} // namespace Engine
