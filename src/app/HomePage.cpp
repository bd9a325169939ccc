/*
 * Runs the home screen: it brings in the buttons, starts the normal and daily games, and queues
 * the popups due on arrival. BeforeShow hides most buttons and calls RenewUI, whose coroutine
 * RenewUI2 reveals them in steps and ends in DealPopup, since the introductions there point at
 * visible buttons. The play and daily clicks wait in coroutines until their level source is ready,
 * then open the "Game" screen with a GameParameters. Handlers added in BeforeShow are dropped in
 * BeforeHide, while those from Initialize and BeforeFirstShow stay until OnDestroy.
 */
#include "app/HomePage.h"

#include "app/CloudCheck.h"
#include "app/GameController.h"
#include "app/UIController.h"
#include "core/anim/AnimHelper.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "core/themes/ThemeManager.h"
#include "data/hub/AndroidTool.h"
#include "data/hub/CommHelper.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "economy/ads/MobileAdsHelper.h"
#include "economy/gifts/InnerBoxIconControl.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "modes/daily/DailyPuzzleButton.h"
#include "modes/maps/MapButon.h"
#include "modes/maps/QuotesButton.h"
#include "online/cloud/ISystemMessageInbox.h"
#include "online/social/FacebookAccount.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"
#include "play/guide/GuidId.h"
#include "play/guide/GuidParameters.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "progression/quests/QuestsManager.h"
#include "progression/tournament/GroupLeaderboardManager.h"

