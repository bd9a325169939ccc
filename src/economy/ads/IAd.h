#pragma once

#include "platform/base/Event.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Pelkan::Ads {

// The ad layer as every layer sees it: its records, the event hub the networks report into and the
// lower layers listen on, the network interface and the facade's calls. The facade registers itself
// when it is made.

enum class AdPlatformType { Admob = 0, Facebook = 1, Unity = 2, IronSource = 3 };
std::string AdPlatformName(AdPlatformType type);

enum class BannerPosition { Customer = 0, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

struct AdsConfig {
	bool IsRemoveAds = false;
	bool IsShowBannerAd = false;
	Ads::BannerPosition BannerPosition = Ads::BannerPosition::Bottom;
	std::vector<std::string> BannerAdUnits;
	std::vector<std::string> IntertistialAdUnits;
	std::vector<std::string> RewardAdUnits;
	// Seconds a requested interstitial or rewarded ad may stay unloaded before its unit is asked anew.
	int TimeOut = 60;
};

class IAd;

struct AdContext {
	AdContext() = default;
	explicit AdContext(const IAd& network);
	AdPlatformType PlatformType = AdPlatformType::Admob;
};

struct RewardInfo {
	Ads::AdContext AdContext;
	std::string PlacementName;
	std::string RewardName;
	std::string Source;
	std::string RewardType;
	int RewardAmount = 0;
};

using AdEvent = Engine::Event<const AdContext&>;

// The events of every network. Raisers may be called on any thread; listeners always run on the main
// thread, in raising order, through the dispatcher. A rewarded close carries the reward earned since
// its own ad opened, taken when the close is raised, and none otherwise. Listener lists are changed on
// the main thread only.
class AdEventSet {
public:
	AdEvent OnBannerAdLoaded, OnBannerAdClicked, OnInterstitialAdLoaded, OnInterstitialAdOpened, OnInterstitialAdClosed,
	    OnInterstitialAdClicked, OnRewardAdLoaded, OnRewardAdOpened;
	// The reward may be absent.
	Engine::Event<std::shared_ptr<RewardInfo>> OnRewardAdClosed, OnRewardedVideoAdRewarded;
	Engine::Event<> OnAdsRemoved;

	// Raisers.
	void BannerAdLoaded(const IAd& network);
	void BannerAdClicked(const IAd& network);
	void InterstitialAdLoaded(const IAd& network);
	void InterstitialAdOpened(const IAd& network);
	void InterstitialAdClosed(const IAd& network);
	void InterstitialAdClicked(const IAd& network);
	void RewardedAdLoaded(const IAd& network);
	void RewardedAdOpened(const IAd& network);
	void RewardedAdClosed(const IAd& network);
	void RewardedAdRewarded(const IAd& network, const std::string& placementName, const std::string& rewardName,
	                        double amount);
	void AdsRemoved();

	// The reward the shown ad was asked for; the reward raiser copies what it pays from it.
	void SetCurrentReward(std::shared_ptr<RewardInfo> reward);
	std::shared_ptr<RewardInfo> CurrentReward() const;

	static constexpr const char* _LogTag = "AdEventSet";

private:
	void Deliver(AdEvent AdEventSet::*event, AdContext context);

	mutable std::mutex lock;
	std::shared_ptr<RewardInfo> pendingReward;
	std::shared_ptr<RewardInfo> currentReward;
};

// One ad network; main thread.
class IAd {
public:
	virtual ~IAd() = default;
	virtual AdPlatformType AdPlatform() const = 0;
	virtual void Initial(const AdsConfig& config, AdEventSet& events, std::function<void()> onCompleted) = 0;
	virtual bool EnableShowBannerAd() = 0;
	virtual void LoadBannerAd() = 0;
	virtual void ShowBannerAd() = 0;
	virtual void HideBannerAd() = 0;
	virtual bool EnableShowInterstitialAd() = 0;
	virtual void LoadInterstitialAd() = 0;
	virtual void ShowInterstitialAd() = 0;
	virtual bool EnableShowRewardedAd() = 0;
	virtual void LoadRewardedAd() = 0;
	virtual void ShowRewardedAd() = 0;
	virtual void RemoveAds() = 0;
	virtual void Pause(bool isPaused) = 0;
	virtual std::string AdvertiserId() = 0;
	virtual bool BannerAdIsVisable() = 0;
};

// The facade's calls as the lower layers make them; main thread.
class IMobileAds {
public:
	virtual ~IMobileAds() = default;
	virtual Ads::AdEventSet& Events() = 0;
	virtual bool EnableShowBannerAd() = 0;
	virtual void ShowBannerAd() = 0;
	virtual void HideBannerAd() = 0;
	virtual bool EnableShowInterstitialAd() = 0;
	virtual void ShowInterstitialAd() = 0;
	virtual bool EnableShowRewardAd() = 0;
	virtual void ShowRewardAd(std::shared_ptr<RewardInfo> reward) = 0;
	virtual void RemoveAds() = 0;
	virtual double GetBannerHeightInPixels() = 0;

	static IMobileAds* Current() { return current.load(); }
	static void SetCurrent(IMobileAds* ads) { current.store(ads); }

private:
	static inline std::atomic<IMobileAds*> current = nullptr;
};

} // namespace Pelkan::Ads
