/*
 * Runs the part of a game screen that does not depend on the play mode: it starts a level, times
 * it, tracks runs of right and wrong words, and closes the level with analytics and events.
 * Initial binds the buttons and joins the event bus, BeforeFirstShow settles the layout, and
 * StartLevel prepares the level that Show then displays. CompleteLevel ends the timing, while
 * BeforeHide banks the time of an unfinished level for its next start. The mode's own work is
 * reached through GamePlay and hooks such as ShowLevel, and the top bar through GameViewHooks,
 * whose entries may be unset.
 */
#include "play/view/GameBase.h"

#include "core/framework/CheckedNumber.h"
#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/framework/SoundManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/GameContext.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/IGamePlay.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameViewHooks.h"
#include "play/view/ToolButtonUI.h"
#include "play/words/BonusWordsButton.h"
#include "play/words/SelectedWordHandler.h"

#include <cmath>
#include <limits>

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::EventManager;
using Pelkan::Log;

namespace {

constexpr float TALL_SCREEN_DP = 720;
// Handed to AdjustLayout with a minus sign, because a positive height there moves things down.
constexpr float TALL_SCREEN_LIFT = 100;
constexpr double SHAKE_STEP_SECONDS = 0.05;
constexpr float SHAKE_DISTANCE = 10;

std::string LevelKey(const ActiveLevel& level) {
	return Fill("[{0}-{1}]", PlayModeName(level.PlayMode), level.CurrentLevelNumber());
}

// The counter a tool's use adds to in the profile's other-info map.
const char* UsageCounter(const std::string& type) {
	// These keys live in the profile, so changing one would start its count again from 0. The one
	// for LettersHint has no "Tool" in it, unlike the other two.
	if (type == "Shuffle")
		return "UseShuffleToolTimes";
	if (type == "LettersHint")
		return "UseLettersHintTimes";
	if (type == "Search")
		return "UseSearchToolTimes";
	return nullptr;
}

} // namespace

GameBase::~GameBase() {
	// Without Initial there is nothing to undo. Otherwise every handler must leave the bus here,
	// as it holds a raw pointer to this view and a later event would call a destroyed object.
	if (!busHandlersAdded)
		return;
	auto& bus = EventManager::Instance();
	bus.UnRegisterEventHandler(Pelkan::EventId::AdjustForAd(), Engine::MakeDelegate(this, &GameBase::OnAdjustForAd));
	bus.UnRegisterEventHandler(Pelkan::EventId::SynchronizedData(),
	                           Engine::MakeDelegate(this, &GameBase::OnSynchronizedData));
	bus.UnRegisterEventHandler(Pelkan::EventId::FreeToolTimesChanged(),
	                           Engine::MakeDelegate(this, &GameBase::OnFreeToolTimesChanged));
	bus.UnRegisterEventHandler(Pelkan::EventId::CheckWatchAdButtonStatus(),
	                           Engine::MakeDelegate(this, &GameBase::OnCheckWatchAdButtonStatus));
	UnsubscribeAds();
}

void GameBase::Initial() {
	_HistoryPlayTime.clear();
	if (watchAdButton) {
		watchAd = watchAdButton->GetComponent<ToolButtonUI>();
		if (watchAd)
			watchAd->AddListener([this] { OnWatchAdClick(); });
	}
	if (shuffleButton)
		shuffleTool = shuffleButton->GetComponent<ToolButtonUI>();
	if (bonusWordButton) {
		bonusWordsButton = bonusWordButton->GetComponent<BonusWordsButton>();
		if (bonusWordsButton) {
			bonusWordsButton->RemoveAllListeners();
			bonusWordsButton->AddListener([this] { OnBonusWordsClick(); });
			// Undoes the DisableTopButton(true, true) that OnBonusWordsClick sends when the list
			// opens.
			bonusWordsButton->AfterHide = [] {
				if (GameViewHooks::DisableTopButton)
					GameViewHooks::DisableTopButton(false, false);
			};
		}
	}
	// An entry can be null where the scene object or its component is missing, so code that walks
	// the list has to check.
	_ToolButtons = {watchAd, bonusWordsButton, shuffleTool};
	if (backButton) {
		backBtn = backButton->GetComponent<KvButton>();
		if (backBtn) {
			backBtn->RemoveAllListeners();
			backBtn->AddListener([this] { AfterBack(); });
		}
	}
	auto& bus = EventManager::Instance();
	bus.RegisterEventHandler(Pelkan::EventId::AdjustForAd(), Engine::MakeDelegate(this, &GameBase::OnAdjustForAd));
	bus.RegisterEventHandler(Pelkan::EventId::CheckWatchAdButtonStatus(),
	                         Engine::MakeDelegate(this, &GameBase::OnCheckWatchAdButtonStatus));
	bus.RegisterEventHandler(Pelkan::EventId::SynchronizedData(),
	                         Engine::MakeDelegate(this, &GameBase::OnSynchronizedData));
	bus.RegisterEventHandler(Pelkan::EventId::FreeToolTimesChanged(),
	                         Engine::MakeDelegate(this, &GameBase::OnFreeToolTimesChanged));
	// Tells the destructor that there are handlers to remove; a handler added above needs its
	// matching removal there.
	busHandlersAdded = true;
	SubscribeAds();
}

