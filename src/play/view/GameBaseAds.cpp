/*
 * Decides when a game view offers or shows ads and runs the one-time guide tips tied to them.
 * SubscribeAds and UnsubscribeAds bracket the listening, with two flags recording which groups of
 * handlers are attached. While subscribed, a loaded rewarded ad leads to ShowWatchAdButton, which
 * checks the conditions afresh and reveals or hides the button. ShowLevel picks between the rate
 * prompt and an interstitial once a level is on screen. The tips raise a mask and set
 * _HasGuidMsgPopup, and ClearGuid ends them.
 */
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/ads/IAd.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ParticleSystem.h"
#include "play/guide/GuidUI.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameBase.h"
#include "play/view/GameViewHooks.h"
#include "play/view/ToolButtonUI.h"
#include "play/words/BonusWordsButton.h"

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;
using Pelkan::Ads::AdContext;
using Pelkan::Ads::IMobileAds;
using Pelkan::Ads::RewardInfo;

namespace {

// The handler given out on a tap and the one taken off later are both built here, so they name the
// same view and method.
Engine::Delegate<std::shared_ptr<RewardInfo>> CloseHandlerOf(GameBase* view) {
	return Engine::MakeDelegate(view, &GameBase::RewardByWatchAd);
}

} // namespace

void GameBase::SubscribeAds() {
	// Without an ad layer the flag stays false, so a later call can still subscribe; once it is
	// set, a repeat call adds nothing.
	IMobileAds* ads = IMobileAds::Current();
	if (!ads || adHandlersAdded)
		return;
	auto& events = ads->Events();
	events.OnRewardAdLoaded.Add(Engine::MakeDelegate(this, &GameBase::OnRewardAdLoaded));
	adHandlersAdded = true;
	// Only a player who never saw the remove-ads tip listens for it; the flag keeps it to one showing.
	if (!UserInfo::Instance().GuidContext().HasTipRemoveAds) {
		events.OnInterstitialAdClosed.Add(Engine::MakeDelegate(this, &GameBase::OnInterstitialAdClosed));
		Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::OpenStore(),
		                                                      Engine::MakeDelegate(this, &GameBase::OnOpenStore));
		removeAdTipHandlersAdded = true;
	}
}

void GameBase::UnsubscribeAds() {
	IMobileAds* ads = IMobileAds::Current();
	if (!ads)
		return;
	auto& events = ads->Events();
	if (adHandlersAdded) {
		events.OnRewardAdLoaded.Remove(Engine::MakeDelegate(this, &GameBase::OnRewardAdLoaded));
		// SubscribeAds adds neither this handler nor the next: the close handler is handed over on
		// a tap and the opened handler is added by FirstTipWatchAd, so either may still be waiting
		// when the view leaves.
		events.OnRewardAdClosed.Remove(CloseHandlerOf(this));
		events.OnRewardAdOpened.Remove(Engine::MakeDelegate(this, &GameBase::FirstOpenWatchAd));
	}
	if (removeAdTipHandlersAdded) {
		events.OnInterstitialAdClosed.Remove(Engine::MakeDelegate(this, &GameBase::OnInterstitialAdClosed));
		Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::OpenStore(),
		                                                        Engine::MakeDelegate(this, &GameBase::OnOpenStore));
	}
	adHandlersAdded = removeAdTipHandlersAdded = false;
}

void GameBase::OnRewardAdLoaded(const AdContext&) {
	// An ad may finish loading while the view is inactive; the button is then left as it is.
	if (gameObject()->ActiveInHierarchy())
		ShowWatchAdButton();
}

void GameBase::ShowWatchAdButton() {
	if (!watchAd)
		return;
	auto* screens = Pelkan::ScreenManager::Instance();
	const bool may = screens && screens->CurrentScreenId() == "Game" && EnableShowWatchAdButton() &&
	                 CommHelper::EnabledShowRewardAd();
	// The same call also withdraws a button that is already up once one of the conditions has
	// lapsed.
	if (!may) {
		HideWatchAdButton();
		return;
	}
	// Leaving here keeps a repeated call from setting the alpha back to 0 or starting a second
	// reveal.
	if (watchAd->ActiveSelf())
		return;
	Log::Info(_LogTag(), "显示广告按钮");
	Engine::GameObject* object = watchAd->gameObject();
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	if (!group)
		group = object->AddComponent<Engine::CanvasGroup>();
	// The object goes active but fully transparent; RevealWatchAdButton waits half a second before
	// it calls the button's own SetActive.
	group->alpha = 0;
	object->SetActive(true);
	revealing = StartCoroutine(RevealWatchAdButton());
	if (!_HasFeedbackShowWatchAdButton) {
		_HasFeedbackShowWatchAdButton = true;
		LogAnalytics(Pelkan::EventCategory::Feedback, "ShowWatchAdButton", "Game", "展示激励视频入口", {});
	}
}

