#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/PointerEvents.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class GameObject;
class Image;
class ParticleSystem;
class Text;
} // namespace Engine

namespace Gridwell {

class KvButton;
class ProductEntity;
class RewardItemUI;

// One row of a sales screen: picture, title, reward icons with their counts, discount badge, tip line,
// remove-ads mark and the local price on its buy button, which hands the row to the purchase action.
// Main thread.
class StoreItemUI : public Engine::Component, public Engine::IPointerDownHandler {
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
	// A press pulses the row while ShowAnimWhenClick is set.
	void OnPointerDown(Engine::PointerEventData& data) override;
	// The header picture from the product's ImageName: a built-in store picture, or a downloaded file
	// (a missing one is logged and the picture kept).
	void SetImage(bool change);
	// The last row of a section gets the rounded bottom; the others no picture.
	void SetBgImage(bool isLast);
	void ShowBottomLine(bool show);

	// Parts.
	RewardItemUI* rewardItem = nullptr;
	Engine::Image* headerImage = nullptr;
	Engine::Text* titleText = nullptr;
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
	// The ImageName the header picture shows.
	std::string shownImageName;
};

// The piggy bank's row of the store: the bank's content for the bank's price.
class PiggyBankStoreItem : public StoreItemUI {
public:
	static PiggyBankStoreItem* Create(const std::string& name, Engine::GameObject* parent, float width, float height);

	void Initial(std::shared_ptr<ProductEntity> product, PurchaseAction onPurchase, const std::string& source) override;
	void UpdateButton(bool show) override;
	void DoWhenHide() override;
	void Hide() override;
	// Switches the row's particles, touching them only when their state differs.
	void SetParticle(bool show);

	Engine::ParticleSystem* piggyBgParticle = nullptr;
	bool IsShowInStore = true;
};

} // namespace Gridwell
