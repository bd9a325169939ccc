#pragma once

#include "data/profile/FirebaseEntity.h"
#include "platform/routine/Routine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

// What the game controller calls of the screens, the popups, the UI controller and the ad layer. Every
// slot but the debug hook is filled once, by the composition of the scene; EmptySlots names the ones
// still empty, and the start-up check reports them. While a slot is missing, its step is skipped.
struct GameControllerHooks {
	// The id of the current screen, and whether a popup is showing.
	std::function<std::string()> CurrentScreenId;
	std::function<bool()> HasActivePopup;
	// Queues the quit popup.
	std::function<void()> QuitApp;
	// The coin counter: counts up from the number shown when asked to animate.
	std::function<void(int coins, bool playAnimation)> SetCoinsText;
	std::function<void(bool paused)> PauseAds;
	// Adds a handler to the screen switch (screen left, screen entered).
	std::function<void(std::function<void(const std::string&, const std::string&)>)> AddScreenSwitching;
	// The UI start-up that shows Home; the controller waits for its end.
	std::function<Engine::Routine()> UIInitial;
	// The cloud-or-local check with the player's cloud record, or none.
	std::function<void(std::shared_ptr<Pelkan::FirebaseEntity>)> CheckUserData;
	// The debug hook run at the end of AfterAwake; optional, so the check leaves it out.
	std::function<void()> BeforeInitial;

	std::vector<std::string> EmptySlots() const {
		std::vector<std::string> empty;
		auto check = [&empty](bool isSet, const char* name) {
			if (!isSet)
				empty.push_back(name);
		};
		check(static_cast<bool>(CurrentScreenId), "GameControllerHooks::CurrentScreenId");
		check(static_cast<bool>(HasActivePopup), "GameControllerHooks::HasActivePopup");
		check(static_cast<bool>(QuitApp), "GameControllerHooks::QuitApp");
		check(static_cast<bool>(SetCoinsText), "GameControllerHooks::SetCoinsText");
		check(static_cast<bool>(PauseAds), "GameControllerHooks::PauseAds");
		check(static_cast<bool>(AddScreenSwitching), "GameControllerHooks::AddScreenSwitching");
		check(static_cast<bool>(UIInitial), "GameControllerHooks::UIInitial");
		check(static_cast<bool>(CheckUserData), "GameControllerHooks::CheckUserData");
		return empty;
	}
};

} // namespace Gridwell
