#pragma once

#include "core/themes/KvButton.h"

namespace Engine {
class GameObject;
}

namespace Gridwell {

// A tab of an open chapter on the chapter map: one category, shown completed, current or locked, and
// marked while its levels are listed. Main thread only.
class CategoryButton : public KvButton {
public:
	Engine::GameObject* completedContainer = nullptr;
	Engine::GameObject* activedContainer = nullptr;
	Engine::GameObject* lockedContainer = nullptr;
	Engine::GameObject* selectedContainer = nullptr;
	bool IsSelected = false;
	bool IsCompleted = false;
	bool IsLocked = false;

	// Completed wins over locked; a tab neither completed nor locked is the current one.
	void Initial(bool isCompleted, bool isLock);
	using KvButton::Initial;
	void SetCompleted();
	void SetLocked();
	// The current look.
	void SetActive();
	using KvButton::SetActive;
	void SetSelected(bool selected);
};

} // namespace Gridwell
