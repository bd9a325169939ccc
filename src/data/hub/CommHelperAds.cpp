/*
 * Gates, shows and settles rewarded ads, and decides whether the banner may be visible.
 * WatchRewardAd subscribes one shared handler and an optional one from the caller to the ad
 * service's close event, then shows the ad. The shared handler removes itself when it runs, counts
 * a non-null reward and sends an event for the watch button. What was subscribed last stays in
 * pending, so the next WatchRewardAd can remove handlers of an ad that never closed. WatchRewardAd
 * checks only the service's own readiness; the count and interval limits apply where
 * EnabledShowRewardAd is asked.
 */
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "core/pages/Screen.h"
#include "core/pages/ScreenManager.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"

namespace Gridwell {

using Pelkan::Log;
using Pelkan::Ads::IMobileAds;
using Pelkan::Ads::RewardInfo;
namespace Format = Engine::Format;

namespace {

// The handlers this hub subscribed for the ad being shown; an ad that never closed leaves them.
struct CloseHandling {
	CommHelper::RewardHandler common;
	CommHelper::RewardHandler caller;
};
CloseHandling pending;

// Built once, so the handler added for an ad and the one the callbacks later remove come from the
// same object.
const CommHelper::RewardHandler& RewardHandlerOf(bool isRunCommonAction) {
	static const CommHelper::RewardHandler reward(&CommHelper::RewardByWatachVideo);
	static const CommHelper::RewardHandler count(&CommHelper::DealWhenWatchAdCompleted);
	return isRunCommonAction ? reward : count;
}

// Removes every subscription of the handler by calling itself until the count stops falling. With
// three entries, two of them this handler, the count goes 3, 2, 1, and the next pass changes
// nothing and ends.
void Unsubscribe(const CommHelper::RewardHandler& handler) {
	IMobileAds* ads = IMobileAds::Current();
	if (!ads || !handler)
		return;
	auto& closed = ads->Events().OnRewardAdClosed;
	const size_t before = closed.Count();
	closed.Remove(handler);
	if (closed.Count() < before)
		Unsubscribe(handler);
}

void CountWatched(const std::shared_ptr<RewardInfo>& reward) {
	if (reward) {
		UserInfo& user = UserInfo::Instance();
		user.SetWatchRewardAdTimes(user.WatchRewardAdTimes() + 1);
	}
}

} // namespace

bool CommHelper::EnabledShowRewardAd() {
	const UserInfo& user = UserInfo::Instance();
	const ConfigHelper& config = ConfigHelper::Instance();
	// The limit itself is refused: with a maximum of 5, the fifth ad is allowed at a count of 4
	// and a sixth is not.
	if (user.WatchRewardAdTimes() >= config.MaxShowRewardAdTimes) {
		Log::Info(_LogTag, Format::Fill("超出最大广告展示次数:{0}", config.MaxShowRewardAdTimes));
		return false;
	}
	// An interval of zero or less switches this check off. With 30, an ad is refused at 29 seconds
	// and allowed at exactly 30.
	if (config.MinShowRewardAdInterval > 0 &&
	    (LocalNow() - user.LastShowRewardAdTime()).TotalSeconds() < config.MinShowRewardAdInterval) {
		Log::Info(_LogTag,
		          Format::Fill("上次看激励视频广告时间:{0},最小时间间隔:{1}s",
		                       Format::DateTimeText(user.LastShowRewardAdTime()), config.MinShowRewardAdInterval));
		return false;
	}
	IMobileAds* ads = IMobileAds::Current();
	return ads && ads->EnableShowRewardAd();
}

// True means the ad was requested, not that a reward was earned; false means nothing was
// subscribed and closeHandler will not run.
bool CommHelper::WatchRewardAd(const std::string& source, bool isRunCommonAction, std::shared_ptr<RewardInfo> reward,
                               RewardHandler closeHandler) {
	IMobileAds* ads = IMobileAds::Current();
	if (!ads || !ads->EnableShowRewardAd()) {
		Pelkan::MsgBox::Toast("Reward Ad is loading...");
		return false;
	}
	Log::DebugLog(_LogTag, "看激励视频,来源:" + source);
	// Without this, the close of the new ad would also call the previous caller's handler.
	Unsubscribe(pending.common);
	Unsubscribe(pending.caller);
	auto& closed = ads->Events().OnRewardAdClosed;
	pending.common = RewardHandlerOf(isRunCommonAction);
	closed.Add(pending.common);
	pending.caller = closeHandler;
	if (closeHandler) {
		// The caller may have subscribed the same handler already; removing it first keeps it to
		// one call per close.
		Unsubscribe(closeHandler);
		closed.Add(closeHandler);
	}
	if (!reward) {
		reward = std::make_shared<RewardInfo>();
		reward->Source = source;
		reward->RewardType = "Coin";
		reward->RewardAmount = ConfigHelper::Instance().CoinsWhenWatchRewardAd;
	} else if (reward->Source.empty()) {
		// Fills the gap in the caller's own shared object; a source already set is kept.
		reward->Source = source;
	}
	// Shown only after both handlers are in place, so even an immediate close reaches them.
	ads->ShowRewardAd(reward);
	return true;
}

void CommHelper::RewardByWatachVideo(std::shared_ptr<RewardInfo> reward) {
	// Unsubscribing first makes this a one-time handler; it is still in pending, where removing it
	// again does nothing.
	Unsubscribe(RewardHandlerOf(true));
	if (reward) {
		CountWatched(reward);
		PlayAudio(ResPath::RewardCoinsAudio);
		if (DataHooks::ShowSingleRewardPopup)
			DataHooks::ShowSingleRewardPopup("Watching", reward->RewardType, reward->RewardAmount);
		else
			Log::Error(_LogTag, "没有可展示奖励的弹窗");
	}
	// Sent for a null reward too, so the button is refreshed even when nothing was counted.
	Pelkan::EventManager::Instance().SendEvent("CheckWatchAdButtonStatus");
}

// The variant without sound or popup: it only counts the ad and refreshes the button.
void CommHelper::DealWhenWatchAdCompleted(std::shared_ptr<RewardInfo> reward) {
	Unsubscribe(RewardHandlerOf(false));
	CountWatched(reward);
	Pelkan::EventManager::Instance().SendEvent("CheckWatchAdButtonStatus");
}

void CommHelper::ShowBannerAd() {
	const UserInfo& user = UserInfo::Instance();
	const ConfigHelper& config = ConfigHelper::Instance();
	// These exits leave the banner as it is; only the level and page checks below hide it.
	if (user.RemoveAds() || !config.IsEnableBannerAd)
		return;
	IMobileAds* ads = IMobileAds::Current();
	if (!ads)
		return;
	Log::Info(_LogTag, "准备展示横幅广告...");
	if (user.PassedLevel() < config.ShowBannerAdLevel) {
		Log::Info(_LogTag, "未达到展示横幅广告等级要求");
		ads->HideBannerAd();
		return;
	}
	Pelkan::ScreenManager* screens = Pelkan::ScreenManager::Instance();
	Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
	// Page and popups must both agree, and a missing manager or page counts as a refusal.
	if (screens && screens->currentScreen && screens->currentScreen->EnableShowAd() && popups &&
	    popups->EnableShowAd()) {
		ads->ShowBannerAd();
	} else {
		Log::Info(_LogTag, "当前不允许展示横幅广告");
		ads->HideBannerAd();
	}
}

} // namespace Gridwell
