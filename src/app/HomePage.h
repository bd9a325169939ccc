#pragma once

#include "core/pages/Screen.h"
#include "platform/base/Args.h"
#include "platform/base/DateTime.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Vector.h"
#include "platform/tween/Ease.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
}

namespace Gridwell {

class DailyPuzzleButton;
class EdgeLightButton;
class InnerBoxIconControl;
class KvButton;
class MapButon;
class PackInfo;
class QuotesButton;

// The screen "Home": the play button labelled with the next level, the mode and feature buttons and an
// animated title. Showing it brings the buttons in one after another and then deals with the popups that
// are due. Level files may still be parsing when it first shows, so the play and daily-puzzle buttons
// wait for their source, checking every 0.2 s. Main thread only.
class HomePage : public Pelkan::Screen {
public:
	// Scene references.
	EdgeLightButton* playButton = nullptr;
	QuotesButton* quotesButton = nullptr;
	DailyPuzzleButton* dailyPuzzleButton = nullptr;
	KvButton* changeThemeButton = nullptr;
	KvButton* facebookLogin = nullptr;
	KvButton* questButton = nullptr;
	KvButton* groupLeaderboardButton = nullptr;
	MapButon* mapButon = nullptr;
	KvButton* moreGamesButton = nullptr;
	InnerBoxIconControl* innerBoxIcon = nullptr;
	Engine::GameObject* wordLogo = nullptr;
	Engine::GameObject* appName = nullptr;
	Engine::Ease easeType2 = Engine::Ease::InOutSine;

	// Page.
	std::string Id() const override { return "Home"; }
	bool EnableShowStore() const override { return true; }
	void Initialize() override;
	void BeforeFirstShow() override;
	void BeforeShow(const Engine::Args& inData) override;
	void Show(bool back, bool immediate) override;
	void BeforeHide() override;

	// Operations.
	void RenewUI(const Engine::Args& data);
	void SetDailyPuzzleStatus();
	void ShowDailyReward();
	void DealPopup();
	// Renews the pending theme, unlocking the themes the passed level has reached first.
	void CheckThemeLock();

	// State.
	bool _UiShinyRunning = false;
	bool _HasGetDailyReward = false;
	bool _EnablePlayMainLevel = false;
	bool _MainLevelButtonLoading = false;
	bool _DailyPuzzleButtonLoading = false;

	static constexpr const char* _LogTag = "HomePage";

protected:
	// Takes its handlers off the bus, the social account and the normal source, which outlive it.
	void OnDestroy() override;

private:
	void OnPlayClick();
	void OnDailyPuzzleClick();
	void OpenMainGame();
	void OnPackLoaded(std::shared_ptr<PackInfo> pack);
	void OnSynchronizedData(const Engine::Args& data);
	void OnInternetTime(const Engine::Args& data);
	void OnDailyPuzzleInitial(const Engine::Args& data);
	void OnSynchronizedRenew(const Engine::Args& data);
	bool QueueIntroduction();
	Engine::Routine RenewUI2();
	Engine::Routine TitleAnimation();
	Engine::Routine WaitForMainLevels();
	// A source without levels: one line of why, and a toast; the player stays on Home.
	void TellNoLevels();
	Engine::Routine WaitForDailyLevels();

	Engine::Vector3 _WordPosition;
	Engine::Vector3 _AppNamePosition;
	Engine::RoutineHandle renewRoutine;
	Engine::RoutineHandle titleRoutine;
	uint64_t packToken = 0;
	// The daily source's completed parse, awaited before the daily button shows.
	uint64_t dailyLoadedToken = 0;
	uint64_t loginSuccessToken = 0;
	uint64_t loginFailedToken = 0;
};

} // namespace Gridwell
