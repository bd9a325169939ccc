/*
 * Carries a level from its appearance to its completion page and reacts to repeated wrong answers
 * in between. DelayShow fills the top bar and hands over to AfterCreateLayout, which picks a
 * tutorial, shows the tools and may start the chain of opening popups. CompleteLevelCore records
 * the win, hides the tools and opens the page after a wait. For errors, ReactToContinousError only
 * decides and DealWhenContinousError carries the decision out, with the ad counters shared with
 * OnWatchAdOfferClosed. Many outside actions go through GameViewHooks, whose entries may be unset
 * and are tested before use.
 */
#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/framework/ObjPool.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/hub/CommHelper.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Format.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"
#include "play/game/IGamePlay.h"
#include "play/grid/GridHandler.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/CrushToolButtons.h"
#include "play/view/GamePage.h"
#include "play/view/GameViewHooks.h"
#include "play/view/ToolButtonUI.h"
#include "play/words/BonusWordsButton.h"

#include <algorithm>

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;

namespace {

constexpr double TOOLS_FADE_SECONDS = 0.3;
constexpr double WAIT_BEFORE_PAGE = 1.1;
// A star waits 0.6 seconds, flies for 0.4 and its target is punched for 0.3. One that starts with
// this wait is done at about 1.3 seconds, which 1.7 covers and 1.1 does not.
constexpr double WAIT_BEFORE_PAGE_WITH_STAR = 1.7;
constexpr double WAIT_BEFORE_WIN_SOUND = 0.3;
constexpr int SHAKES_OF_TOOL = 5;
constexpr int GIFT_FREE_TOOL_MAX_COINS = 300;
constexpr int AD_OFFER_MAX_COINS = 1000;

// Gives null both for a null object and for one without a group, so callers need a single test.
Engine::CanvasGroup* GroupOf(Engine::GameObject* object) {
	return object ? object->GetComponent<Engine::CanvasGroup>() : nullptr;
}

} // namespace

void CrushGame::GameToolsExitAnimShow() {
	HideWatchAdButton();
	if (Engine::CanvasGroup* group = GroupOf(toolButtonsContainer)) {
		group->alpha = 0;
		// An invisible group would still take touches, so the raycasts are switched off along with
		// the alpha.
		group->blocksRaycasts = false;
	}
}

void CrushGame::GameToolsInAnimShow() {
	if (bonusWordButton)
		Engine::RectTransform::Of(bonusWordButton)->SetAnchoredPosition({0, 0});
	Engine::CanvasGroup* group = GroupOf(toolButtonsContainer);
	if (!group)
		return;
	Engine::Ref<Engine::CanvasGroup> fading(group);
	// Touches are accepted again only when the fade has finished, so a half-visible tool cannot be
	// pressed.
	Engine::UiTweens::Fade(group, 1.0f, TOOLS_FADE_SECONDS)->OnComplete([fading] {
		if (fading)
			fading->blocksRaycasts = true;
	});
}

Engine::Routine CrushGame::DelayShow() {
	if (gridHandler)
		gridHandler->SetAllTileInteractable(true);
	co_await Engine::Wait::EndOfFrame();
	if (Engine::CanvasGroup* list = GroupOf(wordListContainer))
		Engine::UiTweens::Fade(list, 1.0f, 0.3);
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (level && level->levelData && topBarLevelText) {
		// The hint is shown or hidden through its parent object, so whatever else sits in that
		// container goes with it.
		Engine::GameObject* hintContainer = levelHintText ? levelHintText->gameObject()->Parent() : nullptr;
		if (CurrentPlayMode == PlayMode::DailyChallenge) {
			std::optional<Engine::DateTime> day =
			    GameViewHooks::DailyPuzzleDate ? GameViewHooks::DailyPuzzleDate() : std::nullopt;
			// Shows the day number and the short month name. Without a date the text is cleared,
			// so a previous level's title does not stay.
			topBarLevelText->SetText(day ? Fill("{0} {1}", day->Day(), CommHelper::GetMonthShortName(day->Month()))
			                             : std::string());
			if (hintContainer)
				hintContainer->SetActive(false);
		} else {
			topBarLevelText->SetText(Fill("LEVEL {0}", level->CurrentLevelNumber()));
			if (levelHintText) {
				levelHintText->SetText(level->levelData->Hint);
				levelHintText->SetFontSize(CrushToolButtons::HintFontSize(level->levelData->Hint));
			}
			if (hintContainer)
				hintContainer->SetActive(true);
		}
		topBarLevelText->gameObject()->SetActive(true);
	}
	// Runs before the game play object is told that the level is ready, so the tutorial and tools
	// are already set up at that point.
	AfterCreateLayout();
	if (IGamePlay* play = GamePlay())
		play->DoWhenLevelInitiaCompleted();
}