namespace Gridwell {

namespace Format = Engine::Format;
using Pelkan::EventManager;
using Pelkan::Log;
using Pelkan::PopupManager;
using Pelkan::ScreenManager;

namespace {

// The promoted sibling product; the more-games popup opens its store page.
constexpr const char* SIBLING_PACKAGE = "com.kv.wordgame.quillmoor.tiles";
// The room between the banner's upper edge and CONNECT's lower edge.
constexpr float CONNECT_ABOVE_BANNER = 15;

void ShowButton(KvButton* button, bool show, bool playAnim) {
	if (button)
		button->SetActive(show, playAnim);
}

// A button that is active itself but sits under an inactive parent counts as not shown, and so
// does a null one.
bool ButtonShown(const KvButton* button) {
	return button && button->gameObject()->ActiveInHierarchy();
}

PopupManager* Popups() {
	return PopupManager::Instance();
}

} // namespace

void HomePage::Initialize() {
	Pelkan::Screen::Initialize();
	if (playButton)
		playButton->AddListener([this] { OnPlayClick(); });
	if (dailyPuzzleButton)
		dailyPuzzleButton->AddListener([this] { OnDailyPuzzleClick(); });
	if (changeThemeButton)
		changeThemeButton->AddListener([] { Popups()->Insert("ThemePopup"); });
	if (facebookLogin)
		facebookLogin->AddListener([] {
			Log::Info(_LogTag, "点击登陆按钮");
			Popups()->Insert("LoginTooltipPopup");
		});
	if (moreGamesButton)
		moreGamesButton->AddListener([] { Popups()->Show("MoreGamesPopup"); });
	if (innerBoxIcon)
		innerBoxIcon->Initial(ISystemMessageInbox::Current());
	auto& bus = EventManager::Instance();
	bus.RegisterEventHandler("DailyPuzzleInitialSuccess", Engine::MakeDelegate(this, &HomePage::OnDailyPuzzleInitial));
	bus.RegisterEventHandler("SynchronizedData", Engine::MakeDelegate(this, &HomePage::OnSynchronizedData));
	// The resting places are recorded before any tween has moved the title. TitleAnimation
	// measures each swing from them, so the title does not drift from one cycle or visit to the
	// next.
	if (wordLogo)
		_WordPosition = wordLogo->GetTransform()->LocalPosition();
	if (appName)
		_AppNamePosition = appName->GetTransform()->LocalPosition();
}

void HomePage::BeforeFirstShow() {
	ShowButton(dailyPuzzleButton, false, false);
	if (wordLogo)
		wordLogo->SetActive(true);
	if (appName)
		appName->SetActive(true);
	CheckThemeLock();
	if (UIController* ui = UIController::Instance()) {
		ui->DisableTopButton(false, false);
		ui->ShowStoreShiny();
	}
	auto& facebook = Pelkan::FacebookAccount::Instance();
	loginSuccessToken = facebook.OnLoginSuccess.Add(Engine::Delegate<>(std::function<void()>([this] {
		if (facebookLogin)
			Pelkan::AnimHelper::AnimHide(facebookLogin->gameObject(), 0.2f);
	})));
	loginFailedToken = facebook.OnLoginFailed.Add(Engine::Delegate<>(std::function<void()>([this] {
		// A failed or cancelled renewal leaves a linked profile linked: it needs no CONNECT.
		if (facebookLogin && !UserInfo::Instance().HasLogin())
			Pelkan::AnimHelper::AnimShowByZoom(facebookLogin->gameObject());
	})));
	// Play is unlocked either at once, when the whole source is loaded, or by OnPackLoaded as soon
	// as the one pack that is needed arrives. The token stays 0 in the first case, which tells
	// OnDestroy that there is nothing to remove.
	GameController* controller = GameController::Instance();
	if (controller && controller->MainGamePlay().LoadLevelsCompleted()) {
		_EnablePlayMainLevel = true;
		Log::Info(_LogTag, "主关卡数据已初始化完成,可以开始游戏");
	} else if (controller) {
		packToken =
		    controller->MainGamePlay().AfterLoadLevelPackN().Add(Engine::MakeDelegate(this, &HomePage::OnPackLoaded));
	}
	if (moreGamesButton) {
		if (CommHelper::IsHuaWeiChannel()) {
			Log::Info(_LogTag, "华为渠道不展示内荐入口");
			moreGamesButton->SetActive(false, false);
		} else {
			// The button is offered only while the sibling product is not installed. BeforeShow
			// does not ask again.
			moreGamesButton->SetActive(!Pelkan::AndroidTool::HasInstall(SIBLING_PACKAGE), false);
		}
	}
}

void HomePage::OnPackLoaded(std::shared_ptr<PackInfo> pack) {
	// The pack must reach the next level to play. With 40 levels passed the next is 41, so a pack
	// ending at 40 is ignored and one ending at 41 or later unlocks play, without waiting for the
	// remaining packs.
	if (_EnablePlayMainLevel || !pack || pack->EndLevelNumber < UserInfo::Instance().PassedLevel() + 1)
		return;
	_EnablePlayMainLevel = true;
	Log::Info(_LogTag, "主关卡数据已初始化完成,可以开始游戏");
}

void HomePage::BeforeShow(const Engine::Args& inData) {
	Pelkan::Screen::BeforeShow(inData);
	CommHelper::ChangeBackgroundMusic("Home");
	if (GameController* controller = GameController::Instance())
		controller->RenewCoinToUI(false);
	// Hiding the button here is what makes RenewUI2 zoom it in on each entry; a renewal with the
	// button already visible skips that part.
	if (playButton)
		playButton->gameObject()->SetActive(false);
	ShowButton(quotesButton, false, false);
	ShowButton(dailyPuzzleButton, false, false);
	ShowButton(questButton, false, false);
	// The map stays locked until RenewUI2 has revealed the other buttons, just before popups are
	// dealt with.
	if (mapButon)
		mapButon->SetInteractable(false);
	if (facebookLogin) {
		facebookLogin->gameObject()->SetActive(!UserInfo::Instance().HasLogin());
		// Clear of the banner, which is taller on a tall screen.
		auto* rect = Engine::RectTransform::Of(facebookLogin->gameObject());
		const float banner = static_cast<float>(Pelkan::Ads::MobileAdsHelper::Instance().GetBannerHeightInPixels());
		// Half the button's height is added because the position refers to its middle. With a
		// banner of 150 and a button 80 high, y is 150 + 15 + 40 = 205, which puts the lower edge
		// at 165.
		rect->SetAnchoredPosition({rect->anchoredPosition().x, banner + CONNECT_ABOVE_BANNER + rect->sizeDelta().y / 2});
	}
	if (innerBoxIcon)
		innerBoxIcon->SetActive(ConfigHelper::Instance().EnableSystemMessage, false);
	RenewUI({});
	auto& bus = EventManager::Instance();
	bus.RegisterEventHandler("SynchronizedData", Engine::MakeDelegate(this, &HomePage::OnSynchronizedRenew));
	bus.RegisterEventHandler("GetInternetTimeScucess", Engine::MakeDelegate(this, &HomePage::OnInternetTime));
	_MainLevelButtonLoading = false;
	_DailyPuzzleButtonLoading = false;
}

void HomePage::RenewUI(const Engine::Args&) {
	Log::Info(_LogTag, "刷新主界面");
	// The profile decides which level is next; the source may lag behind it, for instance after a
	// cloud synchronisation. With 12 levels passed and the source still at 10, the source is moved
	// on and its new number becomes the label. If it has no level to give, or is not loaded yet,
	// the label keeps the profile's 13.
	int next = UserInfo::Instance().PassedLevel() + 1;
	if (GameController* controller = GameController::Instance()) {
		auto& source = controller->MainGamePlay();
		if (source.LoadLevelsCompleted()) {
			auto level = source.GetNextLevel();
			if (level && level->GameLevelNumber != next) {
				Log::Info(_LogTag, Format::Fill("当前初始化数据为关卡{0},实际下一关卡应为:{1},两者不一致需要重新初始化",
				                                level->GameLevelNumber, next));
				source.SetNextLevelIndices();
				if (auto renewed = source.GetNextLevel())
					next = renewed->GameLevelNumber;
			}
		}
	}
	if (playButton)
		playButton->SetText(Format::Fill("LEVEL {0}", next));
	// Only one renewal may run at a time, or the overlapping routines would each reach DealPopup.
	if (renewRoutine.IsRunning())
		StopCoroutine(renewRoutine);
	renewRoutine = StartCoroutine(RenewUI2());
}

// On entry the steps take 0.3 + 0.1 + 0.1 + 0.2 = 0.7 seconds before DealPopup. When the play
// button is already visible, as in a renewal after synchronisation, the first wait is skipped and
// 0.4 remain. If a run is stopped before the zoom, the button is still inactive and the next run
// starts with it again.
Engine::Routine HomePage::RenewUI2() {
	if (playButton && !playButton->gameObject()->ActiveSelf()) {
		co_await Engine::Wait::Seconds(0.3);
		Pelkan::AnimHelper::AnimShowByZoom(playButton->gameObject());
	}
	co_await Engine::Wait::Seconds(0.1);
	if (quotesButton)
		quotesButton->SetActive(true, true);
	co_await Engine::Wait::Seconds(0.1);
	SetDailyPuzzleStatus();
	const GroupLeaderboardManager& group = GroupLeaderboardManager::Instance();
	const auto status = group.Context.Status;
	// The status test is a range over the enum's order, both ends included, so reordering
	// GroupLeaderBoardStatus or adding values in between changes when this button appears.
	ShowButton(groupLeaderboardButton,
	           group.HasStart && status >= GroupLeaderBoardStatus::Initialized && status <= GroupLeaderBoardStatus::Completed,
	           true);
	ShowButton(questButton, QuestsManager::Instance().HasStart(), true);
	co_await Engine::Wait::Seconds(0.2);
	if (mapButon)
		mapButon->SetInteractable(true);
	DealPopup();
}

void HomePage::Show(bool back, bool immediate) {
	Pelkan::Screen::Show(back, immediate);
	if (!back) {
		if (titleRoutine.IsRunning())
			StopCoroutine(titleRoutine);
		titleRoutine = StartCoroutine(TitleAnimation());
		SetAnimationType(TransitionInfo::Type::Fade);
	}
}

// The logo and the name swing in opposite directions: from its rest the logo goes up by 5 and back
// while the name goes down by 10 and back. The name's tweens last 0.2 seconds longer, which keeps
// the two from moving in step.
Engine::Routine HomePage::TitleAnimation() {
	if (!wordLogo || !appName)
		co_return;
	Engine::Transform* logo = wordLogo->GetTransform();
	Engine::Transform* name = appName->GetTransform();
	logo->SetLocalPosition(_WordPosition);
	name->SetLocalPosition(_AppNamePosition);
	const double up = 1.9, down = 1.5;
	if (_UiShinyRunning)
		co_return;
	_UiShinyRunning = true;
	while (_UiShinyRunning) {
		Engine::TransformTweens::LocalMoveY(logo, _WordPosition.y + 5, up)->SetEase(easeType2);
		Engine::TransformTweens::LocalMoveY(name, _AppNamePosition.y - 10, up + 0.2)->SetEase(easeType2);
		co_await Engine::Wait::Seconds(up);
		Engine::TransformTweens::LocalMoveY(logo, _WordPosition.y, down)->SetEase(easeType2);
		Engine::TransformTweens::LocalMoveY(name, _AppNamePosition.y, down + 0.2)->SetEase(easeType2);
		co_await Engine::Wait::Seconds(1.4);
	}
	_UiShinyRunning = false;
}

// The handlers of BeforeShow are removed here as well, since the page can be destroyed while it is
// shown. The delegates carry a bare this, so none may outlive the page.
void HomePage::OnDestroy() {
	auto& bus = EventManager::Instance();
	bus.UnRegisterEventHandler("DailyPuzzleInitialSuccess",
	                           Engine::MakeDelegate(this, &HomePage::OnDailyPuzzleInitial));
	bus.UnRegisterEventHandler("SynchronizedData", Engine::MakeDelegate(this, &HomePage::OnSynchronizedData));
	bus.UnRegisterEventHandler("SynchronizedData", Engine::MakeDelegate(this, &HomePage::OnSynchronizedRenew));
	bus.UnRegisterEventHandler("GetInternetTimeScucess", Engine::MakeDelegate(this, &HomePage::OnInternetTime));
	auto& facebook = Pelkan::FacebookAccount::Instance();
	facebook.OnLoginSuccess.RemoveToken(loginSuccessToken);
	facebook.OnLoginFailed.RemoveToken(loginFailedToken);
	if (dailyLoadedToken != 0)
		CrushGameDailyPuzzleHandler::Instance().LoadLevelsCompletedAction().RemoveToken(dailyLoadedToken);
	if (packToken != 0)
		if (GameController* controller = GameController::Instance())
			controller->MainGamePlay().AfterLoadLevelPackN().RemoveToken(packToken);
	Pelkan::Screen::OnDestroy();
}

void HomePage::BeforeHide() {
	// A stopped coroutine never reaches its own reset of this flag. Left set, it would make the
	// next TitleAnimation return before its loop.
	_UiShinyRunning = false;
	auto& bus = EventManager::Instance();
	bus.UnRegisterEventHandler("SynchronizedData", Engine::MakeDelegate(this, &HomePage::OnSynchronizedRenew));
	bus.UnRegisterEventHandler("GetInternetTimeScucess", Engine::MakeDelegate(this, &HomePage::OnInternetTime));
	if (titleRoutine.IsRunning())
		StopCoroutine(titleRoutine);
	if (renewRoutine.IsRunning())
		StopCoroutine(renewRoutine);
	// Tweens run on their own once started, so stopping the coroutine does not stop the swing in
	// progress.
	if (wordLogo)
		Engine::Tweens::Kill(wordLogo->GetTransform());
	if (appName)
		Engine::Tweens::Kill(appName->GetTransform());
	Pelkan::Screen::BeforeHide();
}

void HomePage::SetDailyPuzzleStatus() {
	const UserInfo& user = UserInfo::Instance();
	// Without a network date there is no day to offer. OnInternetTime calls this again once the
	// time has arrived.
	if (!user.NetDate || user.PassedLevel() < ConfigHelper::Instance().MinLevelShowDailyPuzzleButton) {
		ShowButton(dailyPuzzleButton, false, false);
		return;
	}
	auto& daily = CrushGameDailyPuzzleHandler::Instance();
	// The button shows the day the source offers, so it waits for the start-up parse rather than have
	// the source parse the files a second time on the main thread.
	if (!daily.LoadLevelsCompleted()) {
		ShowButton(dailyPuzzleButton, false, false);
		// The token doubles as a flag: this method runs from several places, but only one callback
		// may be pending. The callback clears the token and then runs the method again, this time
		// past the loading test.
		if (dailyLoadedToken == 0)
			dailyLoadedToken = daily.LoadLevelsCompletedAction().Add(Engine::Delegate<>(std::function<void()>([this] {
				CrushGameDailyPuzzleHandler::Instance().LoadLevelsCompletedAction().RemoveToken(dailyLoadedToken);
				dailyLoadedToken = 0;
				SetDailyPuzzleStatus();
			})));
		return;
	}
	// A day that is already set up is kept, so repeated status checks do not start it over.
	if (!daily.IsInitialized())
		daily.InitialDate(*user.NetDate);
	ShowButton(dailyPuzzleButton, true, true);
}

void HomePage::ShowDailyReward() {
	const UserInfo& user = UserInfo::Instance();
	// The reward waits for the network date and for at least one passed level. The flag is set
	// once the popup is queued, so this page queues it at most once.
	if (_HasGetDailyReward || !user.NetDate || user.PassedLevel() < 1)
		return;
	const auto& last = user.LastGetDailyRewardDate();
	// Whole dates are compared, not 24 hours: a reward taken at 23:50 allows another at 00:10. The
	// same day gives 0, and a last date later than the network date gives a negative number; both
	// are refused.
	if (last && (user.NetDate->Date() - last->Date()).TotalDays() <= 0)
		return;
	// Returning before the flag is set leaves the reward due, so a later visit or time event can
	// try again.
	if (Popups()->CheckPopupInQueue(std::nullopt))
		return;
	Popups()->Enqueue("DailyRewardPopup");
	_HasGetDailyReward = true;
}

void HomePage::DealPopup() {
	GameController* controller = GameController::Instance();
	// The choice between cloud and local data is put forward only when cloud data is waiting and
	// CloudCheck has not offered it already. The popup receives the cloud entity first and the
	// local one, built from the current profile, second.
	if (controller && controller->HasDataWaitSynchronize && controller->CloudInfo && !CloudCheck::ChoiceOffered()) {
		auto local = std::make_shared<Pelkan::FirebaseEntity>(UserInfoEx::ToFirebaseEntity(UserInfo::Instance()));
		Popups()->Insert("SynchronizePopup", Engine::MakeArgs(controller->CloudInfo, local));
	}
	ShowDailyReward();
	// With a popup already active, the introductions are not even looked at, so none is queued or
	// marked. The tournament is then checked, as it also is when QueueIntroduction returns true; a
	// queued quotes or daily introduction returns false and ends the round here.
	if (Popups()->HasActivePopup() || QueueIntroduction()) {
		if (GroupLeaderboardManager::Instance().CheckHasPopup(nullptr))
			ShowButton(groupLeaderboardButton, true, true);
	}
}

// Queues the first feature introduction that applies; false when the group tournament is asked next.
bool HomePage::QueueIntroduction() {
	// At most one introduction is queued per call, in the order quotes, daily puzzle, quests,
	// themes. Each needs its button visible, because the popup is handed that button's object.
	UserInfo& user = UserInfo::Instance();
	Gridwell::GuidContext& guide = user.GuidContext();
	auto queue = [](GuidParameters parameters) {
		Popups()->Enqueue("GuidPopup", Engine::MakeArgs(std::make_shared<GuidParameters>(std::move(parameters))));
	};
	if (ButtonShown(quotesButton) && user.PassedLevel() >= ConfigHelper::Instance().UnlockQuotesLevel &&
	    !guide.HasTipPlayQuotes) {
		// The mark is set inside the callback rather than on queueing, so an introduction whose
		// callback never runs comes up again on a later visit. The daily and theme ones work the
		// same way.
		queue({GuidId::PlayQuotes,
		       [this] {
			       UserInfo::Instance().GuidContext().HasTipPlayQuotes = true;
			       quotesButton->InvokeClick();
		       },
		       quotesButton->gameObject(), nullptr});
		return false;
	}
	if (ButtonShown(dailyPuzzleButton) && !guide.HasTipPlayDailupuzzle && !guide.HasPlayDailyPuzzle) {
		queue({GuidId::PlayDailyPuzzle, nullptr, dailyPuzzleButton->gameObject(), [this] {
			       UserInfo::Instance().GuidContext().HasTipPlayDailupuzzle = true;
			       dailyPuzzleButton->InvokeClick();
		       }});
		return false;
	}
	if (ButtonShown(questButton) && !guide.HasTipQuest && QuestsManager::Instance().HasStart()) {
		// Unlike the others, this one is marked as soon as it is queued, so it is not offered
		// twice even if its callback never runs.
		guide.HasTipQuest = true;
		queue({GuidId::Quests, [] { Popups()->Insert("QuestsPopup"); }, questButton->gameObject(), nullptr});
		return true;
	}
	ThemeManager* themes = ThemeManager::Instance();
	// With fewer than two unlocked themes there is nothing to switch to, so the introduction
	// waits.
	if (ButtonShown(changeThemeButton) && !guide.HasTipChangeTheme && themes && themes->UnlockThemesCount() >= 2) {
		queue({GuidId::ChangeSkin,
		       [this] {
			       UserInfo::Instance().GuidContext().HasTipChangeTheme = true;
			       changeThemeButton->InvokeClick();
		       },
		       changeThemeButton->gameObject(), nullptr});
	}
	return true;
}

void HomePage::CheckThemeLock() {
	UserInfoEx::RenewThemeContext(UserInfo::Instance());
}

void HomePage::OnPlayClick() {
	GameController* controller = GameController::Instance();
	// The flag can lag behind the source, because OnPackLoaded passes over packs that end before
	// the next level. A finished load is therefore checked again on the click.
	if (!_EnablePlayMainLevel && controller && controller->MainGamePlay().LoadLevelsCompleted()) {
		_EnablePlayMainLevel = true;
		Log::Info(_LogTag, "检测发现主关卡数据已初始化完成,可以开始游戏");
	}
	if (_EnablePlayMainLevel) {
		OpenMainGame();
		return;
	}
	// A source without levels would keep the wait going for nothing, so the player is told at
	// once.
	if (controller && controller->HasNoLevels(controller->MainGamePlay())) {
		TellNoLevels();
		return;
	}
	if (_MainLevelButtonLoading) {
		Log::Info(_LogTag, "正在处理上次点击事件...");
		return;
	}
	// Raised until the wait ends, so further clicks do not start a second coroutine.
	_MainLevelButtonLoading = true;
	StartCoroutine(WaitForMainLevels());
}

Engine::Routine HomePage::WaitForMainLevels() {
	Pelkan::MsgBox::Toast("Loading levels ...");
	while (!_EnablePlayMainLevel) {
		GameController* controller = GameController::Instance();
		// Asked on each round, as the load may turn out empty only after the wait began. The
		// loading flag is lowered on this way out too, or the button would stay blocked.
		if (controller && controller->HasNoLevels(controller->MainGamePlay())) {
			TellNoLevels();
			_MainLevelButtonLoading = false;
			co_return;
		}
		co_await Engine::Wait::Seconds(0.2);
	}
	OpenMainGame();
	_MainLevelButtonLoading = false;
}

void HomePage::TellNoLevels() {
	Log::Error(_LogTag, "No level to play: the level files are missing or could not be read");
	Pelkan::MsgBox::Toast("Levels could not be loaded");
}

void HomePage::OpenMainGame() {
	auto parameters = std::make_shared<GameParameters>();
	parameters->Source = "Home";
	ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
}

void HomePage::OnDailyPuzzleClick() {
	if (_DailyPuzzleButtonLoading)
		return;
	_DailyPuzzleButtonLoading = true;
	StartCoroutine(WaitForDailyLevels());
}

// Waits for the daily source as the play button waits for the normal one, so the daily files are never
// parsed on the main thread while the start-up worker parses them.
Engine::Routine HomePage::WaitForDailyLevels() {
	auto& daily = CrushGameDailyPuzzleHandler::Instance();
	while (!daily.LoadLevelsCompleted()) {
		GameController* controller = GameController::Instance();
		if (controller && controller->HasNoLevels(daily)) {
			TellNoLevels();
			_DailyPuzzleButtonLoading = false;
			co_return;
		}
		Log::DebugLog(_LogTag, "等待初始化...");
		co_await Engine::Wait::Seconds(0.2);
	}
	// The day is read after the wait, so it is the one the button holds when the game is about to
	// open.
	const Engine::DateTime day = dailyPuzzleButton->CurrentDate;
	// A completed day leads to the daily popup instead of another game. Otherwise the source is
	// set to the day before the screen is shown, so the game finds it ready.
	if (daily.HasCompleted(day)) {
		Popups()->Insert("DailyPuzzleMainPopup");
	} else {
		daily.InitialDate(day);
		auto parameters = std::make_shared<GameParameters>();
		parameters->PlayMode = PlayMode::DailyChallenge;
		parameters->Source = "Home";
		ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
	}
	_DailyPuzzleButtonLoading = false;
}

// Listens from Initialize on, so the themes follow synchronised data even while the page is
// hidden. OnSynchronizedRenew takes the same event but only between BeforeShow and BeforeHide,
// because it redraws the page and may bring up popups.
void HomePage::OnSynchronizedData(const Engine::Args&) {
	CheckThemeLock();
}

void HomePage::OnSynchronizedRenew(const Engine::Args& data) {
	RenewUI(data);
}

// Both steps give up while the network date is missing, so both are tried again when it arrives.
void HomePage::OnInternetTime(const Engine::Args&) {
	SetDailyPuzzleStatus();
	ShowDailyReward();
}

void HomePage::OnDailyPuzzleInitial(const Engine::Args&) {
	SetDailyPuzzleStatus();
}

} // namespace Gridwell
