/*
 * Reduces the control's own flag, the canvas groups above it and the press to one state number,
 * and sends a colour to the target graphic when that number changes. Update checks again because
 * no method here hears of a change in a group above.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace Engine {

void Selectable::Awake() {
	if (!target) {
		target = gameObject()->GetComponent<Graphic>();
	}
}

void Selectable::SetInteractable(bool value) {
	isInteractable = value;
	ApplyTint();
}

bool Selectable::IsInteractable() const {
	return isInteractable && CanvasGroup::InteractableOf(gameObject());
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
	target = graphic;
	// -1 matches no state, so the new graphic gets its tint even if the state stays the same.
	lastState = -1;
	ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData& data) {
	if (IsInteractable()) {
		isPressed = true;
		ApplyTint();
	}
}

void Selectable::OnPointerUp(PointerEventData& data) {
	// Clears without asking IsInteractable, so a control disabled during a press does not stay
	// pressed.
	isPressed = false;
	ApplyTint();
}

void Selectable::OnDisable() {
	isPressed = false;
	ApplyTint();
}

void Selectable::Update() {
	ApplyTint();
}

void Selectable::ApplyTint() {
	Graphic* graphic = target.Get();
	if (!graphic) {
		return;
	}
	const int state = !IsInteractable() ? 2 : isPressed ? 1 : 0;
	if (state == lastState) {
		return;
	}
	lastState = state;
	// The tint multiplies the graphic's own colour, which stays what the screen set.
	graphic->SetRendererColor(state == 2   ? colors.disabledColor
	                          : state == 1 ? colors.pressedColor
	                                       : colors.normalColor);
}

} // namespace Engine
