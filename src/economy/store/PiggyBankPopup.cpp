/*
 * Builds the piggy bank's popup and follows one purchase from the button press to its result.
 * Initialize builds the parts and prepares the delegates, BeforeShow subscribes them and fills in
 * the bank's present state, and BeforeHide unsubscribes them. A press fetches the product from
 * PiggyBankManager and starts the purchase; _IsPurchasing then ties the later success or failure
 * to this popup. Marking the bank as bought is left to PiggyBankManager, which listens for the
 * purchase itself.
 */
#include "economy/store/PiggyBankPopup.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/MsgBox.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/settings/ResPath.h"
#include "economy/store/IAPManager.h"
#include "economy/store/PiggyBankManager.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;

constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);

} // namespace

void PiggyBankPopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {900, 900});
	Kit::PanelTitle(panel, {0, -100}, {800, 110}, "PIGGY BANK", 68, TEXT_COLOR);
	Kit::PopupCloseButton(this, panel);
	// This container and MaxedOut share one position and size, so only one may be active at a
	// time; BeforeShow picks it.
	defaultContainer = Kit::Rect("Default", panel, {0.5f, 0.5f}, {0, 150}, {800, 80});
	Kit::AddLabel(defaultContainer, "Every level adds coins to the bank", 38, TEXT_COLOR,
	              Engine::Text::FontStyle::Normal);
	maxedOutContainer = Kit::Rect("MaxedOut", panel, {0.5f, 0.5f}, {0, 150}, {800, 80});
	Kit::AddLabel(maxedOutContainer, "The bank is full!", 44, TEXT_COLOR);
	GameObject* icon = Kit::Rect("CoinIcon", panel, {0.5f, 0.5f}, {-150, 0}, {150, 150});
	Kit::AddImage(icon, Kit::Icon("Coin"), Color::White());
	GameObject* coins = Kit::Rect("Coins", panel, {0.5f, 0.5f}, {80, 0}, {320, 120});
	coinText = Kit::AddLabel(coins, "0", 80, TEXT_COLOR);
	_PurchaseBtn = Kit::MakeButton<KvButton>("PurchaseButton", panel, {0.5f, 0}, {0, 150}, {480, 130},
	                                         Kit::Icon("button_gold"), "", 0);
	// The price label hangs under the button's own object, so the zoom in BeforeShow moves both
	// together.
	purchaseButton = _PurchaseBtn->gameObject();
	priceText = Kit::AddLabel(purchaseButton, "", 52, TEXT_COLOR);
}

void PiggyBankPopup::Initialize() {
	// A popup whose button is already set keeps its parts; building again would add a second
	// panel.
	if (!_PurchaseBtn)
		BuildView();
	Pelkan::Popup::Initialize();
	_PurchaseBtn->AddListener([this] {
		// Fetched at the press rather than kept from BeforeShow, so the coins are current and a
		// bank that has closed meanwhile gives null and only a toast.
		std::shared_ptr<ProductEntity> product = PiggyBankManager::Instance().GetProduct();
		Log::Info(_LogTag, "购买金猪商品");
		if (!product) {
			Pelkan::MsgBox::Toast(Pelkan::IAP::IAPManager::DefaultErrorMsg);
			return;
		}
		OnPurchase(product);
	});
	purchasedHandler =
	    Engine::Delegate<const Pelkan::IAP::PurchaseSuccessEntity&>(this, &PiggyBankPopup::OnProductPurchased);
	failedHandler = Engine::Delegate<const Pelkan::ResultEntity&>(this, &PiggyBankPopup::OnProductPurchasedFailed);
}

void PiggyBankPopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// A successful purchase leaves the button disabled, so each showing enables it anew.
	_PurchaseBtn->SetInteractable(true);
	auto& events = Pelkan::IAP::IAPManager::Instance().IAPEvent;
	events.OnProductPurchased.Add(purchasedHandler);
	events.OnProductPurchasedFailed.Add(failedHandler);
	PiggyBankManager& bank = PiggyBankManager::Instance();
	const bool full = bank.Context.HasMaxedOut;
	maxedOutContainer->SetActive(full);
	defaultContainer->SetActive(!full);
	// GetProduct runs before the count is read, because it replaces a count that is not positive
	// with the product's coins. Without a product the popup still shows, with an empty price.
	std::shared_ptr<ProductEntity> product = bank.GetProduct();
	coinText->SetText(std::to_string(bank.Context.CurrentCoin));
	priceText->SetText(product ? "BUY " + CommHelper::GetLocalPrice(*product)->LocalPriceString : "");
	Pelkan::AnimHelper::AnimShowByZoom(purchaseButton);
}

void PiggyBankPopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	auto& events = Pelkan::IAP::IAPManager::Instance().IAPEvent;
	events.OnProductPurchased.Remove(purchasedHandler);
	events.OnProductPurchasedFailed.Remove(failedHandler);
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
}

void PiggyBankPopup::OnPurchase(std::shared_ptr<ProductEntity> product) {
	Log::Info(_LogTag, "点击购买商品:" + product->ProductId);
	// The flag, the disabled button and the mask are all in place before BuyProduct, so a result
	// delivered during that call is still accepted and can undo them.
	_IsPurchasing = true;
	_PurchaseBtn->SetInteractable(false);
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Show(animContainer, true, nullptr);
	Pelkan::IAP::IAPManager::Instance().BuyProduct(Id(), product->ProductId, product);
	// Records the attempt, not its success, which only the handlers learn.
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
	    _LogTag, Pelkan::EventCategory::Purchase, _LogTag, product->Id,
	    Engine::Format::Fill("购买金猪[{0}],金额:{1}", product->ProductId, product->Price.ToString()),
	    Pelkan::EventPriority::Normal));
}

void PiggyBankPopup::OnProductPurchased(const Pelkan::IAP::PurchaseSuccessEntity& purchase) {
	// Results for another product, or with no purchase started here, are ignored.
	if (!_IsPurchasing || purchase.ProductId != ResPath::PiggyBankProductId)
		return;
	_IsPurchasing = false;
	Log::Info(_LogTag, "购买成功");
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	Hide(false, {});
}

void PiggyBankPopup::OnProductPurchasedFailed(const Pelkan::ResultEntity& result) {
	if (!_IsPurchasing || result.Data != ResPath::PiggyBankProductId)
		return;
	_IsPurchasing = false;
	Log::Info(_LogTag, "购买失败");
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	// The popup stays open after a failure, so the button is enabled again for another try.
	_PurchaseBtn->SetInteractable(true);
	CommHelper::DealPurchaseFailed(PiggyBankManager::Instance().GetProduct(), result, "PiggyBankPopup", Id(), nullptr);
}

} // namespace Gridwell