void GameBase::OnBonusWordsClick() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level)
		return;
	if (_HasGuidMsgPopup)
		ClearGuid();
	// A daily challenge is passed to the list as completed, whatever the state of its level.
	const bool completed = level->IsCompleted() || CurrentPlayMode == PlayMode::DailyChallenge;
	const std::set<std::string> words =
	    level->levelSaveData ? level->levelSaveData->foundExtraWords : std::set<std::string>{};
	// The top bar steps back only while the list is really up; its close brings it forward again.
	if (bonusWordsButton->OpenList(words, completed) && GameViewHooks::DisableTopButton)
		GameViewHooks::DisableTopButton(true, true);
}

void GameBase::OnAdjustForAd(const Engine::Args&) {
	// Only notes the request: the layout moves at the next BeforeShow, through
	// CheckIsNeedAdjustLayout.
	_NeedAdjustPostion = true;
}

void GameBase::OnSynchronizedData(const Engine::Args&) {
	AfterSynachronizedData();
}

void GameBase::OnFreeToolTimesChanged(const Engine::Args& data) {
	// Expects the tool type as a string first and the remaining free uses as an int second; an
	// event with other arguments is dropped.
	const std::string* type = Engine::ArgAt<std::string>(data, 0);
	const int* count = Engine::ArgAt<int>(data, 1);
	if (!type || !count)
		return;
	Log::Info(_LogTag(), Fill("更新免费使用道具{0}次数,剩余{1}次", *type, *count));
	RenewToolButton(*type, *count);
}

void GameBase::OnCheckWatchAdButtonStatus(const Engine::Args&) {
	// The event can arrive while another screen is up, and the button is then left alone.
	if (gameObject()->ActiveInHierarchy())
		ShowWatchAdButton();
}

void GameBase::BeforeFirstShow() {
	// Deactivated directly: the view is not shown yet, and an animated button only hides what is on screen.
	if (watchAd)
		watchAd->gameObject()->SetActive(false);
	if (bonusWordsButton) {
		bonusWordsButton->Initial([this] {
			std::shared_ptr<ActiveLevel> level = CurrentLevel();
			return level && level->levelSaveData ? static_cast<int>(level->levelSaveData->foundExtraWords.size()) : 0;
		});
		bonusWordsButton->gameObject()->SetActive(false);
		// Compares the objects themselves, not level numbers, so another ActiveLevel with the same
		// number does not count.
		bonusWordsButton->CountsFor = [this](const ActiveLevel& level) { return CurrentLevel().get() == &level; };
	}
	if (selectedWordHandler)
		selectedWordHandler->Initialize();
	// Must come before AdjustLayout, which shifts the recorded positions and not the live ones.
	RecordPositions();
	const auto& context = Pelkan::Model::GameContext::Instance();
	const float pixels = context.ScreenHeight();
	const float dpi = context.DPI();
	const float dp = context.ScreentHeightByDP();
	// Both tests must hold for the lift: a screen of 800 dp that is not higher than the standard
	// one stays as it is and is only logged.
	if (dp > TALL_SCREEN_DP && context.IsHigherScreen()) {
		Log::Info(_LogTag(),
		          Fill("屏幕高度:{0}px,DPI:{1},换算高度:{2}dp,大于720dp时需调整UI,整体上移100像素", pixels, dpi, dp));
		AdjustLayout(-TALL_SCREEN_LIFT);
	} else if (dp > TALL_SCREEN_DP) {
		Log::Info(_LogTag(),
		          Fill("屏幕高度:{0}px,DPI:{1},换算高度:{2}dp,大于720dp但是不比标准屏幕高无需调整UI", pixels, dpi, dp));
	} else {
		Log::Info(_LogTag(), Fill("屏幕高度:{0}px,DPI:{1},换算高度:{2}dp,不大于720dp无需调整UI", pixels, dpi, dp));
	}
}

