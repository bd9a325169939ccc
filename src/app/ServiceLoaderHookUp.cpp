/*
 * Connects the ad, store and cloud services to the player profile, the settings and the event log,
 * mostly through callbacks. Ads come up in two stages: InitialAds starts the layer, and its
 * initialised event installs the remaining ad handlers. Live purchases and retrieved orders that
 * still need a grant meet in OnProductPurchased, which finds the product and passes it on for
 * granting. InitialGoogleAPI reads two certificates with a frame's wait after each. Settings and
 * profile must be loaded before these steps, because they copy values from both.
 */
#include "app/GameController.h"
#include "app/ServiceLoader.h"
#include "app/UIController.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "economy/ads/AdmobNetwork.h"
#include "economy/ads/MobileAdsHelper.h"
#include "economy/store/IAPManager.h"
#include "economy/store/PiggyBankManager.h"
#include "economy/store/ProductEntity.h"
#include "economy/store/StoreHooks.h"
#include "online/cloud/FireBaseManager.h"
#include "online/cloud/GoogleCloudApi.h"
#include "online/cloud/SystemMessageManager.h"
#include "platform/base/Format.h"
#include "platform/device/AtomicFile.h"
#include "play/words/SecretWordsManager.h"

#include <filesystem>
#include <set>

namespace Gridwell {

namespace Format = Engine::Format;
using Pelkan::EventCategory;
using Pelkan::Log;
using Pelkan::Ads::AdContext;
using Pelkan::Ads::MobileAdsHelper;
using Pelkan::Ads::RewardInfo;
using Pelkan::IAP::IAPManager;

namespace {

// Covers events that need no extra parameters. A caller that must attach one builds the entity
// itself, as the rewarded-ad handler does with its platform.
void LogEvent(EventCategory category, const std::string& subCategory, const std::string& thirdCategory,
              const std::string& remark) {
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
	    ServiceLoader::LogTag, category, subCategory, thirdCategory, remark, Pelkan::EventPriority::Normal));
}

std::vector<std::string> Units(const std::string& setting) {
	return Format::Split(setting, ',');
}

// The argument types must be spelled out at the call, while the lambda's type is deduced.
// Handler<> makes a delegate without arguments; Handler<const AdContext&> makes one that takes a
// context.
template <class... A, class F>
Engine::Delegate<A...> Handler(F run) {
	return Engine::Delegate<A...>(std::function<void(A...)>(std::move(run)));
}

std::string PlatformText(const AdContext& context) {
	return Pelkan::Ads::AdPlatformName(context.PlatformType);
}

// What a purchase of the SKU grants: the product it started with in this run (an offer, the piggy
// bank's content), else the piggy bank's current product, else the SKU's first catalogue product.
std::shared_ptr<ProductEntity> ProductFor(const std::string& sku) {
	if (auto product = IAPManager::Instance().TakeProductInFlight(sku))
		return product;
	// The SKU alone does not say what the bank holds, so its current product goes ahead of the
	// catalogue entry. Without a current product the search falls through to the catalogue.
	if (sku == ResPath::PiggyBankProductId)
		if (auto product = PiggyBankManager::Instance().GetProduct())
			return product;
	for (const auto& product : ConfigHelper::Instance().ProductList)
		if (product && product->ProductId == sku)
			return product;
	// Null tells OnProductPurchased that nothing can be granted.
	return nullptr;
}

// An owned SKU the profile does not know: ads go when the SKU removes them, and it joins the purchased set.
bool RestoreOwned(const std::string& sku) {
	UserInfo& user = UserInfo::Instance();
	// A SKU already in the set changes nothing and returns false, so retrieving the same order
	// again causes no further save or refresh.
	if (user.PurchasedGoods().contains(sku))
		return false;
	bool removesAds = false;
	for (const auto& product : ConfigHelper::Instance().ProductList)
		if (product && product->ProductId == sku && product->RemoveAds)
			removesAds = !user.RemoveAds();
	// Either source is enough: the catalogue entry or the store's price entry. A SKU missing from
	// the catalogue can still turn ads off through the second.
	if (const Pelkan::IAP::LocalPriceInfo* entry = IAPManager::Instance().GetProductLocalPrice(sku))
		removesAds = removesAds || entry->RemoveAds;
	if (removesAds)
		CommHelper::RemoveAds();
	// The set is changed in memory only. The true returned below makes OnPurchasedRetrieved save
	// the profile once, after its loop.
	user.PurchasedGoods().insert(sku);
	Log::Info(ServiceLoader::LogTag, "恢复已拥有的商品[" + sku + "]");
	return true;
}

} // namespace

