#pragma once

#include "core/framework/ResultEntity.h"
#include "core/framework/SingleInstanceBase.h"
#include "platform/base/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell {
class ProductEntity;
}

namespace Pelkan::IAP {

// An order the store still holds. purchaseState follows the store: 0 purchased, 1 cancelled, 2 pending.
struct OrderEntity {
	static constexpr int PURCHASED = 0;

	std::string orderId;
	std::string packageName;
	std::string productId;
	std::string purchaseTime;
	int purchaseState = PURCHASED;
	std::string purchaseToken;
};

struct PurchaseSuccessEntity {
	std::string OrderId;
	std::string ProductId;
	std::string Receipt;
	// Empty when the purchase did not come from a page flow.
	std::string Source;
};

struct LocalPriceInfo {
	std::string ProductId;
	bool RemoveAds = false;
};

// What the store reports; listeners run on the main thread.
struct IAPEvent {
	Engine::Event<> OnInitializedSuccessfully;
	Engine::Event<const std::string&, const std::string&> OnInitializedFailed;
	Engine::Event<const PurchaseSuccessEntity&> OnProductPurchased;
	Engine::Event<const ResultEntity&> OnProductPurchasedFailed;
	Engine::Event<> OnInitialPriceCompleted;
	Engine::Event<const std::vector<OrderEntity>&> OnPurchasedRetrieved;
	Engine::Event<const ResultEntity&> OnRestoreFinished;
};

// The purchase service. The desktop has no store: Initial fills the local price table and the
// connection comes up at once with no orders waiting. Main thread only.
class IAPManager : public SingleInstanceBase<IAPManager> {
public:
	void Initial(const std::vector<std::shared_ptr<Gridwell::ProductEntity>>& products);
	bool IsInitialized() const { return isInitialized; }
	// Results arrive through OnRestoreFinished; without a store connection the callback answers at once.
	void RestorePurchases(std::function<void(const ResultEntity&)> callback);

	std::map<std::string, LocalPriceInfo> LocalPriceInfoSet;
	IAP::IAPEvent IAPEvent;

	static constexpr const char* _LogTag = "IAPManager";
	static constexpr const char* DEFAULT_ERROR = "Unable to connect to the store, please try again later.";

private:
	bool isInitialized = false;
};

} // namespace Pelkan::IAP
