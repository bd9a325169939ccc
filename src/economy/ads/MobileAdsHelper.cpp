#include "economy/ads/MobileAdsHelper.h"

#include "core/framework/Log.h"
#include "data/hub/AndroidTool.h"
#include "data/settings/GameContext.h"

namespace Pelkan::Ads {

std::string AdPlatformName(AdPlatformType type) {
	switch (type) {
	case AdPlatformType::Admob:
		return "Admob";
	}
	return std::to_string(static_cast<int>(type));
}

void AdmobNetwork::Initial(const AdsConfig& config, AdEventSet&) {
	Config = config;
}

void MobileAdsHelper::Initial(std::vector<IAdNetwork*> adNetworks, const AdsConfig& adsConfig) {
	if (isInitialized)
		return;
	networks = std::move(adNetworks);
	config = adsConfig;
	isInitialized = true;
	for (IAdNetwork* network : networks)
		if (network)
			network->Initial(config, AdEventSet);
	Log::Info(_LogTag, "广告初始化完成");
	OnInitialized.Invoke();
}

std::string MobileAdsHelper::AdvertiserId() const {
	for (IAdNetwork* network : networks) {
		if (!network)
			continue;
		std::string id = network->AdvertiserId();
		if (!id.empty())
			return id;
	}
	return AndroidTool::GetAdvertisingID();
}

void MobileAdsHelper::Pasuse(bool paused) {
	if (!isInitialized)
		return;
	for (IAdNetwork* network : networks)
		if (network)
			network->Pause(paused);
}

void MobileAdsHelper::HideBannerAd() {
	if (!isInitialized)
		return;
	for (IAdNetwork* network : networks)
		if (network)
			network->HideBanner();
}

float MobileAdsHelper::GetBannerHeightInPixels() const {
	if (MeasuredBannerHeight && *MeasuredBannerHeight > 0)
		return *MeasuredBannerHeight;
	return Model::GameContext::Instance().ScreentHeightByDP() > 720 ? 180.0f : 100.0f;
}

} // namespace Pelkan::Ads
