/*
 * Turns what the ad networks report into events for the game's listeners. A raiser captures what
 * it needs by value and posts the Invoke to the main thread. For rewarded ads it also keeps state
 * under a lock: opening clears pendingReward, earning fills it, and closing takes it out and
 * passes it on. currentReward is set by whoever shows the ad and decides what is paid.
 */
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "economy/ads/IAd.h"
#include "platform/base/Format.h"

#include <cmath>

namespace Pelkan::Ads {

namespace Format = Engine::Format;

// The switch has no default, so a compiler can warn about an unhandled enumerator. A value outside
// the enum comes back as its number, 7 as "7".
std::string AdPlatformName(AdPlatformType type) {
	switch (type) {
	case AdPlatformType::Admob:
		return "Admob";
	case AdPlatformType::Facebook:
		return "Facebook";
	case AdPlatformType::Unity:
		return "Unity";
	case AdPlatformType::IronSource:
		return "IronSource";
	}
	return std::to_string(static_cast<int>(type));
}

// Copies the platform only, so work posted with this context needs no reference to the network.
AdContext::AdContext(const IAd& network) : PlatformType(network.AdPlatform()) {}

namespace {

std::string Name(const IAd& network) {
	return AdPlatformName(network.AdPlatform());
}

// Runs on the main thread; the list is read there, so its changes never race a raiser.
void Post(std::function<void()> work) {
	InvokeOnMainThread::Action(std::move(work));
}

} // namespace

// The member pointer lets one function serve all the events that carry an AdContext. The posted
// work holds a bare this, so the hub must outlive whatever is still queued. Listeners are looked
// up at delivery, not when the event is raised.
void AdEventSet::Deliver(AdEvent AdEventSet::*event, AdContext context) {
	Post([this, event, context] { (this->*event).Invoke(context); });
}

void AdEventSet::BannerAdLoaded(const IAd& network) {
	Log::Info(_LogTag, Format::Fill("[{0}]横幅广告加载完成", Name(network)));
	Deliver(&AdEventSet::OnBannerAdLoaded, AdContext(network));
}

void AdEventSet::BannerAdClicked(const IAd& network) {
	Log::Info(_LogTag, Format::Fill("[{0}]点击横幅广告", Name(network)));
	Deliver(&AdEventSet::OnBannerAdClicked, AdContext(network));
}

void AdEventSet::InterstitialAdLoaded(const IAd& network) {
	Log::Info(_LogTag, Format::Fill("[{0}]插屏广告加载完成", Name(network)));
	Deliver(&AdEventSet::OnInterstitialAdLoaded, AdContext(network));
}

void AdEventSet::InterstitialAdOpened(const IAd& network) {
	Log::Info(_LogTag, Format::Fill("[{0}]展示插屏广告", Name(network)));
	Deliver(&AdEventSet::OnInterstitialAdOpened, AdContext(network));
}

void AdEventSet::InterstitialAdClosed(const IAd& network) {
	Log::Info(_LogTag, Format::Fill("[{0}]关闭插屏广告", Name(network)));
	Deliver(&AdEventSet::OnInterstitialAdClosed, AdContext(network));
}

void AdEventSet::InterstitialAdClicked(const IAd& network) {
	Log::Info(_LogTag, Format::Fill("[{0}]点击插屏广告", Name(network)));
	Deliver(&AdEventSet::OnInterstitialAdClicked, AdContext(network));
}

void AdEventSet::RewardedAdLoaded(const IAd& network) {
	Log::Info(_LogTag, Format::Fill("[{0}]激励视频广告加载完成", Name(network)));
	Deliver(&AdEventSet::OnRewardAdLoaded, AdContext(network));
}

void AdEventSet::RewardedAdOpened(const IAd& network) {
	{
		std::lock_guard guard(lock);
		// Drops a reward left by an earlier ad whose close was never reported; otherwise this ad's
		// close would carry it.
		pendingReward.reset();
	}
	Log::Info(_LogTag, Format::Fill("[{0}]打开激励视频广告", Name(network)));
	Deliver(&AdEventSet::OnRewardAdOpened, AdContext(network));
}

void AdEventSet::RewardedAdRewarded(const IAd& network, const std::string& placementName, const std::string& rewardName,
                                    double) {
	// A fresh record for each reward, so a later change to currentReward cannot alter one already
	// earned. Without a current reward, Source and RewardType stay empty and the amount stays 0.
	auto reward = std::make_shared<RewardInfo>();
	reward->AdContext = AdContext(network);
	reward->PlacementName = placementName;
	reward->RewardName = rewardName;
	{
		std::lock_guard guard(lock);
		// The caller's own reward is paid, not the network's units.
		if (currentReward) {
			// If the caller asked for 50 and the network reports 1, the record says 50; the
			// network's amount parameter is not even named.
			reward->Source = currentReward->Source;
			reward->RewardType = currentReward->RewardType;
			reward->RewardAmount = currentReward->RewardAmount;
		}
		// A second reward before the close replaces the first, so the close carries only the last.
		// The listeners of both events receive the same object.
		pendingReward = reward;
	}
	Log::Info(_LogTag,
	          Format::Fill(
	              "[{0}]激励视频广告奖励,Source:{1},RewardType:{2},RewardAmount:{3},PlacementName:{4},RewardName:{5}",
	              Name(network), reward->Source, reward->RewardType, reward->RewardAmount, reward->PlacementName,
	              reward->RewardName));
	Post([this, reward] { OnRewardedVideoAdRewarded.Invoke(reward); });
}

// Opened, rewarded, closed delivers the reward; opened, closed delivers null, which listeners must
// expect.
void AdEventSet::RewardedAdClosed(const IAd& network) {
	std::shared_ptr<RewardInfo> earned;
	{
		// Taken now, so a later ad's opening cannot lose it and a close without an opening cannot
		// pay the previous ad's reward again.
		std::lock_guard guard(lock);
		earned = std::move(pendingReward);
		pendingReward.reset();
	}
	Log::Info(_LogTag, Format::Fill("[{0}]关闭激励视频广告", Name(network)));
	Post([this, earned] { OnRewardAdClosed.Invoke(earned); });
}

void AdEventSet::AdsRemoved() {
	Post([this] { OnAdsRemoved.Invoke(); });
}

// Stores the pointer, not a copy, and it stays current until the next call. Null is accepted and
// makes later rewards pay 0.
void AdEventSet::SetCurrentReward(std::shared_ptr<RewardInfo> reward) {
	std::lock_guard guard(lock);
	currentReward = std::move(reward);
}

// The lock covers the pointer only; the record it points to is shared with the caller.
std::shared_ptr<RewardInfo> AdEventSet::CurrentReward() const {
	std::lock_guard guard(lock);
	return currentReward;
}

} // namespace Pelkan::Ads
