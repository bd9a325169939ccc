/*
 * Puts one set of calls in front of a list of ad networks. Checks for initialisation, removed ads
 * and the banner switch come first, then the networks are asked in list order and the first one
 * ready shows the ad. The EnableShow calls are more than queries: when no network is ready they
 * start new loads, so asking again later can succeed.
 */
#include "economy/ads/MobileAdsHelper.h"

#include "core/framework/Log.h"
#include "data/hub/AndroidTool.h"
#include "data/settings/GameContext.h"

namespace Pelkan::Ads {

// The first facade made becomes the current one and later ones leave it in place. The destructor
// mirrors this: only the registered object clears the pointer.
MobileAdsHelper::MobileAdsHelper() {
	if (!IMobileAds::Current())
		IMobileAds::SetCurrent(this);
}

MobileAdsHelper::~MobileAdsHelper() {
	if (IMobileAds::Current() == this)
		IMobileAds::SetCurrent(nullptr);
}

// Works once; later calls are ignored, even with other networks. The pointers are borrowed and
// must outlive this object, and null ones are skipped.
void MobileAdsHelper::Initial(std::vector<IAd*> adNetworks, const AdsConfig& adsConfig) {
	if (isInitialize)
		return;
	Log::Info(_LogTag, "正在初始化广告 ...");
	for (IAd* network : adNetworks)
		if (network)
			networks.push_back(network);
	config = adsConfig;
	isInitialize = true;
	for (IAd* network : networks)
		network->Initial(config, AdEventSet, [this, network] { LoadAds(*network); });
	// Fires when the networks have been told to initialise, which can be before their SDKs have
	// finished. Loading waits for each network's own completion callback.
	OnInitialized.Invoke();
}

// An empty network list counts as not initialised.
bool MobileAdsHelper::CheckInitial() const {
	if (isInitialize && !networks.empty())
		return true;
	Log::Info(_LogTag, "广告模块未初始化");
	return false;
}

void MobileAdsHelper::LoadAds(IAd& network) {
	if (!config.IsRemoveAds) {
		if (config.IsShowBannerAd) {
			LoadBannerAd(network);
			// Hidden right after the request, so the banner does not appear by itself before
			// ShowBannerAd.
			network.HideBannerAd();
		} else {
			Log::Info(_LogTag, "参数控制不加载横幅广告");
		}
	}
	LoadInterstitialAd(network);
	// Outside the IsRemoveAds check: rewarded ads remain available after ads are removed.
	network.LoadRewardedAd();
}

void MobileAdsHelper::LoadBannerAd(IAd& network) {
	if (config.IsRemoveAds)
		Log::DebugLog(_LogTag, "去广告后不加载横幅广告");
	else if (!config.IsShowBannerAd)
		Log::DebugLog(_LogTag, "参数控制不加载横幅广告");
	else
		network.LoadBannerAd();
}

void MobileAdsHelper::LoadInterstitialAd(IAd& network) {
	if (config.IsRemoveAds)
		Log::DebugLog(_LogTag, "去广告后不加载插屏广告");
	else
		network.LoadInterstitialAd();
}

bool MobileAdsHelper::EnableShowBannerAd() {
	if (!CheckInitial())
		return false;
	if (config.IsRemoveAds) {
		Log::Info(_LogTag, "去广告后不展示横幅广告");
		return false;
	}
	if (!config.IsShowBannerAd) {
		Log::Info(_LogTag, "参数控制不展示横幅广告");
		return false;
	}
	for (IAd* network : networks)
		if (network->EnableShowBannerAd())
			return true;
	Log::Info(_LogTag, "没有可展示的横幅广告");
	// Asks for a load but still answers false, since the result arrives later. A network already
	// loading its banner may ignore the request, as AdmobNetwork does.
	for (IAd* network : networks)
		if (!network->EnableShowBannerAd())
			LoadBannerAd(*network);
	return false;
}

void MobileAdsHelper::ShowBannerAd() {
	if (!EnableShowBannerAd())
		return;
	bool visible = false;
	// Hides the networks that are not showing and notes whether one is. If so, it stays as it is;
	// otherwise the first ready network shows its banner, so a repeated call adds no second one.
	for (IAd* network : networks) {
		if (network->BannerAdIsVisable())
			visible = true;
		else
			network->HideBannerAd();
	}
	if (visible)
		return;
	for (IAd* network : networks) {
		if (network->EnableShowBannerAd()) {
			network->ShowBannerAd();
			return;
		}
	}
}

void MobileAdsHelper::HideBannerAd() {
	if (!CheckInitial())
		return;
	Log::DebugLog(_LogTag, "隐藏横幅广告");
	for (IAd* network : networks)
		network->HideBannerAd();
}

bool MobileAdsHelper::EnableShowInterstitialAd() {
	if (!CheckInitial())
		return false;
	if (config.IsRemoveAds) {
		Log::DebugLog(_LogTag, "去广告后不展示插屏广告");
		return false;
	}
	for (IAd* network : networks)
		if (network->EnableShowInterstitialAd())
			return true;
	Log::Info(_LogTag, "没有可展示的插屏广告");
	for (IAd* network : networks)
		if (!network->EnableShowInterstitialAd())
			LoadInterstitialAd(*network);
	return false;
}

void MobileAdsHelper::ShowInterstitialAd() {
	if (!EnableShowInterstitialAd())
		return;
	for (IAd* network : networks) {
		if (network->EnableShowInterstitialAd()) {
			network->ShowInterstitialAd();
			return;
		}
	}
}

bool MobileAdsHelper::EnableShowRewardAd() {
	if (!CheckInitial())
		return false;
	for (IAd* network : networks)
		if (network->EnableShowRewardedAd())
			return true;
	Log::Info(_LogTag, "没有可展示的激励视频广告");
	for (IAd* network : networks)
		if (!network->EnableShowRewardedAd())
			network->LoadRewardedAd();
	return false;
}

void MobileAdsHelper::ShowRewardAd(std::shared_ptr<RewardInfo> reward) {
	if (!EnableShowRewardAd())
		return;
	// Set before the ad is shown, because the hub copies the amount from it when the reward is
	// earned. If no ad is ready, the method has already returned and the previous current reward
	// stays.
	AdEventSet.SetCurrentReward(std::move(reward));
	for (IAd* network : networks) {
		if (network->EnableShowRewardedAd()) {
			network->ShowRewardedAd();
			return;
		}
	}
}

void MobileAdsHelper::RemoveAds() {
	if (!CheckInitial())
		return;
	Log::Info(_LogTag, "去广告");
	// Set first, so later banner and interstitial calls on this facade are refused. The change
	// lives in this object's configuration only.
	config.IsRemoveAds = true;
	for (IAd* network : networks)
		network->RemoveAds();
	AdEventSet.AdsRemoved();
}

double MobileAdsHelper::GetBannerHeightInPixels() {
	if (bannerHeight > 0)
		return bannerHeight;
	const Pelkan::Model::GameContext& screen = Pelkan::Model::GameContext::Instance();
	// An estimate from the screen, not a measurement of the banner. On a higher screen a height of
	// 800 gives 180, while exactly 720 gives 100. The result is kept, so later screen changes have
	// no effect.
	bannerHeight = screen.IsHigherScreen() && screen.ScreentHeightByDP() > 720 ? 180 : 100;
	return bannerHeight;
}

void MobileAdsHelper::Pasuse(bool isPaused) {
	if (!isInitialize)
		return;
	for (IAd* network : networks)
		network->Pause(isPaused);
}

// Needs no initialisation: with no networks, or only ones that return an empty id as AdmobNetwork
// does, the platform's id is used.
std::string MobileAdsHelper::AdvertiserId() {
	for (IAd* network : networks) {
		std::string id = network->AdvertiserId();
		if (!id.empty())
			return id;
	}
	return Pelkan::AndroidTool::GetAdvertisingID();
}

} // namespace Pelkan::Ads
