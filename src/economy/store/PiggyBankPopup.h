/*
 * Declares the popup that offers the bank's product; its part pointers stay null until BuildView
 * fills them, and its private handlers receive the store's results between BeforeShow and
 * BeforeHide.
 */
#pragma once

#include "core/pages/Popup.h"
#include "platform/base/Delegate.h"

#include <memory>
#include <string>

namespace Engine {
class GameObject;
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

// Shows the piggy bank's content and sells it for the bank's price. Main thread.
class PiggyBankPopup : public Pelkan::Popup {
public:
	void BuildView();

	std::string Id() const override { return "PiggyBankPopup"; }
	bool EnableShowAd() const override { return false; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	void OnPurchase(std::shared_ptr<ProductEntity> product);

	Engine::GameObject* defaultContainer = nullptr;
	Engine::GameObject* maxedOutContainer = nullptr;
	Engine::GameObject* purchaseButton = nullptr;
	Engine::Text* priceText = nullptr;
	Engine::Text* coinText = nullptr;
	KvButton* _PurchaseBtn = nullptr;
	// True from the start of a purchase until its matching result; both handlers ignore results
	// while it is false.
	bool _IsPurchasing = false;

	static constexpr const char* _LogTag = "PiggyBankPopup";

private:
	void OnProductPurchased(const Pelkan::IAP::PurchaseSuccessEntity& purchase);
	void OnProductPurchasedFailed(const Pelkan::ResultEntity& result);

	// Kept as members so that BeforeHide removes the same delegates that BeforeShow added.
	Engine::Delegate<const Pelkan::IAP::PurchaseSuccessEntity&> purchasedHandler;
	Engine::Delegate<const Pelkan::ResultEntity&> failedHandler;
};

} // namespace Gridwell