void ServiceLoader::InitialAds() {
	auto& ads = MobileAdsHelper::Instance();
	// Registered before Initial runs, so an initialised event raised during that call is not
	// missed. The driver is looked up when the event arrives rather than captured, and if it is
	// gone no handlers are installed.
	ads.OnInitialized.Add(Handler<>([] {
		if (ServiceLoader* loader = ServiceLoader::Instance())
			loader->InstallAdHooks();
	}));
	Pelkan::Ads::AdsConfig config;
	config.IsRemoveAds = UserInfo::Instance().RemoveAds();
	const ConfigHelper& settings = ConfigHelper::Instance();
	// Units are added in the order banner, interstitial, rewarded. If a step throws, the units
	// added so far stay in the configuration and Initial still runs with them.
	try {
		config.IsShowBannerAd = settings.IsEnableBannerAd;
		for (const auto& unit : Units(settings.AdmobBannerUnitIds))
			config.BannerAdUnits.push_back(unit);
		for (const auto& unit : Units(settings.AdmobIntertistialUnitIds))
			config.IntertistialAdUnits.push_back(unit);
		for (const auto& unit : Units(settings.AdmobRewardedUnitIds))
			config.RewardAdUnits.push_back(unit);
	} catch (...) {
		auto parameters = std::make_shared<Pelkan::EventParameters>();
		parameters->Set("Banner", settings.AdmobBannerUnitIds);
		parameters->Set("Intertistial", settings.AdmobIntertistialUnitIds);
		parameters->Set("Rewarded", settings.AdmobRewardedUnitIds);
		Pelkan::EventLog::Instance().ReportException(LogTag, "解析Admob广告单元", std::current_exception(), parameters);
	}
	// Without an AdmobNetwork instance the list stays empty, and the ad layer is initialised all
	// the same.
	std::vector<Pelkan::Ads::IAd*> networks;
	if (auto* network = Pelkan::Ads::AdmobNetwork::Instance())
		networks.push_back(network);
	ads.Initial(networks, config);
}

// The handlers capture nothing and reach the profile and the log through their singletons when
// they run, so they do not depend on the driver staying alive.
void ServiceLoader::InstallAdHooks() {
	auto& events = MobileAdsHelper::Instance().AdEventSet;
	// Passes on the same event that ParseAppConfig sends when the banner switch changes, so one
	// listener can serve both cases.
	events.OnAdsRemoved.Add(Handler<>([] { Pelkan::EventManager::Instance().SendEvent("AdjustForAd"); }));
	events.OnBannerAdLoaded.Add(Handler<const AdContext&>([](const AdContext&) { CommHelper::ShowBannerAd(); }));
	events.OnBannerAdClicked.Add(Handler<const AdContext&>([](const AdContext& context) {
		LogEvent(EventCategory::ClickAd, "BannerAd", PlatformText(context), "点击横幅广告");
	}));
	events.OnInterstitialAdOpened.Add(Handler<const AdContext&>([](const AdContext& context) {
		LogEvent(EventCategory::ShowAdBegin, "InterstitialAd", PlatformText(context), "展示插屏广告");
	}));
	events.OnInterstitialAdClosed.Add(Handler<const AdContext&>([](const AdContext& context) {
		LogEvent(EventCategory::ShowAdEnd, "InterstitialAd", PlatformText(context), "关闭插屏广告");
		// Called on close rather than on open, so the time spent inside the ad is over by then.
		// The rewarded ad's close handler makes the same call.
		UserInfo::Instance().ResetShowIntertistialTime();
	}));
	events.OnInterstitialAdClicked.Add(Handler<const AdContext&>([](const AdContext& context) {
		LogEvent(EventCategory::ClickAd, "InterstitialAd", PlatformText(context), "点击插屏广告");
	}));
	events.OnRewardAdOpened.Add(Handler<const AdContext&>([](const AdContext& context) {
		LogEvent(EventCategory::ShowAdBegin, "RewardAd", PlatformText(context), "展示激励视频广告");
	}));
	events.OnRewardAdClosed.Add(Handler<std::shared_ptr<RewardInfo>>([](std::shared_ptr<RewardInfo> info) {
		// The reward information may be null when the ad closes; the event is then logged with an
		// empty platform.
		LogEvent(EventCategory::ShowAdEnd, "RewardAd", info ? PlatformText(info->AdContext) : "", "关闭激励视频广告");
		UserInfo::Instance().ResetShowIntertistialTime();
	}));
	events.OnRewardedVideoAdRewarded.Add(Handler<std::shared_ptr<RewardInfo>>([](std::shared_ptr<RewardInfo> info) {
		// Recorded ahead of the check below, so a reward that arrives without details still
		// updates the time. The rest of this handler only logs the reward and changes no coins.
		UserInfo::Instance().SetLastShowRewardAdTime(CommHelper::LocalNow());
		if (!info || info->RewardType.empty())
			return;
		auto entity = CommHelper::CreateEventEntity(LogTag, EventCategory::RewardByWatchAd, info->Source,
		                                            Format::Fill("奖励{0}个{1}", info->RewardAmount, info->RewardType),
		                                            "激励视频奖励", Pelkan::EventPriority::Normal);
		entity->AddParameter("AdPlatform", PlatformText(info->AdContext));
		Pelkan::EventLog::Instance().Info(entity);
	}));
}

