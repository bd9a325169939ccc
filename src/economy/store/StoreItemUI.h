#pragma once

#include "platform/scene/Component.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Gridwell {

class KvButton;
class ProductEntity;

// One row of a sales screen: title, rewards, discount badge, tip line, remove-ads mark and the local
// price on its buy button, which hands the row to the purchase action. Main thread.
class StoreItemUI : public Engine::Component {
public:
	using PurchaseAction = std::function<void(StoreItemUI*)>;

	// Builds a row of the given size under the parent.
	static StoreItemUI* Create(const std::string& name, Engine::GameObject* parent, float width, float height);
	// Lays out a row's parts on the row's own object.
	static void BuildInto(StoreItemUI* row, float width, float height);

	virtual void Initial(std::shared_ptr<ProductEntity> product, PurchaseAction onPurchase, const std::string& source);
	virtual bool EnableShow() const;
	virtual void DoWhenHide();
	virtual void UpdateButton(bool show);
	virtual void Hide();
	virtual void OnPurchaseSuccess();
	virtual void OnPurchaseFailed();
	virtual void ShowDiscountAnim() {}
	void SetBgImage(bool isLast);
	void ShowBottomLine(bool show);

	// Parts.
	Engine::Text* titleText = nullptr;
	Engine::Text* rewardText = nullptr;
	Engine::GameObject* discountContainer = nullptr;
	Engine::Text* discountText = nullptr;
	Engine::GameObject* removeAds = nullptr;
	KvButton* purchaseButton = nullptr;
	Engine::Text* purchaseButtonText = nullptr;
	Engine::GameObject* textContinaer = nullptr;
	Engine::Text* tipText = nullptr;
	Engine::Text* currencyCodeText = nullptr;
	Engine::GameObject* bottomLine = nullptr;
	Engine::Image* backgroundImage = nullptr;

	std::shared_ptr<ProductEntity> Data;
	bool ShowAnimWhenClick = false;

	static constexpr const char* _LogTag = "StoreItemUI";

protected:
	PurchaseAction purchaseAction;
};

// The piggy bank's row of the store: the bank's content for the bank's price.
class PiggyBankStoreItem : public StoreItemUI {
public:
	static PiggyBankStoreItem* Create(const std::string& name, Engine::GameObject* parent, float width, float height);

	void Initial(std::shared_ptr<ProductEntity> product, PurchaseAction onPurchase, const std::string& source) override;
	void UpdateButton(bool show) override;
	void DoWhenHide() override;
	void Hide() override;

	bool IsShowInStore = true;
};

} // namespace Gridwell
