#pragma once

#include "core/framework/SingletonComponent.h"
#include "economy/ads/IAd.h"
#include "platform/base/DateTime.h"
#include "platform/sdk/AdSdk.h"

#include <memory>
#include <string>
#include <vector>

namespace Pelkan::Ads {

// The one network behind the facade, over the ad SDK: a banner that fails over through its units
// and pools of interstitial and rewarded ads with at most one ad per unit, each replaced when it
// stays unloaded past the time-out. The SDK calls back on its own thread; every callback posts its
// work to the main thread, so the banner state and the pools are the main thread's alone.
class AdmobNetwork : public SingletonComponent<AdmobNetwork>, public IAd {
public:
	// One requested ad of the SDK, stamped with when it was asked for (local time).
	template <class T>
	struct AdContext {
		AdContext(std::shared_ptr<T> source, std::string unit)
		    : AdSource(std::move(source)), AdUnitId(std::move(unit)), CreateTime(Engine::DateTime::Now()) {}
		std::shared_ptr<T> AdSource;
		std::string AdUnitId;
		Engine::DateTime CreateTime;
	};
	using InterstitialContext = AdContext<Engine::AdSdk::InterstitialAd>;
	using RewardedContext = AdContext<Engine::AdSdk::RewardedAd>;

	AdPlatformType AdPlatform() const override { return AdPlatformType::Admob; }
	void Initial(const AdsConfig& config, Ads::AdEventSet& events, std::function<void()> onCompleted) override;
	bool EnableShowBannerAd() override { return _BannerAdLoadSuccess; }
	void LoadBannerAd() override;
	void ShowBannerAd() override;
	void HideBannerAd() override;
	bool EnableShowInterstitialAd() override;
	void LoadInterstitialAd() override;
	void ShowInterstitialAd() override;
	bool EnableShowRewardedAd() override;
	void LoadRewardedAd() override;
	void ShowRewardedAd() override;
	void RemoveAds() override;
	void Pause(bool) override {}
	std::string AdvertiserId() override { return {}; }
	bool BannerAdIsVisable() override { return _BannerAdIsVisable; }

	AdsConfig _AdsConfig;
	Ads::AdEventSet* _AdEventSet = nullptr;
	std::shared_ptr<Engine::AdSdk::BannerView> _BannerView;
	std::vector<InterstitialContext> _InterstitialAds;
	std::vector<RewardedContext> _RewardedAds;
	bool _BannerAdLoadSuccess = false;
	int _BannerAdIndex = 0;
	bool _BannerIsLoading = false;
	bool _BannerAdIsVisable = false;
	std::shared_ptr<Engine::AdSdk::InterstitialAd> _CurrentIntertistialAd;

	static constexpr const char* _LogTag = "AdmobNetwork";

private:
	using Interstitial = Engine::AdSdk::InterstitialAd;
	using Rewarded = Engine::AdSdk::RewardedAd;

	// Runs work on the main thread while this adapter lives; SDK callbacks go through it.
	static void OnMain(const Engine::Ref<AdmobNetwork>& target, std::function<void(AdmobNetwork&)> work);
	Engine::AdSdk::AdPosition Position() const;
	void OnBannerLoaded();
	void OnBannerFailed(const std::string& message);

	void AddInterstitial(const std::string& unit);
	void OnInterstitialFailed(const std::weak_ptr<Interstitial>& ad, const std::string& message);
	void OnInterstitialClosed();
	void DestroyInterstitial(const InterstitialContext& context);

	void AddRewarded(const std::string& unit);
	void OnRewardedFailed(const std::weak_ptr<Rewarded>& ad, const std::string& message);

	Engine::Ref<AdmobNetwork> self;
};

} // namespace Pelkan::Ads