void GameBase::RecordPositions() {
	if (bottomCotainer)
		_BottomContainerPos = Engine::RectTransform::Of(bottomCotainer)->anchoredPosition();
	if (boardContainer)
		_WordGridPos = boardContainer->offsetMin();
	if (bonusWordsListContainer)
		_BonusWordsListPos = Engine::RectTransform::Of(bonusWordsListContainer)->anchoredPosition();
	Log::Info(_LogTag(), Fill("底部操作区域位置:({0},{1})", _BottomContainerPos.x, _BottomContainerPos.y));
}

// Moves the three areas down by height, or up when it is negative, and keeps the new positions in
// the fields. With a recorded y of 40, a height of -100 gives 140 and a height of 60 gives -20.
void GameBase::AdjustLayout(float height) {
	const Engine::Vector2 old = _BottomContainerPos;
	_BottomContainerPos.y -= height;
	_WordGridPos.y -= height;
	_BonusWordsListPos.y -= height;
	Log::Info(_LogTag(), Fill("修改底部区域位置:({0},{1})=>({2},{3})", old.x, old.y, _BottomContainerPos.x,
	                          _BottomContainerPos.y));
	if (bottomCotainer)
		Engine::RectTransform::Of(bottomCotainer)->SetAnchoredPosition(_BottomContainerPos);
	// The board is shifted by its offsetMin, the same value RecordPositions read, while the other
	// two areas use their anchored position.
	if (boardContainer)
		boardContainer->SetOffsetMin(_WordGridPos);
	if (bonusWordsListContainer)
		Engine::RectTransform::Of(bonusWordsListContainer)->SetAnchoredPosition(_BonusWordsListPos);
}

void GameBase::CheckIsNeedAdjustLayout() {
	// One flag holds the request and the other that it was carried out, so the banner's space is
	// given back at most once in the life of the view.
	if (!_NeedAdjustPostion || _HasAdjustPostion)
		return;
	// The banner's space is free only if the player has removed ads or banners are switched off.
	if (!UserInfo::Instance().RemoveAds() && ConfigHelper::Instance().IsEnableBannerAd)
		return;
	Log::Info(_LogTag(), "去广告调整布局");
	const float height = GameViewHooks::BannerHeightInPixels ? GameViewHooks::BannerHeightInPixels() : 0;
	Log::Info(_LogTag(), Fill("广告高度:{0}", height));
	// Both flags are still untouched here, so with no known banner height the next BeforeShow
	// tries again.
	if (height <= 0)
		return;
	_HasAdjustPostion = true;
	_NeedAdjustPostion = false;
	// Reads the live positions again, so the shift starts from where the areas are now, including
	// any lift made at the first show.
	RecordPositions();
	AdjustLayout(height);
}

