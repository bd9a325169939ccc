#pragma once

#include "economy/store/IAPManager.h"
#include "platform/sdk/StoreSdk.h"

#include <mutex>

namespace Pelkan::IAP {

// The store bridge over the purchase plug-in: hands it the catalogue's SKUs, starts purchases there and
// turns its callbacks, which arrive on the plug-in's thread, into the manager's outcomes. The purchase
// source and the price list are shared by both threads and guarded by one lock.
class AndroidIAP : public IIAP, public Engine::StoreCallback {
public:
	explicit AndroidIAP(IAPManager& manager) : manager(manager) {}
	~AndroidIAP() override;

	void Initial(const std::vector<std::shared_ptr<Gridwell::ProductEntity>>& products) override;
	bool IsInitialized() const override;
	std::optional<PriceTriple> GetProductInformation(const std::string& productId) const override;
	void BuyProduct(const std::string& source, const std::string& productId) override;
	void ResotrePurchase() override;
	void ConfirmOrder(const std::string& orderId) override;

	void OnIabSetupFinish(const std::string& error) override;
	void OnPurchaseSucceed(const std::string& productId, const std::string& receipt,
	                       const std::string& transactionIdentifier) override;
	void OnPurchaseFailed(const std::string& productId, const std::string& errorCode,
	                      const std::string& errorMsg) override;
	void OnProductConsumeFinished(const std::string& productId, const std::string& result) override;
	void OnProductsRetrieved(const std::string& products) override;
	void OnPurchasedRetrieved(const std::string& purchases) override;

	// The price list the store reported, or none (a text that is not a JSON array of records).
	static std::optional<std::vector<PriceEntity>> ReadPriceList(const std::string& text);
	// The orders of the text; none when it is not a JSON array.
	static std::vector<OrderEntity> ReadOrders(const std::string& text);

	static constexpr const char* _LogTag = "AndroidIAP";

private:
	IAPManager& manager;
	mutable std::mutex lock;
	std::optional<std::vector<PriceEntity>> productList;
	std::string Source;
	bool IsInitial = false;
};

} // namespace Pelkan::IAP
