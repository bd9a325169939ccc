/*
 * Shows a tab's state by toggling four optional scene objects: Initial clears the flags and hides
 * all four, then one state method shows its own.
 */
#include "modes/maps/CategoryButton.h"

#include "platform/scene/GameObject.h"

namespace Gridwell {

namespace {

void Show(Engine::GameObject* object, bool show) {
	if (object)
		object->SetActive(show);
}

} // namespace

void CategoryButton::Initial(bool isCompleted, bool isLock) {
	IsSelected = IsCompleted = IsLocked = false;
	Show(completedContainer, false);
	Show(activedContainer, false);
	Show(lockedContainer, false);
	Show(selectedContainer, false);
	if (isCompleted)
		SetCompleted();
	else if (isLock)
		SetLocked();
	else
		SetActive();
}

// Like the other state setters, this hides no earlier look, so a change of state goes through
// Initial, which also drops the selection.
void CategoryButton::SetCompleted() {
	Show(completedContainer, true);
	SetInteractable(true);
	IsCompleted = true;
}

void CategoryButton::SetLocked() {
	Show(lockedContainer, true);
	SetInteractable(false);
	IsLocked = true;
}

void CategoryButton::SetActive() {
	Show(activedContainer, true);
	SetInteractable(true);
}

void CategoryButton::SetSelected(bool selected) {
	Show(selectedContainer, selected);
	IsSelected = selected;
}

} // namespace Gridwell