// Prepares a level without showing it; false means that nothing was started. The state becomes
// Playing at once, so each failing exit has to put it back to None. A null levelData asks the mode
// for its next level.
bool GameBase::StartLevel(std::shared_ptr<LevelData> levelData, PlayMode playMode, const std::string& source) {
	_Source = source;
	SetGameState(GameState::Playing);
	CurrentPlayMode = playMode;
	// Zero lies below the combo limit, so this reset sends no combo event. The maximum is cleared
	// separately, since the setter can only raise it.
	SetCurrentContinueSelectCorrectWord(0);
	_MaxContinueSelectCorrectWord = 0;
	IGamePlay* play = GamePlay();
	if (!play) {
		Log::Error(_LogTag(), Fill("没有[{0}]模式的关卡来源,无法开始关卡", PlayModeName(playMode)));
		SetGameState(GameState::None);
		return false;
	}
	if (!levelData)
		levelData = play->GetNextLevel();
	if (!levelData) {
		Log::Error(_LogTag(), "没有可开始的关卡");
		SetGameState(GameState::None);
		return false;
	}
	std::shared_ptr<ActiveLevel> level = play->GetActiveLevel(levelData);
	if (!level || !level->levelSaveData) {
		Log::Error(_LogTag(), Fill("关卡{0}无法初始化", levelData->GameLevelNumber));
		SetGameState(GameState::None);
		return false;
	}
	// Raised before BeforePlay and before the analytics entry, so this start is already counted
	// when they run.
	level->levelSaveData->StartTimes += 1;
	play->BeforePlay(level);
	StartCountdown(*level);
	LogAnalytics(Pelkan::EventCategory::StartPlay, PlayModeName(level->PlayMode), GameCategoryName(level->GameCategory),
	             Fill("开始关卡[{0}]", level->CurrentLevelNumber()),
	             {{"Level", level->CurrentLevelNumber()},
	              {"Source", _Source},
	              {"FirstPlay", !level->IsCompleted()},
	              {"Times", level->StartTimes()}});
	return true;
}

void GameBase::BeforeShow() {
	gameObject()->SetActive(true);
	SetMaxContinueErrorTimes(0);
	CheckIsNeedAdjustLayout();
	ClearGuid();
	if (topBarLevelText)
		topBarLevelText->gameObject()->SetActive(false);
	if (backBtn)
		backBtn->SetInteractable(true);
	if (topButtonContainer) {
		// Makes the top buttons visible and pressable again; AfterLevelCompleted turned their
		// raycasts off.
		auto* group = topButtonContainer->GetComponent<Engine::CanvasGroup>();
		if (group) {
			group->alpha = 1;
			group->blocksRaycasts = true;
		}
	}
}

void GameBase::Show(bool back) {
	// Coming back to the screen keeps the level as it stands: it is not shown anew and does not
	// count towards _InterstitialAdLevel.
	if (back) {
		Log::Info(_LogTag(), "返回游戏页面");
		return;
	}
	if (std::shared_ptr<ActiveLevel> level = CurrentLevel()) {
		std::string words;
		for (const std::string& word : level->levelData->Words)
			words += (words.empty() ? "" : ",") + word;
		Log::DebugLog(_LogTag(), Fill("关卡{0},单词:{1}", level->CurrentLevelNumber(), words));
	}
	++_InterstitialAdLevel;
	ShowLevel();
}

void GameBase::BeforeHide() {
	// Only a running level falls back to None; a completed one keeps its End state.
	if (_GameState == GameState::Playing)
		SetGameState(GameState::None);
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	// Banks the time played so far. After a completed level the entry is already gone, and the
	// call returns 0 without logging an error.
	StopCountdown(level.get(), false);
	DelaySceneChange = false;
	HideWatchAdButton();
	if (bonusWordsButton)
		bonusWordsButton->SetParticleDown();
	if (IGamePlay* play = GamePlay())
		play->BackupMaxLevelPlayData();
}

void GameBase::ShowMask(bool show) {
	if (GameViewHooks::DisableTopButton)
		GameViewHooks::DisableTopButton(show, show);
}

void GameBase::AfterBack() {
	if (auto* screens = Pelkan::ScreenManager::Instance())
		screens->Show("Home", {});
}

void GameBase::CompleteLevel(std::shared_ptr<ActiveLevel> level, bool isFromSelect) {
	if (!level || !level->levelSaveData)
		return;
	// Must be read before SetIsCompleted below, or every completion would look like a repeat.
	const bool isFirstCompleted = !level->IsCompleted();
	const int bonusWords = static_cast<int>(level->levelSaveData->foundExtraWords.size());
	level->SetIsCompleted(true);
	SetGameState(GameState::End);
	StartCoroutine(CompleteLevelCore(level, isFirstCompleted, isFromSelect));
	// Passing true returns the whole playing time over all sittings and drops the entry, so a
	// replay starts from 0.
	const double total = StopCountdown(level.get(), true);
	LogAnalytics(Pelkan::EventCategory::EndPlay, PlayModeName(level->PlayMode), GameCategoryName(level->GameCategory),
	             Fill("完成关卡[{0}]", level->CurrentLevelNumber()),
	             {{"Level", level->CurrentLevelNumber()},
	              {"IsFirstPllay", std::string(isFirstCompleted ? "True" : "False")},
	              {"BounsWordsCount", bonusWords},
	              {"PlayTime", static_cast<int>(std::nearbyint(total))}});
}

