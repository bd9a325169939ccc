#pragma once

#include "core/pages/Screen.h"
#include "data/profile/ThemeContext.h"
#include "platform/routine/Routine.h"
#include "platform/routine/RoutineScheduler.h"
#include "play/game/GameRecords.h"
#include "progression/complete/RewardInCategoryCompleted.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Pelkan {
class ProgressBar;
}

namespace Gridwell {

class EdgeLightButton;
class IPiggyBankButton;
class KvButton;

// The screen after every completed word-search level. Input: [LevelCompletedData]. A first completion in
// the normal mode pays what it earns (category reward, won theme, the piggy bank's coins) and saves before
// any animation, so the bars, the gift box and the piggy flight only show what is already the player's.
// A daily level shows its date card and leaves by itself. Next runs once per show. Main thread only.
class LevelCompletePage : public Pelkan::Screen {
public:
	// Scene references; BuildView makes them when the scene gave none.
	Engine::Text* levelTitle = nullptr;
	// Child 0 is the page's word background; the game view copies its hint text (1) and word list (2) here.
	Engine::GameObject* wordsContainer = nullptr;
	EdgeLightButton* playNextButton = nullptr;
	Engine::GameObject* completedAnimContainer = nullptr;
	Engine::GameObject* btnInnerFlashParticle = nullptr;
	Engine::GameObject* getIcon = nullptr;
	Engine::GameObject* topBtnContainer = nullptr;
	KvButton* dictionaryButton = nullptr;
	IPiggyBankButton* piggyBankButton = nullptr;
	Engine::GameObject* fireWorkMask = nullptr;
	Engine::GameObject* levelProgressContainer = nullptr;
	Pelkan::ProgressBar* progressBar = nullptr;
	Engine::GameObject* rewardBoxContianer = nullptr;
	Engine::GameObject* lid = nullptr;
	Engine::GameObject* giftBoxParticle = nullptr;
	Engine::GameObject* BoxOpenedParticle = nullptr;
	Engine::GameObject* GiftBgParticle = nullptr;
	Engine::GameObject* themeProgressContainer = nullptr;
	Pelkan::ProgressBar* themeProgressBar = nullptr;
	Engine::Image* themeBoxImage = nullptr;
	Engine::GameObject* themeBoxContainer = nullptr;
	Engine::GameObject* themeParticle = nullptr;
	Engine::GameObject* ThemeBgParticle = nullptr;
	Engine::GameObject* dailyPuzzleDateContainer = nullptr;
	Engine::Text* dailyPuzzleMonthText = nullptr;
	Engine::Text* dailyPuzzleDayText = nullptr;
	Engine::GameObject* dailyPuzzleRemarkContainer = nullptr;
	Engine::GameObject* dailyPuzzleLightStar = nullptr;
	std::vector<Engine::GameObject*> tileList;

	void BuildView();

	// Page hooks.
	std::string Id() const override { return "LevelCompletePage"; }
	bool EnableShowStore() const override { return true; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	void OnDestroy() override;

	// Next: save, cloud push, then the next level, Home or the daily popup by the caption. Once per show.
	void PlayNext(bool goToQuotes);

	// State of the current show.
	std::shared_ptr<LevelCompletedData> _Data;
	std::unique_ptr<IRewardInCategoryCompleted> _Reward;
	// What this show's first completion paid before its animations; the animations only present it.
	struct Earnings {
		// The level they were paid for; a show of another level pays its own.
		std::weak_ptr<ActiveLevel> level;
		int passedLevel = 0;
		// The pending theme as it stood at the completion; the won theme is unlocked already.
		ThemeContext themeContext;
		bool themeWon = false;
		std::unique_ptr<IRewardInCategoryCompleted> categoryReward;
		bool categoryRewardPaid = false;
		// The bank's coins before and after this level's share.
		std::optional<std::pair<int, int>> piggyCoins;
	};
	Earnings _Paid;

	static constexpr const char* _LogTag = "LevelCompletePage";

private:
	// Sequence.
	Engine::Routine Display();
	Engine::Routine Animate();
	Engine::Routine AnimTheme(bool isCategoryCompleted, double delay, bool fade);
	Engine::Routine DelayAudio(bool pigShow);
	Engine::Routine DealPopup();
	Engine::Routine DailyPuzzleAnimate();
	Engine::Routine TilesWaveAnim();
	Engine::Routine DelayShowNewSreen();
	Engine::Routine ProgressSweep(Pelkan::ProgressBar* bar, int done, int total);
	void ResumeDailyPuzzleUI();
	void CollectTheme();
	void AfterThemeClosed();
	void PiggyStep();
	// Shows the single-reward popup; goes on at once when it cannot be shown (the reward is already paid).
	void ShowReward(const std::shared_ptr<struct SingRewardEntity>& entity, std::function<void()> closed);

	// Earnings of a first completion, paid and saved with the completion before the sequence shows them.
	void OnLevelCompelted(const Engine::Args& data);
	void PayEarnings(const std::shared_ptr<ActiveLevel>& level);
	void OpenNextLevel();
	void ClearWords();

	// Derived from _Data.
	std::shared_ptr<ActiveLevel> CurrentLevel() const;
	int LevelNumber() const;
	int CategoryLevelNumber() const;
	int CategoryLevelCount() const;
	bool IsCategoryLastLevel() const;
	bool IsDaily() const;

	void StartRoutine(Engine::Routine routine);
	void StopRoutines();
	void SetOn(Engine::GameObject* object, bool on);
	void SetNextInteractable(bool interactable);
	void SetTopButtonsEnabled(bool enabled);

	std::vector<Engine::RoutineHandle> routines;
	Engine::RoutineHandle delayedShow;
	bool playedNext = false;
	// The delayed level start is under way; it hides the page itself.
	bool navigating = false;
	bool isRegistered = false;
};

} // namespace Gridwell
