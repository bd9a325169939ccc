#pragma once

#include "core/framework/SingletonComponent.h"
#include "platform/base/Args.h"
#include "platform/base/DateTime.h"

#include <functional>
#include <string>
#include <vector>

namespace Pelkan {

class Screen;

// Owns every screen of the game and shows exactly one at a time by id, with a back stack of the ids to
// go back to (last = most recent). On its first frame every screen in screens is initialised and hidden
// at once; a later issue adds its screen to screens before that frame. Hooks run synchronously inside a
// switch: AfterHide, OnSwitching, then AfterShow. Main thread only.
class ScreenManager : public SingletonComponent<ScreenManager> {
public:
	ScreenManager();

	// Switching.
	// Nothing when screenId is already current.
	void Show(const std::string& screenId, const Engine::Args& inData = {});
	// Also when screenId is current: it is hidden and shown again.
	void ForceShow(const std::string& screenId, const Engine::Args& inData = {});
	void Show(const std::string& screenId, bool back, bool immediate, const Engine::Args& inData);

	// Back stack.
	void Back();
	// Drops what lies above screenId and shows it; goes home when it is not on the stack.
	void BackTo(const std::string& screenId);
	// Shows home as a back move and clears the stack.
	void Home();
	void ClearBackStack();
	void RemoveTop();

	// Lookup; logs an error and returns null for an unknown id.
	Screen* GetScreenById(const std::string& id) const;
	// "" while no screen is current.
	std::string CurrentScreenId() const;
	const std::string& HomeScreenId() const { return homeScreenId; }

	// While a covering popup is up: invisible but still active, and back.
	void HideCurrentScreen();
	void ShowCurrentScreen();

	// Hooks.
	std::function<void(Screen* previous, Screen* next)> OnSwitching;
	std::function<void(Screen*)> AfterShow;
	std::function<void(const std::string& id)> AfterHide;

	std::string homeScreenId = "Home";
	std::vector<Screen*> screens;
	std::vector<std::string> backStack;
	Screen* currentScreen = nullptr;
	std::string PreScreenId;
	// How long the previous screen was showing, measured at the last switch.
	Engine::TimeSpan ResidenceTime;
	Engine::DateTime _BeginTime;

	static constexpr const char* _LogTag = "ScreenManager";

protected:
	void Start() override;

private:
	// The first-frame set-up, also run by a switch asked for before the first frame.
	void SetUpScreens();

	bool isSetUp = false;
};

} // namespace Pelkan
