/*
 * Keeps the on/off flag and its check graphic in step, with clicks sharing SetIsOn's notifying
 * path.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/Graphic.h"

namespace Engine {

void Toggle::SetIsOn(bool value) {
	if (value == on) {
		return;
	}
	on = value;
	ShowCheck();
	// Sent last, so listeners already see the new flag and graphic.
	onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
	on = value;
	ShowCheck();
}

void Toggle::SetGraphic(Graphic* value) {
	check = value;
	ShowCheck();
}

void Toggle::ShowCheck() {
	if (Graphic* g = check.Get()) {
		g->SetEnabled(on);
	}
}

void Toggle::OnPointerClick(PointerEventData& data) {
	if (IsActiveAndEnabled() && IsInteractable()) {
		SetIsOn(!on);
	}
}

} // namespace Engine
