#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "economy/ads/IAd.h"

#include <memory>
#include <string>
#include <vector>

namespace Pelkan::Ads {

// The ad facade: banner, interstitial and rewarded ads over any number of networks, removing ads,
// pausing and the advertising id. Made on first use; the first one made is the one the lower layers
// reach. Main thread, except the hub's raisers.
class MobileAdsHelper : public SingleInstanceBase<MobileAdsHelper>, public IMobileAds {
public:
	MobileAdsHelper();
	~MobileAdsHelper() override;

	// Lifecycle. Runs once: starts every network (each loads its ads when its SDK is ready), then
	// runs OnInitialized at once.
	void Initial(std::vector<IAd*> networks, const AdsConfig& config);
	bool IsInitialize() const { return isInitialize; }
	const AdsConfig& Config() const { return config; }

	// Ads.
	bool EnableShowBannerAd() override;
	void ShowBannerAd() override;
	void HideBannerAd() override;
	bool EnableShowInterstitialAd() override;
	void ShowInterstitialAd() override;
	bool EnableShowRewardAd() override;
	void ShowRewardAd(std::shared_ptr<RewardInfo> reward) override;
	// Drops banners and interstitials for the rest of the run; rewarded ads stay.
	void RemoveAds() override;
	// The height the layout keeps for the banner, fixed for the run once asked.
	double GetBannerHeightInPixels() override;
	void Pasuse(bool isPaused);
	std::string AdvertiserId();

	Ads::AdEventSet& Events() override { return AdEventSet; }
	std::shared_ptr<RewardInfo> CurrentReward() const { return AdEventSet.CurrentReward(); }

	Ads::AdEventSet AdEventSet;
	Engine::Event<> OnInitialized;

	static constexpr const char* _LogTag = "MobileAdsHelper";

private:
	bool CheckInitial() const;
	void LoadAds(IAd& network);
	void LoadBannerAd(IAd& network);
	void LoadInterstitialAd(IAd& network);

	bool isInitialize = false;
	AdsConfig config;
	std::vector<IAd*> networks;
	double bannerHeight = 0;
};

} // namespace Pelkan::Ads