void CrushGame::AfterCreateLayout() {
	if (IGamePlay* play = GamePlay())
		play->AfterCreateLayout();
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	// A missing level gives no tutorial. The rest of the method still runs, so the tools and the
	// bonus button are shown in that case too.
	Tutorial tutorial = level ? TutorialFor(CurrentPlayMode, level->CurrentLevelNumber(), level->IsCompleted(),
	                                        level->StartTimes(), UserInfo::Instance().GuidContext().HasPlayDailyPuzzle)
	                          : Tutorial::None;
	// The daily tutorial needs its cells, registered only on a level fit for it.
	if (tutorial == Tutorial::DailyPuzzle && _GuideDicWordPos.empty())
		tutorial = Tutorial::None;
	// The bonus button's visibility is set first, so the level-1 tutorial can hide it.
	if (bonusWordsButton)
		bonusWordsButton->gameObject()->SetActive(UserInfo::Instance().GuidContext().HasFoundExtraWords);
	// The tools follow the progress first: a tutorial then shows its own tool or hides them all, and the
	// others never show before they are taught, as they would from the scene's first build.
	SetToolButtonsVisible();
	StartTutorial(level, tutorial);
	if (tutorial == Tutorial::None) {
		// Set only when no tutorial was chosen. ReactToContinousError offers its tip, ad and gift
		// package only in Normal mode, so this line is what enables them.
		CurrentGameMode = GameMode::Normal;
		if (GameViewHooks::DisableTopButton)
			GameViewHooks::DisableTopButton(false, false);
	}
	for (Engine::GameObject* button : {watchAdButton, shuffleButton, searchButton, lettersHintButton, bonusWordButton})
		if (button)
			button->GetTransform()->SetLocalScale({1, 1, 1});
	GameToolsInAnimShow();
	// A daily challenge is treated as completed for the bonus button even while it is still being
	// played.
	const bool completed = (level && level->IsCompleted()) || CurrentPlayMode == PlayMode::DailyChallenge;
	if (bonusWordsButton) {
		bonusWordsButton->SetHeaderStatus(completed);
		bonusWordsButton->Renew(completed, true);
	}
	// Opening popups are kept away from tutorials and daily challenges.
	if (CurrentPlayMode == PlayMode::Normal && tutorial == Tutorial::None)
		StartCoroutine(DealPopupWhenLevelStart(0.5f));
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::StartLevel(), Engine::MakeArgs(level));
}

// Offers at most one thing per level start, in a fixed order: cloud choice, gift package, free
// tool tip, piggy bank. Each step that shows something ends the routine.
Engine::Routine CrushGame::DealPopupWhenLevelStart(float delay) {
	// Taken before the wait, so the later checks concern the level that has just started.
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	co_await Engine::Wait::Seconds(delay);
	if (GameViewHooks::OfferCloudChoice && GameViewHooks::OfferCloudChoice())
		co_return;
	if (GameViewHooks::EnableShowGiftPackage && GameViewHooks::EnableShowGiftPackage() &&
	    GameViewHooks::ShowGiftPackage && GameViewHooks::ShowGiftPackage(false, true))
		co_return;
	UserInfo& user = UserInfo::Instance();
	// Meant for a player short of means: 299 coins qualify and 300 do not, and the level must be
	// on at least its third start. The ad check comes last, so it is reached only when all the
	// cheaper conditions hold.
	const bool offer = !_HasTipGetFreeTool && level &&
	                   user.PassedLevel() >= ConfigHelper::Instance().AllToolsUnlockLevel() &&
	                   user.Coins() < GIFT_FREE_TOOL_MAX_COINS && user.WatchRewardAdTimes() <= 2 &&
	                   !user.HasFreeTool() && level->StartTimes() > 2 && CommHelper::EnabledShowRewardAd();
	if (offer) {
		// Set before the popup is queued, so later level starts on this object skip the tip while
		// the flag stays set.
		_HasTipGetFreeTool = true;
		if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance())
			popups->Enqueue("FreeToolTipPopup");
		co_return;
	}
	if (GameViewHooks::PiggyBankCheckPopup)
		GameViewHooks::PiggyBankCheckPopup(level.get());
}

