#include "economy/store/IAPManager.h"

#include "core/framework/Log.h"
#include "economy/store/ProductEntity.h"

namespace Pelkan::IAP {

void IAPManager::Initial(const std::vector<std::shared_ptr<Gridwell::ProductEntity>>& products) {
	Log::Info(_LogTag, "正在初始化IAP...");
	LocalPriceInfoSet.clear();
	for (const auto& product : products)
		if (product)
			LocalPriceInfoSet[product->ProductId] = LocalPriceInfo{product->ProductId, product->RemoveAds};
	isInitialized = true;
	IAPEvent.OnInitializedSuccessfully.Invoke();
}

void IAPManager::RestorePurchases(std::function<void(const ResultEntity&)> callback) {
	Log::Info(_LogTag, "Restoring purchases");
	if (isInitialized) {
		// The desktop store holds no earlier purchases.
		ResultEntity result;
		result.SetValue(false, "No purchases to restore", std::nullopt);
		IAPEvent.OnRestoreFinished.Invoke(result);
		return;
	}
	ResultEntity result;
	result.SetValue(false, DEFAULT_ERROR, std::nullopt);
	result.Remark = "IAP未初始化";
	if (callback)
		callback(result);
}

} // namespace Pelkan::IAP
