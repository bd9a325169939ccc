/*
 * Runs every page switch through the four-argument Show: it looks the next screen up, hides the
 * current one, records what is being left, then shows the next. The other switching methods only
 * choose the id and whether it is a back move. A forward move pushes the id being left and a back
 * move does not, so Back pops its target before calling Show. HideCurrentScreen and
 * ShowCurrentScreen stay outside this path and leave the stack and currentScreen as they are.
 */
#include "core/pages/ScreenManager.h"

#include "core/framework/Log.h"
#include "core/pages/Screen.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"

namespace Pelkan {

ScreenManager::ScreenManager() : _BeginTime(Engine::DateTime::Now()) {}

void ScreenManager::Start() {
	SetUpScreens();
}

void ScreenManager::SetUpScreens() {
	if (isSetUp) {
		return;
	}
	// Set before the loop, so a switch asked for while a screen initialises does not start the
	// set-up again.
	isSetUp = true;
	backStack.clear();
	for (Screen* screen : screens) {
		screen->CanvasGroup();
		screen->Initialize();
		screen->gameObject()->SetActive(true);
		screen->Hide(false, true);
	}
}

void ScreenManager::Show(const std::string& screenId, const Engine::Args& inData) {
	if (CurrentScreenId() == screenId) {
		return;
	}
	Show(screenId, false, false, inData);
}

void ScreenManager::ForceShow(const std::string& screenId, const Engine::Args& inData) {
	Show(screenId, false, false, inData);
}

void ScreenManager::Show(const std::string& screenId, bool back, bool immediate, const Engine::Args& inData) {
	SetUpScreens();
	Log::DebugLog(_LogTag, "显示页面[" + screenId + "]");
	Screen* next = GetScreenById(screenId);
	// The lookup comes before the hide, so an unknown id leaves the current screen up.
	if (!next) {
		return;
	}
	if (currentScreen) {
		Screen* previous = currentScreen;
		std::string previousId = previous->Id();
		previous->BeforeHide();
		previous->Hide(back, immediate);
		Log::DebugLog(_LogTag, "隐藏页面[" + previousId + "]");
		if (AfterHide) {
			AfterHide(previousId);
		}
		// From Home to A to B the stack grows to Home, A; Back then pops A and shows it without
		// pushing B.
		if (!back) {
			backStack.push_back(previousId);
		}
		PreScreenId = previousId;
		ResidenceTime = Engine::DateTime::Now() - _BeginTime;
		// Here currentScreen is still the previous screen, while PreScreenId and ResidenceTime
		// already belong to this switch.
		if (OnSwitching) {
			OnSwitching(previous, next);
		}
	}
	// Comes after the push, so the id just left is dropped too.
	if (screenId == homeScreenId) {
		backStack.clear();
	}
	currentScreen = next;
	_BeginTime = Engine::DateTime::Now();
	next->BeforeShow(inData);
	next->Show(back, immediate);
	if (AfterShow) {
		AfterShow(next);
	}
}

void ScreenManager::Back() {
	if (backStack.empty()) {
		Log::Info(_LogTag, "没有可回退的页面");
		return;
	}
	// Copied before the pop, which destroys the string that back() refers to.
	std::string id = backStack.back();
	backStack.pop_back();
	Show(id, true, false, {});
}

void ScreenManager::BackTo(const std::string& screenId) {
	while (!backStack.empty()) {
		if (backStack.back() == screenId) {
			Back();
			return;
		}
		backStack.pop_back();
	}
	Home();
}

void ScreenManager::Home() {
	if (currentScreen && currentScreen->Id() == homeScreenId) {
		return;
	}
	Show(homeScreenId, true, false, {});
	// Show clears the stack itself once it finds home; this also empties it when that lookup
	// fails.
	backStack.clear();
}

void ScreenManager::ClearBackStack() {
	backStack.clear();
}

void ScreenManager::RemoveTop() {
	Log::Info(_LogTag, Engine::Format::Join(backStack, ","));
	if (!backStack.empty()) {
		backStack.pop_back();
	}
}

Screen* ScreenManager::GetScreenById(const std::string& id) const {
	for (Screen* screen : screens) {
		if (screen && screen->Id() == id) {
			return screen;
		}
	}
	Log::Error(_LogTag, "页面[" + id + "]不存在");
	return nullptr;
}

std::string ScreenManager::CurrentScreenId() const {
	return currentScreen ? currentScreen->Id() : std::string();
}

void ScreenManager::HideCurrentScreen() {
	// IsActive is a flag and not a count: after two hides, one ShowCurrentScreen brings the screen
	// back.
	if (!currentScreen || !currentScreen->IsActive) {
		return;
	}
	Log::DebugLog(_LogTag, "隐藏页面[" + currentScreen->Id() + "]");
	currentScreen->IsActive = false;
	currentScreen->SetScreenInvisible(false, false);
}

void ScreenManager::ShowCurrentScreen() {
	if (!currentScreen || currentScreen->IsActive) {
		return;
	}
	Log::DebugLog(_LogTag, "恢复页面[" + currentScreen->Id() + "]");
	currentScreen->IsActive = true;
	// Returns without a transition, and without BeforeShow or the hooks, since no switch took
	// place.
	currentScreen->Show(true, true);
}

} // namespace Pelkan