// A daily challenge waits whenever it comes from a selection; a normal level must also be
// completed for the first time. All other cases give 0.
double CrushGame::WaitBeforeWinSound(PlayMode mode, bool isFirstCompleted, bool isFromSelect) {
	if (mode == PlayMode::DailyChallenge)
		return isFromSelect ? WAIT_BEFORE_WIN_SOUND : 0;
	return isFirstCompleted && isFromSelect ? WAIT_BEFORE_WIN_SOUND : 0;
}

// A finished puzzle earns at least one star: 0 becomes 1, 2 stays 2 and 5 becomes 3.
int CrushGame::ClampDailyPuzzleStar(int score) {
	return std::clamp(score, 1, 3);
}

Engine::Routine CrushGame::CompleteLevelCore(std::shared_ptr<ActiveLevel> level, bool isFirstCompleted,
                                             bool isFromSelect) {
	IGamePlay* play = GamePlay();
	if (!level || !play)
		co_return;
	// The flag is cleared once reported, so one shuffle problem is not logged again for the next
	// completed level.
	if (gridHandler && gridHandler->FlagOfShuffleException()) {
		auto entity = CommHelper::CreateEventEntity(
		    _LogTag(), Pelkan::EventCategory::Feedback, "ShuffleBoard", "数组越界但处理后能继续进行游戏通关",
		    Fill("关卡{0}", level->CurrentLevelNumber()), Pelkan::EventPriority::Normal);
		Pelkan::EventLog::Instance().Info(entity);
		gridHandler->SetFlagOfShuffleException(false);
	}
	_HasLayoutFailedInLevel = false;
	const double wait = WaitBeforeWinSound(level->PlayMode, isFirstCompleted, isFromSelect);
	// The order differs by mode. A daily challenge waits and plays the sound before PlayOver,
	// while a normal level calls PlayOver first and then waits.
	if (level->PlayMode == PlayMode::DailyChallenge) {
		if (wait > 0)
			co_await Engine::Wait::Seconds(wait);
		CommHelper::PlayAudio("game_win");
		play->PlayOver(level);
	} else {
		const int passed = UserInfo::Instance().PassedLevel();
		// The passed level only moves up, so replaying level 5 after passing 12 leaves it at 12.
		// It is stored before PlayOver is called.
		if (level->CurrentLevelNumber() > passed && GameViewHooks::SetPassedLevel)
			GameViewHooks::SetPassedLevel(level->CurrentLevelNumber());
		play->PlayOver(level);
		if (wait > 0)
			co_await Engine::Wait::Seconds(wait);
		else
			co_await Engine::Wait::NextFrame();
		CommHelper::PlayAudio("game_win");
	}
	auto data = std::make_shared<LevelCompletedData>();
	data->Level = level;
	data->IsFirstCompleted = isFirstCompleted;
	data->IsLastLevel = level->CurrentLevelNumber() == play->MaxLevelNumber();
	// Going through the level's own list keeps its word order and leaves out found words that do
	// not belong to it.
	for (const std::string& word : level->levelData->Words)
		if (level->levelSaveData->foundLevelWords.count(word))
			data->FoundWords.push_back(word);
	if (level->PlayMode == PlayMode::DailyChallenge)
		data->DailyPuzzleStar =
		    ClampDailyPuzzleStar(GameViewHooks::DailyPuzzleScore ? GameViewHooks::DailyPuzzleScore() : 0);
	AfterLevelCompleted(level, isFirstCompleted);
	// A star may still be on its way to the cup or the quest button.
	if ((cupButton && cupButton->ActiveInHierarchy()) ||
	    (questButton && questButton->ActiveInHierarchy() && GameViewHooks::QuestProgressChanged &&
	     GameViewHooks::QuestProgressChanged()))
		DelaySceneChange = true;
	GameToolsExitAnimShow();
	if (dailyPuzzleGuidePool)
		dailyPuzzleGuidePool->ReturnAllObjectsToPool();
	co_await Engine::Wait::Seconds(DelaySceneChange ? WAIT_BEFORE_PAGE_WITH_STAR : WAIT_BEFORE_PAGE);
	if (Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance())
		screens->Show("LevelCompletePage", Engine::MakeArgs(data));
	// Comes after the page has been given its data. IsLastLevel was worked out earlier from the
	// finished level, which data keeps alive through its shared pointer.
	play->SetNextLevelIndices();
}