void ServiceLoader::InitialIAP() {
	auto& iap = IAPManager::Instance();
	// The handlers go in before Initial, so orders or failures reported during that call already
	// have a receiver.
	iap.IAPEvent.OnPurchasedRetrieved.Add(Handler<const std::vector<Pelkan::IAP::OrderEntity>&>(
	    [](const std::vector<Pelkan::IAP::OrderEntity>& orders) { OnPurchasedRetrieved(orders); }));
	iap.IAPEvent.OnInitializedFailed.Add(
	    Handler<const std::string&, const std::string&>([](const std::string& message, const std::string& reason) {
		    LogEvent(EventCategory::IAPInitialFailed, reason, "", message);
	    }));
	// The one grant of every success, whichever screen started it and whether or not it is still shown.
	iap.IAPEvent.OnProductPurchased.Add(Handler<const Pelkan::IAP::PurchaseSuccessEntity&>(
	    [](const Pelkan::IAP::PurchaseSuccessEntity& result) { OnProductPurchased(result); }));
	// Once the store reports itself initialised, ApplyProductList leaves a non-empty list alone,
	// so the catalogue must be ready at this point.
	iap.Initial(ConfigHelper::Instance().ProductList);
	PurchaseRewards::OpenPending();
}

// Sorts the orders the store reports: unpaid ones are skipped, granted ones confirmed,
// acknowledged ones restored, and the rest granted now. With one pending, one granted and one new
// order, only the last reaches OnProductPurchased, and the product list is refreshed and the
// profile saved once.
void ServiceLoader::OnPurchasedRetrieved(const std::vector<Pelkan::IAP::OrderEntity>& orders) {
	IAPManager& iap = IAPManager::Instance();
	bool anyNew = false;
	for (const auto& order : orders) {
		// A cancelled or still pending order is not a purchase: it grants nothing.
		if (order.purchaseState != Pelkan::IAP::OrderEntity::PURCHASED) {
			Log::Info(LogTag, Format::Fill("订单[{0}]未完成支付,状态:{1}", order.orderId, order.purchaseState));
			continue;
		}
		// Checked before anything is granted, so an order granted earlier but still reported by
		// the store is confirmed again instead of paying out twice.
		if (iap.IsGranted(order.orderId)) {
			iap.ConfirmOrder(order.orderId);
			continue;
		}
		// Confirmed by an earlier install: an owned item whose grant was saved there. Only its ownership
		// comes back (ads off for a remove-ads product); its coins and its price are not counted again.
		if (order.acknowledged) {
			// The call must stay on the left of ||. With anyNew first, short-circuiting would skip
			// every restore after the first new order.
			anyNew = RestoreOwned(order.productId) || anyNew;
			continue;
		}
		Log::Info(LogTag, "订单[" + order.orderId + "](" + order.productId + ")尚未发放,现在发放");
		OnProductPurchased(Pelkan::IAP::PurchaseSuccessEntity{order.orderId, order.productId, "", ""});
		anyNew = true;
	}
	if (!anyNew)
		return;
	Log::Info(LogTag, "存在本地未存储的待消耗订单,刷新商品列表");
	// Products are pruned first, then the profile is saved, and the event comes last, so its
	// listeners see the finished state.
	CommHelper::RemoveUnpurchasableProduct();
	Pelkan::SaveManager::Instance().Save();
	Pelkan::EventManager::Instance().SendEvent("ProductInfoChanged");
}

