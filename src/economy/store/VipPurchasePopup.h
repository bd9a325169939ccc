#pragma once

#include "core/pages/Popup.h"
#include "platform/base/Delegate.h"

#include <memory>
#include <string>

namespace Engine {
class GameObject;
class Routine;
class Text;
} // namespace Engine
namespace Pelkan {
struct ResultEntity;
}
namespace Pelkan::IAP {
struct PurchaseSuccessEntity;
}

namespace Gridwell {

class KvButton;
class ProductEntity;

// Sells the daily-puzzle VIP product it is opened with, as the popup of a store row; the screen below
// stays visible. The purchase service's grant handler grants it; the popup closes itself once its own
// purchase succeeds and keeps its button inert after a failure until it is shown again. Main thread.
class VipPurchasePopup : public Pelkan::Popup {
public:
	void BuildView();

	std::string Id() const override { return "VipPurchasePopup"; }
	bool HideActiveScreen() const override { return false; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	void OnPurchase(std::shared_ptr<ProductEntity> product);

	Engine::GameObject* purchaseButton = nullptr;
	Engine::Text* priceText = nullptr;
	Engine::GameObject* content = nullptr;
	std::shared_ptr<ProductEntity> Product;
	KvButton* PurchaseBtn = nullptr;
	bool IsPurchasing = false;

	static constexpr const char* _LogTag = "VipPurchasePopup";

private:
	Engine::Routine ShowPrice();
	void OnProductPurchased(const Pelkan::IAP::PurchaseSuccessEntity& purchase);
	void OnProductPurchasedFailed(const Pelkan::ResultEntity& result);

	Engine::Delegate<const Pelkan::IAP::PurchaseSuccessEntity&> purchasedHandler;
	Engine::Delegate<const Pelkan::ResultEntity&> failedHandler;
};

} // namespace Gridwell