// Decides without changing any counter, so the order of the tests is the priority: first tip, ad
// offer, gift package, then shaking a tool the player can use.
CrushGame::ErrorReaction CrushGame::ReactToContinousError(const ErrorState& s) {
	const ConfigHelper& config = ConfigHelper::Instance();
	// At least 1, because the value is used as a divisor below.
	const int every = std::max(config.ContinuousErrorTimes, 1);
	if (s.errorTimes < every || s.passedLevel < config.AllToolsUnlockLevel())
		return ErrorReaction::None;
	// Tested before the multiple check. With a setting of 3, a fourth error can still bring the
	// first tip, while the later reactions come only at 3, 6, 9 and so on.
	if (!s.tipShownBefore && s.normalMode)
		return ErrorReaction::FirstTipWatchAd;
	if (s.errorTimes % every != 0)
		return ErrorReaction::None;
	const bool hasFreeTool = s.freeLettersHint > 0 || s.freeSearch > 0 || s.freeShuffle > 0;
	// The very first offer ignores the player's means: a total of 0 with 5000 coins still applies.
	// After that it takes fewer than 1000 coins and no free tool, so 1200 coins lead on to the
	// shakes.
	const bool adApplies = (s.tipWatchAdTotal == 0 || (s.coins < AD_OFFER_MAX_COINS && !hasFreeTool)) && s.normalMode &&
	                       s.tipShownBefore && s.rewardAdReady;
	if (adApplies) {
		// Either per-level counter below the limit is enough. With a limit of 2, a current count
		// of 1 passes even when the sum is 5. The total must be below its own maximum in any case.
		if (s.tipWatchAdTotal < config.TipWatchAdMaxTimes &&
		    (s.tipWatchAdCurrent < config.TipWatchAdMaxTimesPerLevel ||
		     s.tipWatchAdCurrentSum < config.TipWatchAdMaxTimesPerLevel))
			return ErrorReaction::WatchAdOffer;
		if (s.tipWatchAdTotal >= config.TipWatchAdMaxTimes && !s.hasShownGiftPackage)
			return ErrorReaction::GiftPackage;
	}
	if (s.freeLettersHint > 0)
		return ErrorReaction::ShakeLettersHint;
	if (s.freeSearch > 0)
		return ErrorReaction::ShakeSearch;
	if (s.freeShuffle > 0)
		return ErrorReaction::ShakeShuffle;
	// With no free tool left, the search button is shaken only if the player can pay for a search.
	if (s.coins >= config.CoinCostPerSearch())
		return ErrorReaction::ShakeSearch;
	return ErrorReaction::None;
}