void GameBase::AfterLevelCompleted(std::shared_ptr<ActiveLevel> level, bool isFirstPlay) {
	// The counts behind the watch-ad tip start afresh for the next level.
	TipWatchAdCurrent = 0;
	TipWatchAdCurrentSum = 0;
	if (GameViewHooks::DisableTopButton)
		GameViewHooks::DisableTopButton(true, false);
	// Blocks presses on the top buttons after the level's end; BeforeShow lets them through again.
	if (topButtonContainer)
		if (auto* group = topButtonContainer->GetComponent<Engine::CanvasGroup>())
			group->blocksRaycasts = false;
	EventManager::Instance().SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, isFirstPlay));
}

void GameBase::StartCountdown(const ActiveLevel& level) {
	_BeginPlayTime = Engine::Time::realtimeSinceStartup();
	// try_emplace leaves an existing entry alone, so time banked by an earlier hide of the same
	// level and mode is kept.
	_HistoryPlayTime[level.PlayMode].try_emplace(level.CurrentLevelNumber(), 0.0);
	Log::Info(_LogTag(), LevelKey(level) + "开始计时");
}

// Adds the time since StartCountdown to what was banked. Say a level starts at second 100 and is
// hidden at 130: 30 is banked. Started again at 200 and completed at 220, it returns 30 + 20 = 50
// and its entry is erased.
double GameBase::StopCountdown(const ActiveLevel* level, bool levelCompleted) {
	if (!level)
		return 0;
	auto mode = _HistoryPlayTime.find(level->PlayMode);
	if (mode == _HistoryPlayTime.end() || !mode->second.count(level->CurrentLevelNumber())) {
		// A missing entry is an error only on completion; a hide may well come after the entry was
		// erased.
		if (levelCompleted)
			Log::Error(_LogTag(), LevelKey(*level) + "找不到起始计时数据");
		return 0;
	}
	// This is a reference into the map, so it must not be used once the entry is erased below;
	// total is a copy and can still be returned.
	double& banked = mode->second[level->CurrentLevelNumber()];
	const double total = banked + (Engine::Time::realtimeSinceStartup() - _BeginPlayTime);
	Log::Info(_LogTag(), LevelKey(*level) + Fill("游戏时长:{0}-->{1},关卡完成:{2}", banked, total, levelCompleted));
	if (levelCompleted)
		mode->second.erase(level->CurrentLevelNumber());
	else
		banked = total;
	return total;
}

void GameBase::SetContinueSelectWord(bool success) {
	SetCurrentContinueSelectCorrectWord(success ? _CurrentContinueSelectCorrectWord + 1 : 0);
}

void GameBase::SetCurrentContinueSelectCorrectWord(int value) {
	Log::DebugLog(_LogTag(), Fill("当前连续正确次数:{0}-->{1}", _CurrentContinueSelectCorrectWord, value));
	_CurrentContinueSelectCorrectWord = value;
	if (value > _MaxContinueSelectCorrectWord) {
		Log::DebugLog(_LogTag(), Fill("最大连续正确次数:{0}-->{1}", _MaxContinueSelectCorrectWord, value));
		_MaxContinueSelectCorrectWord = value;
	}
	// A combo begins with the second right word in a row and is sent as one less: 2 gives 1, 5
	// gives 4. The second argument is true while the level is not yet completed, and also when
	// there is no level.
	if (value >= 2) {
		std::shared_ptr<ActiveLevel> level = CurrentLevel();
		EventManager::Instance().SendEvent(Pelkan::EventId::ShowComboEffects(),
		                                   Engine::MakeArgs(value - 1, !(level && level->IsCompleted())));
	}
}

void GameBase::SetMaxContinueErrorTimes(int value) {
	// Setting the same value again does nothing, so neither the ad button nor
	// DealWhenContinousError reacts twice to one count.
	if (value == _MaxContinueErrorTimes)
		return;
	Log::DebugLog(_LogTag(), Fill("当前连续错误次数:{0}-->{1}", _MaxContinueErrorTimes, value));
	_MaxContinueErrorTimes = value;
	// The reset to 0 in BeforeShow does not bring up the button, but it still reaches
	// DealWhenContinousError.
	if (value > 0)
		ShowWatchAdButton();
	DealWhenContinousError(value);
}

