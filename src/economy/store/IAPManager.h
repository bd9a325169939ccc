#pragma once

#include "core/framework/ResultEntity.h"
#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"
#include "platform/base/Decimal.h"
#include "platform/base/Event.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Gridwell {
class ProductEntity;
}

namespace Pelkan::IAP {

// One entry of the store's price list.
struct PriceEntity {
	std::string productId;
	Engine::Decimal price_amount_micros;
	std::string price;
	std::string price_currency_code;
};

// An order the store still holds. purchaseState follows the store: 0 purchased, 1 cancelled, 2 pending.
struct OrderEntity {
	static constexpr int PURCHASED = 0;

	std::string orderId;
	std::string packageName;
	std::string productId;
	std::string purchaseTime;
	int purchaseState = PURCHASED;
	std::string purchaseToken;
	// The game confirmed the order once its grant was saved: an owned item, granted before.
	bool acknowledged = false;
};

struct PurchaseSuccessEntity {
	std::string OrderId;
	std::string ProductId;
	std::string Receipt;
	// Empty when the purchase did not start from a screen of this run.
	std::string Source;
};

// The price of one SKU as the game shows it.
struct LocalPriceInfo {
	std::string ProductId;
	Engine::Decimal LocalPrice;
	std::string LocalPriceString;
	std::string CurrencyCode;
	std::optional<std::string> CurrencySymbol;
	bool RemoveAds = false;

	std::string ToString() const;
	nlohmann::ordered_json ToJson() const;
	static LocalPriceInfo FromJson(const nlohmann::ordered_json& json);
};

// What the store reports; listeners run on the main thread, in attachment order.
struct IAPEvent {
	Engine::Event<> OnInitializedSuccessfully;
	Engine::Event<const std::string&, const std::string&> OnInitializedFailed;
	Engine::Event<const PurchaseSuccessEntity&> OnProductPurchased;
	Engine::Event<const ResultEntity&> OnProductPurchasedFailed;
	Engine::Event<> OnInitialPriceCompleted;
	Engine::Event<const std::vector<OrderEntity>&> OnPurchasedRetrieved;
	Engine::Event<const ResultEntity&> OnRestoreFinished;
};

// The store bridge.
class IIAP {
public:
	using PriceTriple = std::tuple<Engine::Decimal, std::string, std::string>;

	virtual ~IIAP() = default;
	virtual void Initial(const std::vector<std::shared_ptr<Gridwell::ProductEntity>>& products) = 0;
	virtual bool IsInitialized() const = 0;
	// Any thread.
	virtual std::optional<PriceTriple> GetProductInformation(const std::string& productId) const = 0;
	virtual void BuyProduct(const std::string& source, const std::string& productId) = 0;
	virtual void ResotrePurchase() = 0;
	// The grant of the order is saved: the store may consume it.
	virtual void ConfirmOrder(const std::string& orderId) = 0;
};

// A bought product whose coins and tools wait for the player to collect them. It enters the save
// together with the purchase and leaves in the save that credits it.
struct PendingGrant {
	std::string OrderId;
	std::string ProductId;
	std::string Id;
	std::vector<std::pair<std::string, int>> Rewards;
	bool RemoveAds = false;
	std::string Source;
};

// The purchase service: the local price table with its cache "pd", the store bridge, and the
// outcomes of the store, carried to the main thread. Its saved record "IAPManager" keeps the orders
// already granted and the grants still to collect. Main thread, except the raisers.
class IAPManager : public SingleInstanceBase<IAPManager>, public ISaveable {
public:
	IAPManager();
	~IAPManager();

	static inline const std::string DefaultErrorMsg = "Please login to app store first and purchase again";
	static constexpr const char* _LogTag = "IAPManager";
	static constexpr const char* PRICE_CACHE_FILE = "pd";

	void Initial(const std::vector<std::shared_ptr<Gridwell::ProductEntity>>& products);
	bool IsInitialized() const;
	// product: what the purchase grants when it succeeds (an offer or the piggy bank's content); none
	// grants the SKU's catalogue product.
	void BuyProduct(const std::string& sourceId, const std::string& productId,
	                std::shared_ptr<Gridwell::ProductEntity> product = nullptr);
	// The product a purchase of this SKU started with in this run, taken once.
	std::shared_ptr<Gridwell::ProductEntity> TakeProductInFlight(const std::string& productId);
	const LocalPriceInfo* GetProductLocalPrice(const std::string& productId);
	void RestorePurchases(std::function<void(const ResultEntity&)> callback);
	void ConfirmOrder(const std::string& orderId);

	// Raisers, any thread: the outcome reaches the handlers on a later frame of the main thread.
	void InitialSuccess();
	void InitalFailed(const std::string& describe, const std::string& error);
	void PurchaseSuccess(const PurchaseSuccessEntity& entity);
	void PurchaseFailed(const ResultEntity& result);
	void InitialPriceCompleted();
	void PurchasedRetrieved(const std::vector<OrderEntity>& orders);
	void RestoreCompleted(const ResultEntity& result);

	// The saved record.
	std::string SaveId() const override { return "IAPManager"; }
	nlohmann::ordered_json GetSaveData() override;
	void LoadGrants();
	bool IsGranted(const std::string& orderId) const { return GrantedOrders.count(orderId) > 0; }

	std::map<std::string, LocalPriceInfo> LocalPriceInfoSet;
	// Currency code -> symbol, in insertion order; US dollars have no row.
	const std::vector<std::pair<std::string, std::string>> CurrencyCodeMapping;
	std::optional<std::string> CurrencySymbol(const std::string& code) const;
	IAP::IAPEvent IAPEvent;
	std::unique_ptr<IIAP> IAPStore;
	std::set<std::string> GrantedOrders;
	std::vector<PendingGrant> PendingGrants;

private:
	void LoadLocalPrice();
	void SaveData();
	void OnInitialPriceCompleted();

	bool isRegistered = false;
	std::map<std::string, std::shared_ptr<Gridwell::ProductEntity>> inFlight;
	Engine::Delegate<> priceHandler;
	bool priceHandlerAttached = false;
};

} // namespace Pelkan::IAP
