/*
 * Invokes onClick on a click while active, enabled and interactable.
 */
#include "platform/ui/Button.h"

namespace Engine {

void Button::OnPointerClick(PointerEventData& data) {
	if (IsActiveAndEnabled() && IsInteractable()) {
		onClick.Invoke();
	}
}

} // namespace Engine