void GameBase::HideWatchAdButton() {
	// A reveal still waiting would otherwise switch the button on again after this hide.
	if (revealing)
		StopCoroutine(revealing);
	revealing = {};
	// The reveal's particles loop; they go with the button.
	if (watchAdButtonPartical)
		watchAdButtonPartical->Stop(true);
	if (watchAd && watchAd->ActiveSelf())
		watchAd->SetActive(false, true);
}

Engine::Routine GameBase::RevealWatchAdButton() {
	if (watchAdButtonPartical)
		watchAdButtonPartical->Play();
	co_await Engine::Wait::Seconds(0.5);
	revealing = {};
	if (watchAd)
		watchAd->SetActive(true, true);
}

void GameBase::OnWatchAdClick() {
	// A refused request may mean that no ad can be shown any more, so the conditions are checked
	// again, which hides the button if they fail.
	if (!CommHelper::WatchRewardAd("Game", true, nullptr, CloseHandlerOf(this)))
		ShowWatchAdButton();
}

void GameBase::RewardByWatchAd(std::shared_ptr<RewardInfo> rewardInfo) {
	// Detached before the null check, so a close without a reward does not leave the handler
	// behind for the next ad.
	if (IMobileAds* ads = IMobileAds::Current())
		ads->Events().OnRewardAdClosed.Remove(CloseHandlerOf(this));
	if (!rewardInfo)
		return;
	LogAnalytics(Pelkan::EventCategory::Feedback, "WatchAdInGame",
	             Fill("{0}个{1}", rewardInfo->RewardAmount, rewardInfo->RewardType), "游戏中看视频", {});
}

// All conditions must hold. ShowLevel resets _InterstitialAdLevel to 0 when it goes for an ad, so
// the levels shown afterwards count 1, 2, 3 and so on.
bool GameBase::EnableShowIntertistialAd() {
	const UserInfo& user = UserInfo::Instance();
	const ConfigHelper& config = ConfigHelper::Instance();
	IMobileAds* ads = IMobileAds::Current();
	if (user.RemoveAds())
		return false;
	// Keeps the first level shown in a session free of an interstitial until the player has
	// completed one; a count of 2 or more passes regardless.
	if (_InterstitialAdLevel <= 1 && user.GameContext().CompletedLevelsInCurrentSession() < 1)
		return false;
	if (!ads || !ads->EnableShowInterstitialAd())
		return false;
	if (user.PassedLevel() < config.AllToolsUnlockLevel())
		return false;
	if (CurrentGameMode == GameMode::Guid)
		return false;
	const bool early = user.PassedLevel() <= config.InterstitialThreshold;
	// For a player at or below the threshold, counts 1 and 2 are turned away and 3 is the first
	// that can pass.
	if (early && _InterstitialAdLevel <= 2) {
		Log::DebugLog(_LogTag(), Fill("关卡等级不大于[{0}]时至少间隔两个关卡", config.InterstitialThreshold));
		return false;
	}
	// Being early and having spent double the wait once, not twice: a configured 60 seconds
	// becomes 120 for either or both.
	const bool spender = user.Costs() > Engine::Decimal();
	const int interval = config.InterstitialInterval * (early || spender ? 2 : 1);
	Log::DebugLog(_LogTag(), Fill("上次展示插屏广告时间:{0},要求时间间隔:{1}秒",
	                              Engine::Format::DateTimeText(user.LastShowInterstitalAdTime()), interval));
	if ((CommHelper::LocalNow() - user.LastShowInterstitalAdTime()).TotalSeconds() < interval)
		return false;
	return ads->EnableShowInterstitialAd();
}

// Asks only an unrated player, on the first start of the level; EnableShowRate lets a view opt
// out.
bool GameBase::EnableGuidRate() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	return UserInfo::Instance().RateStar() == 0 && level && level->StartTimes() <= 1 && EnableShowRate();
}

void GameBase::ShowLevel() {
	if (EnableGuidRate()) {
		Log::DebugLog(_LogTag(), "提示评分");
		Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
		// A prompt that cannot open (not there, or already up) must not hold the level back.
		if (popups && popups->GetPopupById("RatePopup") && !popups->CheckPopupIsActive("RatePopup")) {
			// The popup can outlive the view, so its callback checks this reference before it goes
			// on to AfterShow.
			Engine::Ref<GameBase> self(this);
			popups->Show(
			    "RatePopup",
			    [self](bool, const Engine::Args&) {
				    if (self)
					    self->AfterShow();
			    },
			    Engine::MakeArgs(ConfigHelper::Instance().EnableInAppRate));
			return;
		}
		// A due prompt that cannot open still skips the interstitial for this show.
		AfterShow();
		return;
	}
	AfterShow();
	if (EnableShowIntertistialAd()) {
		_InterstitialAdLevel = 0;
		if (IMobileAds* ads = IMobileAds::Current())
			ads->ShowInterstitialAd();
	}
}

