#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "core/framework/SingletonComponent.h"
#include "platform/base/Event.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Pelkan::Ads {

enum class AdPlatformType { Admob = 0 };
std::string AdPlatformName(AdPlatformType type);

struct AdsConfig {
	bool IsRemoveAds = false;
	bool IsShowBannerAd = false;
	int BannerPosition = 0;
	std::vector<std::string> BannerAdUnits;
	std::vector<std::string> IntertistialAdUnits;
	std::vector<std::string> RewardAdUnits;
	int TimeOut = 30;
};

struct AdContext {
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

// The events every ad network reports into; listeners run on the main thread.
struct AdEventSet {
	Engine::Event<const AdContext&> OnBannerAdLoaded, OnBannerAdClicked, OnInterstitialAdLoaded, OnInterstitialAdOpened,
	    OnInterstitialAdClosed, OnInterstitialAdClicked, OnRewardAdLoaded, OnRewardAdOpened;
	// The reward info may be absent.
	Engine::Event<std::shared_ptr<RewardInfo>> OnRewardAdClosed, OnRewardedVideoAdRewarded;
	Engine::Event<> OnAdsRemoved;
};

// One ad network adapter.
class IAdNetwork {
public:
	virtual ~IAdNetwork() = default;
	virtual void Initial(const AdsConfig& config, AdEventSet& events) = 0;
	virtual void Pause(bool paused) = 0;
	virtual void HideBanner() = 0;
	virtual std::string AdvertiserId() const = 0;
};

// The desktop ad network: it knows its units and shows no adverts, so nothing is loaded or reported.
class AdmobNetwork : public SingletonComponent<AdmobNetwork>, public IAdNetwork {
public:
	void Initial(const AdsConfig& config, AdEventSet& events) override;
	void Pause(bool paused) override { isPaused = paused; }
	void HideBanner() override { bannerShown = false; }
	std::string AdvertiserId() const override { return {}; }

	AdsConfig Config;
	bool isPaused = false;
	bool bannerShown = false;
};

// The ad layer: the registered networks, their shared events and the advertiser id. Main thread only.
class MobileAdsHelper : public SingleInstanceBase<MobileAdsHelper> {
public:
	// Does nothing once initialised; else starts every network and then runs OnInitialized.
	void Initial(std::vector<IAdNetwork*> networks, const AdsConfig& config);
	bool IsInitialized() const { return isInitialized; }
	// The first non-empty id of a network, else the platform's advertising id; may be empty.
	std::string AdvertiserId() const;
	void Pasuse(bool paused);
	void HideBannerAd();
	// The measured banner height, or while none is measured 180 on screens above 720 dp and 100 otherwise.
	float GetBannerHeightInPixels() const;
	std::optional<float> MeasuredBannerHeight;

	Engine::Event<> OnInitialized;
	Ads::AdEventSet AdEventSet;

	static constexpr const char* _LogTag = "MobileAdsHelper";

private:
	bool isInitialized = false;
	std::vector<IAdNetwork*> networks;
	AdsConfig config;
};

} // namespace Pelkan::Ads
