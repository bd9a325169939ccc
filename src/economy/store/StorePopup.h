#pragma once

#include "core/pages/Popup.h"
#include "platform/base/Delegate.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Routine;
class ScrollRect;
} // namespace Engine

namespace Pelkan {
struct ResultEntity;
}
namespace Pelkan::IAP {
struct PurchaseSuccessEntity;
}

namespace Gridwell {

class GiftPackage;
class KvButton;
class PiggyBankStoreItem;
class ProductEntity;
class StoreItemUI;

// The store: the remove-ads offer, the piggy bank, the bundles, the coin packs and the current gift
// package, one row per product, built from the catalogue. A buy button buys through the purchase service
// behind the loading mask; what a purchase grants is granted by the purchase service's one grant handler,
// so the store only drops its mask and refreshes its row. Main thread.
class StorePopup : public Pelkan::Popup {
public:
	void BuildView();

	std::string Id() const override { return "StorePopup"; }
	bool EnableShowAd() const override { return false; }
	bool EnableShowStore() const override { return true; }
	void Initialize() override;
	void BeforeShow(const Engine::Args& inData) override;
	void BeforeHide() override;
	void CloseButtonClick() override;

	void OnPurchase(StoreItemUI* row);
	void RenewUI();

	// Parts.
	Engine::GameObject* removeAdsContainer = nullptr;
	Engine::GameObject* piggyBankContainer = nullptr;
	Engine::GameObject* giftPackageContainer = nullptr;
	Engine::GameObject* oneTimeGoodContianer = nullptr;
	Engine::GameObject* dealGoodContainer = nullptr;
	Engine::GameObject* maskLayerContianer = nullptr;
	Engine::GameObject* header = nullptr;
	Engine::ScrollRect* scrollRect = nullptr;
	// Spacers that show exactly when the bundle section has rows.
	std::vector<Engine::GameObject*> blankObjList;
	KvButton* showMoreButton = nullptr;
	StoreItemUI* removeAds = nullptr;
	PiggyBankStoreItem* PiggyBankItem = nullptr;
	GiftPackage* giftPackage = nullptr;

	// Product id -> its row.
	std::map<std::string, StoreItemUI*> StoreItems;
	bool HasRenew = true;
	bool IsLoadingUI = false;
	StoreItemUI* CurrentItem = nullptr;
	bool hasPurchase = false;
	bool ShowMoreBtnFlag = true;
	std::set<std::string> StoreItemsIdExceptWithMoreBtn;
	std::string LastIdWithMoreBtn = "deal_offer_2";

	static constexpr const char* _LogTag = "StorePopup";

private:
	Engine::Routine Build();
	Engine::Routine DisplayData();
	// While the loading mask is up: the rows DisplayData will fill, made a row a frame, then their texts and
	// images drawn ahead a few milliseconds a frame, so the frame that shows them does not make them all.
	Engine::Routine MakeRowsAhead();
	void InitialPiggyBank();
	StoreItemUI* RowFor(const std::shared_ptr<ProductEntity>& product, Engine::GameObject* section);
	void OnProductPurchased(const Pelkan::IAP::PurchaseSuccessEntity& purchase);
	void OnProductPurchasedFailed(const Pelkan::ResultEntity& result);
	void OnShowMore();
	void Attach(bool attach);

	std::vector<StoreItemUI*> pool;
	Engine::Delegate<> refreshHandler;
	Engine::Delegate<> priceHandler;
	Engine::Delegate<const std::string&, const std::string&> setupFailedHandler;
	Engine::Delegate<const Pelkan::IAP::PurchaseSuccessEntity&> purchasedHandler;
	Engine::Delegate<const Pelkan::ResultEntity&> failedHandler;
	Engine::Delegate<const Pelkan::ResultEntity&> restoreHandler;
};

} // namespace Gridwell
