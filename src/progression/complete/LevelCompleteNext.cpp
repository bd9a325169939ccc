/*
 * Pays what a first completion earns and later carries the player from the completion screen to
 * the next one. Payment is triggered by the level-completed event or by the page's opening
 * sequence, whichever comes first, and its results stay in _Paid for the animations to read.
 * DealPopup raises the popups due at this level and then enables Next; PlayNext acts a single time
 * per showing, saves, and picks the destination from the button's caption. After a category's last
 * level the next one opens through a fade and a delayed start.
 */
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/ThemeManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "economy/store/IPiggyBankButton.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "play/game/ExtensionMethod.h"
#include "play/view/GameViewHooks.h"
#include "progression/complete/LevelCompletePage.h"
#include "progression/hooks/ProgressionHooks.h"
#include "progression/quests/QuestsManager.h"
#include "progression/tournament/GroupLeaderboardManager.h"

#include <algorithm>
#include <cctype>

namespace Gridwell {

using Engine::GameObject;
using Engine::Format::Fill;
using Pelkan::Log;

namespace {

// The lambda takes unsigned char because std::toupper is undefined for negative char values.
std::string Upper(std::string text) {
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
	return text;
}

// Adds a CanvasGroup where the object has none, so there is a switch to set; a null object is
// ignored.
void SetInput(GameObject* object, bool take) {
	if (!object)
		return;
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	if (!group)
		group = object->AddComponent<Engine::CanvasGroup>();
	group->interactable = take;
	group->blocksRaycasts = take;
}

} // namespace

void LevelCompletePage::OnDestroy() {
	if (isRegistered)
		Pelkan::EventManager::Instance().UnRegisterEventHandler(
		    Pelkan::EventId::LevelCompelted(), Engine::MakeDelegate(this, &LevelCompletePage::OnLevelCompelted));
	Pelkan::Screen::OnDestroy();
}

// Earnings.

void LevelCompletePage::OnLevelCompelted(const Engine::Args& data) {
	const auto* level = Engine::ArgAt<std::shared_ptr<ActiveLevel>>(data, 0);
	const auto* isFirst = Engine::ArgAt<bool>(data, 1);
	// The argument may be missing or may hold an empty pointer, so both levels of indirection are
	// tested before use.
	if (!level || !*level || !isFirst || !*isFirst || (*level)->PlayMode != PlayMode::Normal ||
	    (*level)->GameCategory != GameCategory::Crush)
		return;
	PayEarnings(*level);
}

void LevelCompletePage::PayEarnings(const std::shared_ptr<ActiveLevel>& level) {
	// The match is on the level object, not on its number. It makes the second of the two callers
	// return here, so one completion is not paid twice.
	if (!level || !level->levelData || _Paid.level.lock() == level)
		return;
	_Paid = Earnings{};
	_Paid.level = level;
	UserInfo& user = UserInfo::Instance();
	// Taking the greater value makes the result independent of whether the profile has recorded
	// this level yet: with 41 passed and level 42 just completed, both orders give 42.
	_Paid.passedLevel = std::max(user.PassedLevel(), level->CurrentLevelNumber());
	// Taken before the unlock below; AnimTheme and CollectTheme work from this context instead of
	// asking the profile again.
	_Paid.themeContext = user.ThemeContext();

	if (level->levelData->IsLastLevelInCategory) {
		LevelCompletedData data;
		data.Level = level;
		data.IsFirstCompleted = true;
		_Paid.categoryReward = RewardInCategoryCompletedFactory::Instance().Create(PlayMode::Normal, data);
		const std::string key = _Paid.categoryReward->RewardName();
		const int quantity = _Paid.categoryReward->RewardQuantity();
		if (key == "Coin") {
			if (GameViewHooks::GiveCoins)
				GameViewHooks::GiveCoins(quantity, false, false);
		} else if (GameViewHooks::SetFreeToolTimes) {
			// The hook is given the new total, not the increase: 2 uses held plus 3 earned passes
			// 5.
			GameViewHooks::SetFreeToolTimes(key, user.FreeToolsTimes()[key] + quantity);
		}
		_Paid.categoryRewardPaid = true;
	}
	const ThemeContext& pending = _Paid.themeContext;
	// Equality rather than "at least" confines the unlock to a single level, so later completions
	// under the same context do not win the theme again.
	if (pending.HasSelectedTheme && pending.CurrentTheme && _Paid.passedLevel == pending.UnlockLevel()) {
		if (ThemeManager* themes = ThemeManager::Instance())
			themes->UnlockTheme(*pending.CurrentTheme);
		_Paid.themeWon = true;
	}
	if (ProgressionHooks::PiggyBankAddCoins)
		_Paid.piggyCoins = ProgressionHooks::PiggyBankAddCoins();
	Log::Info(_LogTag, Fill("关卡[{0}]首次完成,奖励已发放:小节奖励:{1},主题:{2},金猪:{3}", level->CurrentLevelNumber(),
	                        _Paid.categoryRewardPaid, _Paid.themeWon, _Paid.piggyCoins.has_value()));
	// In the save that holds the completion: a kill from here on finds both, or neither.
	Pelkan::SaveManager::Instance().Save();
}

// Follow-ups.

Engine::Routine LevelCompletePage::DealPopup() {
	co_await Engine::Wait::Seconds(0.7);
	// Child 2 is the word list, whose input Display switched off before sliding it.
	if (wordsContainer && wordsContainer->ChildCount() > 2)
		SetInput(wordsContainer->GetChild(2), true);
	if (ProgressionHooks::DisableTopButton)
		ProgressionHooks::DisableTopButton(false, false);
	SetTopButtonsEnabled(true);

	const ConfigHelper& config = ConfigHelper::Instance();
	const int level = LevelNumber();
	const bool first = _Data->IsFirstCompleted;
	Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
	if (first && level == config.FreeRewardLevel && UserInfo::Instance().Coins() < config.FreeRewardThreshold && popups)
		popups->Show("FreeRewardPopup", {});
	if (ProgressionHooks::PiggyBankCheckPopup)
		ProgressionHooks::PiggyBankCheckPopup();
	if (first && level == config.ShowPiggyBankMinLevel && ProgressionHooks::PiggyBankHasValid &&
	    !ProgressionHooks::PiggyBankHasValid() && ProgressionHooks::StartPiggyBank)
		ProgressionHooks::StartPiggyBank();
	GroupLeaderboardManager& group = GroupLeaderboardManager::Instance();
	// Without its parameters the tournament is off for this run.
	const int groupStart = group.Parameters.StartLevel;
	if (first && groupStart > 0 && level >= groupStart) {
		// Starting is tied to the exact start level; on later levels the tournament is merely
		// asked whether it has a popup to show.
		if (!group.HasStart && level == groupStart)
			ExtensionMethod::Start(group);
		group.CheckHasPopup([this] { PlayNext(false); });
	}
	if (first && level == config.UnlockQuotesLevel && popups) {
		SetOn(GiftBgParticle, false);
		SetOn(ThemeBgParticle, false);
		CommHelper::PlayAudio(ResPath::GoNextPackLevel);
		popups->Insert("UnlockQuotesGamePopup", Engine::MakeArgs(std::function<void()>([this] { PlayNext(true); })));
	}
	// The fallback of 0 fails the "category > 2" test below, so a level without data announces no
	// quote levels.
	const int category = CurrentLevel()->levelData ? CurrentLevel()->levelData->CategoryNumber : 0;
	// New quote levels are news only once the quotes mode is open: before it, Go would lead to a locked map.
	const bool quotesOpen = level >= config.UnlockQuotesLevel;
	// With quotes open, level 50 in category 5 qualifies; level 45 fails the multiple of 10,
	// category 4 is even and category 1 is too low.
	if (first && quotesOpen && level % 10 == 0 && category > 2 && category % 2 == 1 && popups) {
		for (GameObject* glow : {GiftBgParticle, ThemeBgParticle, BoxOpenedParticle})
			SetOn(glow, false);
		CommHelper::PlayAudio(ResPath::GoNextPackLevel);
		popups->Insert(
		    "UnlockQuotesLevelPopup",
		    Engine::MakeArgs(std::function<void()>([this] { PlayNext(true); }), std::function<void()>([this] {
			                     for (GameObject* glow : {GiftBgParticle, ThemeBgParticle, BoxOpenedParticle})
				                     SetOn(glow, true);
		                     })));
	}
	// Next was made visible but disabled earlier. Enabling it last means the popups above are
	// raised before the player can press it.
	SetNextInteractable(true);
}

// Next.

void LevelCompletePage::PlayNext(bool goToQuotes) {
	// BeforeShow clears the flag, so one showing navigates once however many callers arrive: the
	// button, a popup callback or the end of the daily animation.
	if (playedNext || !_Data) {
		Log::Warn(_LogTag, "本次展示已经执行过下一步");
		return;
	}
	playedNext = true;
	Pelkan::SaveManager::Instance().Save();
	if (auto* top = topBtnContainer ? topBtnContainer->GetComponent<Engine::CanvasGroup>() : nullptr)
		top->blocksRaycasts = false;
	if (piggyBankButton)
		piggyBankButton->SetInteractable(false);
	for (GameObject* glow : {ThemeBgParticle, BoxOpenedParticle, GiftBgParticle, btnInnerFlashParticle})
		SetOn(glow, false);

	const UserInfo& user = UserInfo::Instance();
	// A failed check skips the cloud update and asks for CheckMyInfo instead; navigation goes on
	// in both cases.
	if (user.CheckUserData()) {
		if (ProgressionHooks::UpdateGameData)
			ProgressionHooks::UpdateGameData(UserInfoEx::ToFirebaseEntity(user));
	} else {
		Log::Warn(_LogTag, "没有完成数据检查,无法同步数据到云端");
		if (ProgressionHooks::CheckMyInfo)
			ProgressionHooks::CheckMyInfo();
	}

	// Display wrote this caption: "HOME" after the last level, "NEXT" for a daily puzzle,
	// otherwise "LEVEL" and a number. Changing those strings there changes the route taken here.
	const std::string caption = Upper(playNextButton->Text());
	Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance();
	if (goToQuotes || caption == "HOME") {
		screens->Show("Home", {});
	} else if (caption == "NEXT") {
		screens->Show("Home", {});
		if (auto* popups = Pelkan::PopupManager::Instance())
			popups->Insert("DailyPuzzleMainPopup", {});
	} else {
		Log::Info(_LogTag, "开始玩下一关卡");
		const ConfigHelper& config = ConfigHelper::Instance();
		QuestsManager& quests = QuestsManager::Instance();
		// Tested on each move to a next level, so a player already beyond StartQuestLevel still
		// gets quests started.
		if (config.EnableQuests && !quests.HasStart() && user.PassedLevel() >= config.StartQuestLevel)
			ExtensionMethod::Start(quests);
		if (ProgressionHooks::GiftPackageHasStart && !ProgressionHooks::GiftPackageHasStart() &&
		    ProgressionHooks::StartGiftPackages)
			ProgressionHooks::StartGiftPackages();
		if (IsCategoryLastLevel()) {
			Engine::UiTweens::Fade(CanvasGroup(), 0, 0.4);
			// The start waits 0.9 seconds, longer than the 0.4-second fade, so the page is gone
			// before the game opens. The handle stays out of the routines list because
			// StopRoutines treats it separately.
			delayedShow = StartCoroutine(DelayShowNewSreen());
		} else {
			OpenNextLevel();
		}
	}
	ClearWords();
}

Engine::Routine LevelCompletePage::DelayShowNewSreen() {
	co_await Engine::Wait::Seconds(0.9);
	// Must be set before the call below, since hiding the page reaches StopRoutines while this
	// coroutine is still running.
	navigating = true;
	OpenNextLevel();
}

void LevelCompletePage::OpenNextLevel() {
	auto parameters = std::make_shared<GameParameters>();
	// After level 12 the hook is asked for level 13.
	if (ProgressionHooks::GetLevelDataByLevelNum)
		parameters->Data = ProgressionHooks::GetLevelDataByLevelNum(LevelNumber() + 1);
	parameters->Source = Id();
	Pelkan::ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
}

void LevelCompletePage::ClearWords() {
	if (!wordsContainer)
		return;
	// The test reads i before the decrement: with 4 children it destroys 3, 2 and 1 and spares 0,
	// and with none the body is not entered. Going backwards keeps the remaining indexes valid
	// even if a child leaves at once.
	for (size_t i = wordsContainer->ChildCount(); i-- > 1;)
		GameObject::Destroy(wordsContainer->GetChild(i));
	// The background is hidden, not destroyed, because Display fades the same object in again.
	if (wordsContainer->ChildCount() > 0)
		wordsContainer->GetChild(0)->SetActive(false);
}

} // namespace Gridwell