void CrushGame::DealWhenContinousError(int errorTimes) {
	UserInfo& user = UserInfo::Instance();
	ErrorState state;
	state.errorTimes = errorTimes;
	state.passedLevel = user.PassedLevel();
	state.coins = user.Coins();
	state.freeLettersHint = FreeUses("LettersHint");
	state.freeSearch = FreeUses("Search");
	state.freeShuffle = FreeUses("Shuffle");
	state.tipShownBefore = user.GuidContext().ShowWatchAdInPlayPage;
	state.normalMode = CurrentGameMode == GameMode::Normal;
	state.tipWatchAdTotal = TipWatchAdTotal;
	state.tipWatchAdCurrent = TipWatchAdCurrent;
	state.tipWatchAdCurrentSum = TipWatchAdCurrentSum;
	state.hasShownGiftPackage = HasShowGiftPackage;
	// Asked only where it matters: the check logs why an ad may not show.
	if (state.errorTimes >= ConfigHelper::Instance().ContinuousErrorTimes && state.tipShownBefore)
		state.rewardAdReady = CommHelper::EnabledShowRewardAd();
	switch (ReactToContinousError(state)) {
	case ErrorReaction::None:
		return;
	case ErrorReaction::FirstTipWatchAd:
		FirstTipWatchAd();
		return;
	case ErrorReaction::WatchAdOffer:
		// Counted when the offer is made, not when an ad is watched, so a declined offer uses up
		// the limits too. OnWatchAdOfferClosed gives back one of the three counts.
		++TipWatchAdTotal;
		++TipWatchAdCurrent;
		++TipWatchAdCurrentSum;
		if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance())
			popups->Enqueue("ContinousErrorTipWatchAdPopup",
			                [this](bool cancelled, const Engine::Args&) { OnWatchAdOfferClosed(cancelled); }, {});
		return;
	case ErrorReaction::GiftPackage:
		// Recorded even if the hook is unset; later errors then move on to the tool shakes.
		HasShowGiftPackage = true;
		if (GameViewHooks::ShowGiftPackage)
			GameViewHooks::ShowGiftPackage(true, true);
		return;
	case ErrorReaction::ShakeLettersHint:
		ShakeContainer(lettersHintButton ? Engine::RectTransform::Of(lettersHintButton) : nullptr, SHAKES_OF_TOOL);
		return;
	case ErrorReaction::ShakeSearch:
		ShakeContainer(searchButton ? Engine::RectTransform::Of(searchButton) : nullptr, SHAKES_OF_TOOL);
		return;
	case ErrorReaction::ShakeShuffle:
		ShakeContainer(shuffleButton ? Engine::RectTransform::Of(shuffleButton) : nullptr, SHAKES_OF_TOOL);
		return;
	}
}

void CrushGame::OnWatchAdOfferClosed(bool cancelled) {
	if (cancelled)
		return;
	// The hook takes the new total, not an increment: with 2 free uses left it is given 3. This
	// happens before the hint is used.
	if (GameViewHooks::SetFreeToolTimes)
		GameViewHooks::SetFreeToolTimes("LettersHint", FreeUses("LettersHint") + 1);
	UseLettersHint();
	if (TipWatchAdCurrentSum > ConfigHelper::Instance().TipWatchAdMaxTimesPerLevel) {
		Log::Info(_LogTag(), "连错用户看了激励视频,但是次数达到当前关卡上限");
		return;
	}
	Log::Info(_LogTag(), "连错用户看了激励视频,可看次数增1");
	// Cancels the increment made for this offer, so a watched ad does not count against the
	// current limit. The total and the sum keep growing, and once the sum is above the per-level
	// limit this step is no longer reached.
	--TipWatchAdCurrent;
}

void CrushGame::AfterSynachronizedData() {
	IGamePlay* normal = GamePage::SourceFor(GameCategory::Crush, PlayMode::Normal);
	if (!normal)
		return;
	std::shared_ptr<ActiveLevel> level = normal->CurrentActiveLevel();
	// While a level is being played the indices stay put, so the sync does not choose another
	// level in the middle of a game. If synced progress reaches 15 and level 12 is open, level 12
	// is only marked completed.
	if (GameState() == GameState::Playing) {
		if (level && level->CurrentLevelNumber() <= UserInfo::Instance().PassedLevel()) {
			Log::Info(_LogTag(), "置当前关卡状态为已完成");
			level->SetIsCompleted(true);
		}
	} else {
		normal->SetNextLevelIndices();
	}
	if (GameViewHooks::ReInitialDailyPuzzleAfterMerge)
		GameViewHooks::ReInitialDailyPuzzleAfterMerge();
}

void CrushGame::AfterBack() {
	GameBase::AfterBack();
	if (CurrentPlayMode == PlayMode::DailyChallenge)
		if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance())
			popups->Show("DailyPuzzleMainPopup");
}

} // namespace Gridwell