void GameBase::SetGameState(Gridwell::GameState value) {
	if (value == _GameState)
		return;
	Log::Info(_LogTag(), Fill("游戏状态:{0}-->{1}", GameStateName(_GameState), GameStateName(value)));
	// Sent before the field changes: a handler that reads _GameState still sees the old state and
	// must take the new one from the second argument.
	EventManager::Instance().SendEvent(Pelkan::EventId::GameStateChanged(), Engine::MakeArgs(_GameState, value));
	_GameState = value;
}

std::shared_ptr<ActiveLevel> GameBase::CurrentLevel() {
	IGamePlay* play = GamePlay();
	return play ? play->CurrentActiveLevel() : nullptr;
}

// Does the bookkeeping after a tool was used; coins is the price paid, and 0 marks a free use. The
// coin text is refreshed only when something was paid.
void GameBase::DealWhenUseTool(const std::string& type, int coins) {
	UserInfo& user = UserInfo::Instance();
	if (coins > 0 && GameViewHooks::SetCoinsText)
		GameViewHooks::SetCoinsText(user.Coins(), true);
	// A type without a counter is still logged below, just not counted.
	if (const char* counter = UsageCounter(type)) {
		// Indexing by a string key throws on JSON such as a number or an array, so anything but an
		// object is replaced first.
		if (!user.OtherInfo.is_object())
			user.OtherInfo = nlohmann::ordered_json::object();
		// The counter comes from the save: any number, read through the checked conversion.
		const int count = Pelkan::CheckedNumber<int>(user.OtherInfo[counter]).value_or(0);
		// Stops at the largest int instead of overflowing. A missing key reads as 0, so the first
		// use stores 1.
		user.OtherInfo[counter] = count < std::numeric_limits<int>::max() ? count + 1 : count;
	}
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	LogAnalytics(Pelkan::EventCategory::UseTool, type, coins > 0 ? "Coin" : "Free", "使用" + type + "道具",
	             {{"Coin", coins},
	              {"PlayMode", PlayModeName(CurrentPlayMode)},
	              {"GameCategory", level ? GameCategoryName(level->GameCategory) : std::string()}});
}

void GameBase::LackOfCoinWhenUseTool(const std::string& type) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	LogAnalytics(Pelkan::EventCategory::ShortageOfCoin, PlayModeName(CurrentPlayMode), type, "使用道具时金币不足",
	             {{"GameCategory", level ? GameCategoryName(level->GameCategory) : std::string()}});
	CommHelper::OpenStore(false, nullptr);
}

void GameBase::ShakeContainer(Engine::RectTransform* rect, int shakes) {
	if (!rect)
		return;
	CommHelper::PlayAudio("hint_jiggle");
	StartCoroutine(Shake(rect, shakes));
}

// Swings the rect 10 to each side in turn and ends at the x it started from. With home at 0 and 4
// shakes it goes to 10, -10, 10 and 0, in 0.2 seconds. With 0 shakes it does not move.
Engine::Routine GameBase::Shake(Engine::RectTransform* rect, int shakes) {
	const float home = rect->anchoredPosition().x;
	float direction = 1;
	for (int step = 0; step < shakes; ++step) {
		// The last step goes home whatever the direction, so both odd and even counts end in
		// place.
		const float x = step == shakes - 1 ? home : home + SHAKE_DISTANCE * direction;
		Engine::UiTweens::AnchorPosX(rect, x, SHAKE_STEP_SECONDS);
		direction = -direction;
		// Waits as long as one tween lasts, so the steps follow each other instead of pulling at
		// the rect together.
		co_await Engine::Wait::Seconds(SHAKE_STEP_SECONDS);
	}
}

void GameBase::LogAnalytics(Pelkan::EventCategory category, const std::string& sub, const std::string& third,
                            const std::string& remark, const std::vector<Pelkan::EventParameters::Entry>& parameters) {
	auto entity =
	    CommHelper::CreateEventEntity(TypeName(), category, sub, third, remark, Pelkan::EventPriority::Normal);
	for (const auto& [name, value] : parameters)
		entity->AddParameter(name, value);
	Pelkan::EventLog::Instance().Info(entity);
}

} // namespace Gridwell
