#pragma once

#include "core/pages/Popup.h"
#include "economy/store/StoreItemUI.h"
#include "platform/base/Decimal.h"
#include "platform/base/Delegate.h"

#include <memory>
#include <string>

namespace Pelkan {
class CountDownControl;
struct ResultEntity;
} // namespace Pelkan
namespace Pelkan::IAP {
struct PurchaseSuccessEntity;
}

namespace Gridwell {

// The card of one gift-package offer, in the store and in its popup: title, rewards, discount, the
// old and the current price, and a countdown to the offer's end. Main thread.
class GiftPackage : public StoreItemUI {
public:
	static GiftPackage* Create(const std::string& name, Engine::GameObject* parent, float width, float height);

	void Initial(std::shared_ptr<ProductEntity> product, PurchaseAction onPurchase, const std::string& source) override;
	bool EnableShow() const override;
	void DoWhenHide() override;
	void UpdateButton(bool show) override;
	void Hide() override;
	void OnPurchaseSuccess() override;
	// Stops the light's turn behind the card.
	void StopBgAnim();

	// "GiftPackTimer_{Id}_{True|False}": the store's card and the popup's run separate countdowns.
	static std::string TimerId(const std::string& id, bool inStore);
	// The old price: the local price raised by the discount, to two places, halves to even.
	static std::string OldPrice(const std::string& symbol, const Engine::Decimal& price, int discount);

	Pelkan::CountDownControl* countDownControl = nullptr;
	Engine::Text* oldPriceText = nullptr;
	// The line through the old price, as wide as its text.
	Engine::GameObject* oldPriceStrike = nullptr;
	Engine::GameObject* backGroundLight = nullptr;
	std::string MsgText;
	bool IsShowInStore = true;
	std::string _TimerId;
};

// Presents the current offer; closes with [true] after its purchase.
class GiftPackagePopup : public Pelkan::Popup {
public:
	void BuildView();

	std::string Id() const override { return "GiftPackagePopup"; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	void OnPurchase(StoreItemUI* card);

	GiftPackage* giftPackage = nullptr;
	std::shared_ptr<ProductEntity> _Product;
	StoreItemUI* _CurrentItem = nullptr;

	static constexpr const char* _LogTag = "GiftPackagePopup";

private:
	void OnProductPurchased(const Pelkan::IAP::PurchaseSuccessEntity& purchase);
	void OnProductPurchasedFailed(const Pelkan::ResultEntity& result);

	Engine::Delegate<const Pelkan::IAP::PurchaseSuccessEntity&> purchasedHandler;
	Engine::Delegate<const Pelkan::ResultEntity&> failedHandler;
};

} // namespace Gridwell