void ServiceLoader::OnProductPurchased(const Pelkan::IAP::PurchaseSuccessEntity& result) {
	std::shared_ptr<ProductEntity> product = ProductFor(result.ProductId);
	// No product means no grant, and ConfirmOrder is not called on this path either.
	if (!product) {
		Log::Error(LogTag, "找不到商品[" + result.ProductId + "]");
		return;
	}
	CommHelper::DealWhenPurchaseSuccess(product, result);
}

Engine::Routine ServiceLoader::InitialGoogleAPI() {
	const std::filesystem::path folder = ResPath::StreamingAssetsPath();
	Log::Info(LogTag, "Begin read fbi cert ...");
	const std::filesystem::path fbiPath = folder / "fbi.p12";
	Log::Info(LogTag, "fbi cert file:" + fbiPath.string());
	// The package's files are local on the desktop; one frame stands for the request's wait.
	std::optional<std::string> fbi = Engine::ReadFile(fbiPath);
	co_await Engine::Wait::NextFrame();
	Log::Info(LogTag, Format::Fill("Read fbi cert bytes:{0}", fbi ? std::to_string(fbi->size()) : ""));
	if (!fbi || fbi->empty())
		LogEvent(EventCategory::Exception, "读取证书", "Firebase API", "读取证书fbi失败");
	// Stays without a value when the file is missing or empty. Firebase is still initialised in
	// that case, unlike the Google Cloud step below, which is skipped without its certificate.
	std::optional<Engine::Bytes> fbiBytes;
	if (fbi && !fbi->empty())
		fbiBytes = Engine::Bytes(fbi->begin(), fbi->end());
	// The user id is read here, after the wait, so it has to be settled before this routine gets
	// this far.
	FireBaseManager::Instance().Initial(FireBaseManager::ConfigFromSettings(fbiBytes, UserInfo::Instance().UserId()));

	Log::Info(LogTag, "Begin read gci cert ...");
	const std::filesystem::path gciPath = folder / "gci.p12";
	Log::Info(LogTag, "gci cert file :" + gciPath.string());
	std::optional<std::string> gci = Engine::ReadFile(gciPath);
	co_await Engine::Wait::NextFrame();
	Log::Info(LogTag, Format::Fill("Read gci cert bytes:{0}", gci ? std::to_string(gci->size()) : ""));
	if (gci && !gci->empty()) {
		const ConfigHelper& settings = ConfigHelper::Instance();
		Pelkan::Tools::GoogleCloudApiConfig config;
		config.ServiceAccount = settings.GoogleServiceAccount;
		config.CerFileBytes = Engine::Bytes(gci->begin(), gci->end());
		config.Scope = settings.GoogleBigQueryUrl;
		config.ApiKey = settings.GoogleApiKey;
		// The token address and certificate password have no row in the settings table, so neither
		// the saved file nor a remote map can change them.
		config.TokenUrl = settings.OAuthTokenUrl;
		config.CertificatePassword = settings.CertificatePassword;
		Pelkan::Tools::GoogleCloudApi::Instance().Initial(config);
	} else {
		LogEvent(EventCategory::Exception, "读取证书", "Goolge Cloud API", "读取证书gci失败");
	}
}

// The two feature switches are read once, here. A remote map that turns one on later does not
// start its manager through this method.
void ServiceLoader::AfterInitial() {
	InitialIAP();
	const ConfigHelper& settings = ConfigHelper::Instance();
	if (settings.EnableSystemMessage)
		SystemMessageManager::Instance().Initial();
	else
		Log::Info(LogTag, "系统消息功能已关闭");
	if (settings.EnableSecretWord)
		SecretWordsManager::Instance().Initial();
	else
		Log::Info(LogTag, "秘密单词功能已关闭");
	StartCacheHub();
	LogOpenApp();
}

} // namespace Gridwell
