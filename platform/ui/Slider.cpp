/*
 * Keeps a number within two limits and shows it as the width of a fill rectangle. Changes to the
 * value, the limits or the rounding all end in Set, which stores the result, updates the fill and
 * then raises the event if asked. Pointer input joins the same path after turning a screen point
 * into a fraction of the width.
 */
#include "platform/ui/Slider.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void Slider::SetMinValue(float value) {
	minimum = value;
	// The new limit may push the value, in which case listeners are told.
	Set(current, true);
}

void Slider::SetMaxValue(float value) {
	maximum = value;
	Set(current, true);
}

void Slider::SetWholeNumbers(bool value) {
	whole = value;
	Set(current, true);
}

void Slider::SetValue(float value) {
	Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
	Set(value, false);
}

float Slider::normalizedValue() const {
	return maximum == minimum ? 0 : (current - minimum) / (maximum - minimum);
}

void Slider::SetNormalizedValue(float value) {
	Set(minimum + (maximum - minimum) * value, true);
}

RectTransform* Slider::fillRect() const {
	return RectTransform::Of(fill.Get());
}

void Slider::SetFillRect(RectTransform* rect) {
	fill = rect ? rect->gameObject() : nullptr;
	UpdateVisuals();
}

void Slider::Set(float value, bool notify) {
	// std::clamp needs its bounds in order, and the limits may be reversed.
	float next = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
	if (whole) {
		next = std::round(next);
	}
	if (next == current) {
		// The fill can change while the value does not: 5 moves from 0.5 to 0.25 when the maximum
		// goes from 10 to 20.
		UpdateVisuals();
		return;
	}
	current = next;
	UpdateVisuals();
	if (notify) {
		onValueChanged.Invoke(current);
	}
}

void Slider::UpdateVisuals() {
	if (RectTransform* rect = RectTransform::Of(fill.Get())) {
		rect->SetAnchorMin({0, rect->anchorMin().y});
		rect->SetAnchorMax({normalizedValue(), rect->anchorMax().y});
	}
}

void Slider::FromPointer(const PointerEventData& data) {
	RectTransform* rect = RectTransform::Of(gameObject());
	Vector2 local;
	if (!rect || !rect->ScreenPointToLocalPoint(data.position, local)) {
		return;
	}
	const RectF r = rect->rect();
	if (r.width > 0) {
		// r.x is the left edge relative to the pivot: with a width of 200 and r.x at -100, local.x
		// 50 gives 0.75.
		SetNormalizedValue(std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f));
	}
}

void Slider::OnPointerDown(PointerEventData& data) {
	Selectable::OnPointerDown(data);
	if (IsInteractable()) {
		FromPointer(data);
	}
}

void Slider::OnDrag(PointerEventData& data) {
	if (IsInteractable()) {
		FromPointer(data);
	}
}

} // namespace Engine