void GameBase::OnInterstitialAdClosed(const AdContext&) {
	UserInfo& user = UserInfo::Instance();
	// The handler stays attached after the tip was given, so the profile flag is what turns away
	// later closes.
	if (user.RemoveAds() || user.GuidContext().HasTipRemoveAds)
		return;
	ShowMask(true);
	// Follows ShowMask so that the top bar takes input and lies in front of the page while the tip
	// points at the store.
	if (GameViewHooks::DisableTopButton)
		GameViewHooks::DisableTopButton(false, false);
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::ShowStoreButton(), Engine::MakeArgs(true));
	FirstCloseIntertistialAd();
	if (GuidUI* tips = GuidUI::Instance()) {
		tips->ShowRemoveAdTip(true, [this] {
			ClearGuid();
			CommHelper::OpenStore(false, nullptr);
		});
	}
	_HasGuidMsgPopup = true;
	user.GuidContext().HasTipRemoveAds = true;
}

void GameBase::OnOpenStore(const Engine::Args&) {
	ClearGuid();
}

void GameBase::ClearGuid() {
	// Exists is asked first, so clearing addresses only a guide that is already there.
	if (GuidUI* tips = GuidUI::Exists() ? GuidUI::Instance() : nullptr)
		tips->ClearAllTip();
	_HasGuidMsgPopup = false;
}

// This and FirstTipWatchAd set their profile flags but do not test them; the caller must do so to
// keep each tip to one showing.
void GameBase::FirstFoundExtraWord() {
	Log::Info(_LogTag(), "首次找到奖励单词提示");
	if (bonusWordsButton)
		bonusWordsButton->SetActive(true, true);
	UserInfo::Instance().GuidContext().HasFoundExtraWords = true;
	ShowMask(true);
	if (GuidUI* tips = GuidUI::Instance())
		tips->ShowExtraWordTip(true, [this] { ClearGuid(); });
	_HasGuidMsgPopup = true;
}

void GameBase::FirstTipWatchAd() {
	// Without a visible button the tip is not marked as given and can come at a later offer.
	if (!watchAd || !watchAd->ActiveSelf())
		return;
	Log::Info(_LogTag(), "提示观看视频可以获得奖励");
	UserInfo::Instance().GuidContext().ShowWatchAdInPlayPage = true;
	ShowMask(true);
	const std::vector<ToolButtonUI*> except{watchAd};
	SetToolButtonMask(&except);
	if (GuidUI* tips = GuidUI::Instance())
		tips->ShowWatchAdTip(true, [this] { ClearGuid(); });
	_HasGuidMsgPopup = true;
	// Opening an ad ends the tip; FirstOpenWatchAd removes itself, so it runs for one opening.
	if (IMobileAds* ads = IMobileAds::Current())
		ads->Events().OnRewardAdOpened.Add(Engine::MakeDelegate(this, &GameBase::FirstOpenWatchAd));
}

void GameBase::FirstOpenWatchAd(const AdContext&) {
	if (IMobileAds* ads = IMobileAds::Current())
		ads->Events().OnRewardAdOpened.Remove(Engine::MakeDelegate(this, &GameBase::FirstOpenWatchAd));
	ClearGuid();
}

// Later siblings draw on top. With holders A, B, C and B excepted, the first loop gives C, B, A
// ahead of the mask, and the second moves B to the end: C, A, mask, B. A null except leaves all of
// them behind the mask.
void GameBase::SetToolButtonMask(const std::vector<ToolButtonUI*>* except) {
	for (ToolButtonUI* button : _ToolButtons)
		if (button && button->gameObject()->Parent())
			button->gameObject()->Parent()->SetAsFirstSibling();
	if (!except)
		return;
	for (ToolButtonUI* button : *except)
		if (button && button->gameObject()->Parent())
			button->gameObject()->Parent()->SetAsLastSibling();
	RaiseToolButtons(*except);
}

// Moving each holder last in list order puts them above the mask again and restores A, B, C from
// the reversed order SetToolButtonMask left.
void GameBase::ClearToolButtonMask() {
	for (ToolButtonUI* button : _ToolButtons)
		if (button && button->gameObject()->Parent())
			button->gameObject()->Parent()->SetAsLastSibling();
}

} // namespace Gridwell
