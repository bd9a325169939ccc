#pragma once

#include "core/framework/EventCategory.h"
#include "core/framework/EventEntity.h"
#include "core/framework/EventPriority.h"
#include "core/framework/ResultEntity.h"
#include "data/profile/AccountType.h"
#include "economy/ads/IAd.h"
#include "platform/base/DateTime.h"
#include "platform/base/Delegate.h"
#include "platform/render/Sprite.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

namespace Pelkan::IAP {
struct LocalPriceInfo;
struct PurchaseSuccessEntity;
} // namespace Pelkan::IAP

namespace Gridwell {

class ProductEntity;

// The hub of small operations many parts of the game share. No state of its own; main thread
// only, except GetIP, which its caller runs on a pool task.
class CommHelper {
public:
	// The reply of the geo-IP service, read by member name.
	struct TT1 {
		std::string ip;
		std::string countryCode;
		std::string countryName;
		std::string cityName;
	};

	// Clocks, read afresh on every use.
	static Engine::DateTime LocalToday();
	static Engine::DateTime Today();
	static Engine::DateTime Now();
	static Engine::DateTime LocalNow();

	// Purchases and ads. Sets the profile's flag once, has the ad layer drop its ads, saves and
	// raises "RemoveAds".
	static void RemoveAds();
	// Drops from the catalogue the products that cannot be bought again.
	static void RemoveUnpurchasableProduct();
	// The outcomes of a purchase (defined with the purchase service). A success is recorded and saved at
	// once, with its coins and tools as a grant still to collect; an order already granted grants nothing.
	static void DealWhenPurchaseSuccess(std::shared_ptr<ProductEntity> product,
	                                    const Pelkan::IAP::PurchaseSuccessEntity& purchase);
	static void DealPurchaseFailed(std::shared_ptr<ProductEntity> product, const Pelkan::ResultEntity& result,
	                               const std::string& callerType, const std::string& sourceId,
	                               std::function<void()> completion);
	// The store's price when it is in a mapped currency, else the catalogue price in US dollars.
	static std::shared_ptr<Pelkan::IAP::LocalPriceInfo> GetLocalPrice(const ProductEntity& product);
	static void AfterRestoreFinished(const Pelkan::ResultEntity& result);

	// Rewarded and banner ads. EnabledShowRewardAd tests the daily limit, the interval since the last
	// reward and whether an ad is loaded; WatchRewardAd tests only the last, and answers whether an ad
	// is being shown. Exactly one close handling is subscribed per ad: what a former ad that never
	// closed left behind is dropped first. Without a reward the ad pays CoinsWhenWatchRewardAd coins.
	using RewardHandler = Engine::Delegate<std::shared_ptr<Pelkan::Ads::RewardInfo>>;
	static bool EnabledShowRewardAd();
	static bool WatchRewardAd(const std::string& source, bool isRunCommonAction,
	                          std::shared_ptr<Pelkan::Ads::RewardInfo> reward = nullptr,
	                          RewardHandler closeHandler = {});
	// The two common close handlers: the first pays through the thank-you card, the second only counts.
	static void RewardByWatachVideo(std::shared_ptr<Pelkan::Ads::RewardInfo> reward);
	static void DealWhenWatchAdCompleted(std::shared_ptr<Pelkan::Ads::RewardInfo> reward);
	// Shows the banner where the player's level, the screen and every open popup allow it, else hides it.
	static void ShowBannerAd();

	// Sound. A null or empty id is ignored.
	static void PlayAudio(const std::string& clipId);
	// "Game", "Home" and "LevelCompletePage" have their own music; other pages keep what plays.
	static void ChangeBackgroundMusic(const std::string& pageId);
	// Does nothing when the clip already plays, so the track never restarts.
	static void ChangeBackgroundMusicById(const std::string& id);

	// Analytics. The event carries "FPS" and, once a social account is linked, "FacebookId";
	// DeviceId stays empty.
	static std::shared_ptr<Pelkan::EventEntity>
	CreateEventEntity(const std::string& module, Pelkan::EventCategory category, const std::string& subCategory,
	                  const std::string& thirdCategory, const std::string& remark, Pelkan::EventPriority priority);

	// Opens the mail client with the feedback mail; subject and body are percent-encoded.
	static void SendEmial(const std::string& title, const std::string& content);
	// Asks the player to rate the app; any failure of the rating plug-in falls back to the store
	// link and still runs the completion.
	static void OpenAppMarket(bool inApp, std::function<void()> completion);
	static bool IsHuaWeiChannel();
	// One geo-IP lookup: (success, address, country code). Blocking; for pool tasks. An empty
	// address (no service configured) fails without a request.
	static std::tuple<bool, std::string, std::string> GetIP(const std::string& address = GEO_IP_ADDRESS);
	// The geo-IP reply; throws when it is not a JSON object.
	static TT1 ReadGeoIpReply(const std::string& text);

	// Content downloads. CheckLevelData is false only while the backend is not ready; it fetches the
	// missing chapter files on a pool task. DwonLoadFiles fetches the files one after another from
	// the cloud folder (each under its file name) and runs completion once at the end, whatever the
	// outcome; a file is written only whole.
	static bool CheckLevelData(std::stop_source cancellation, std::function<void()> completion);
	// accept, when given, decides on the worker whether a downloaded text is kept (why not, in the reason).
	using AcceptDownload = std::function<bool(std::string_view text, std::string& reason)>;
	static void DwonLoadFiles(const std::string& folder, std::vector<std::string> paths, size_t index,
	                          std::stop_source cancellation, std::function<void()> completion,
	                          AcceptDownload accept = nullptr);

	// Rewards and the store. The icon of a reward key, or null (logged) for a key without one.
	static std::shared_ptr<const Engine::Sprite> GetRewardSprite(const std::string& rewardType);
	// Puts the store first in the popup queue and counts the visit; clicked tells a tap from an automatic
	// opening. The daily-puzzle popup, when on top, closes and comes back after the store.
	static void OpenStore(bool clicked, std::function<void(bool cancelled)> closed);

	// Calendar and keys.
	// The UTC date of the coming Sunday (today on a Sunday) plus n weeks.
	static Engine::DateTime GetSunDay(int n);
	static std::string Getkey(AccountType accountType, const std::string& id);
	static std::string ParseKey(AccountType accountType, const std::string& key);
	// "Jan" to "Dec" ("Sept" for 9); empty text outside 1 to 12.
	static std::string GetMonthShortName(int month);
	static std::string MyEscapeURL(const std::string& text);
	// Distinct integers in [minimum, maximum); at most as many as the range holds.
	static std::set<int> Random(int minimum, int maximum, int count);

	// The frame rate that analytics events carry: the meter's, 0 without one.
	static float CurrentFps();
	// The geo-IP service: one GET answered by a JSON object with "ip" and "countryCode".
	static constexpr const char* GEO_IP_ADDRESS = "https://geoip.quillmoor.net/json";
	static constexpr int GEO_IP_TIMEOUT_SECONDS = 10;

	static constexpr const char* _LogTag = "CommHelper";
};

} // namespace Gridwell
