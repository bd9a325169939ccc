/*
 * Runs a dialog that sells one product. The product comes in as the first show argument, the
 * button starts a buy through the purchase service, and the service's success or failure event
 * ends it. The two event handlers are bound once in Initialize, subscribed in BeforeShow and
 * removed in BeforeHide, so results arrive only between those two calls. IsPurchasing and the
 * product id together pick out the events that answer this popup's own buy.
 */
#include "economy/store/VipPurchasePopup.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/MsgBox.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "economy/store/IAPManager.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/Format.h"
#include "platform/routine/Routine.h"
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

void VipPurchasePopup::BuildView() {
	content = Kit::PopupFrame(this, {0, 0}, {900, 820});
	Kit::PanelTitle(content, {-20, -100}, {680, 110}, "DAILY PUZZLE VIP", 56, TEXT_COLOR);
	Kit::PopupCloseButton(this, content);
	GameObject* badge = Kit::Rect("Vip", content, {0.5f, 0.5f}, {0, 90}, {260, 120});
	Kit::AddImage(badge, Kit::Icon("button_gold"), Color::White());
	Kit::AddLabel(badge, "VIP", 72, TEXT_COLOR);
	GameObject* describe = Kit::Rect("Describe", content, {0.5f, 0.5f}, {0, -60}, {800, 90});
	Kit::AddLabel(describe, "Double rewards on every daily puzzle", 38, TEXT_COLOR, Engine::Text::FontStyle::Normal);
	PurchaseBtn = Kit::MakeButton<KvButton>("PurchaseButton", content, {0.5f, 0}, {0, 140}, {480, 130},
	                                        Kit::Icon("button_gold"), "", 0);
	purchaseButton = PurchaseBtn->gameObject();
	// The label starts empty because the price depends on the product; ShowPrice fills it on each
	// show.
	priceText = Kit::AddLabel(purchaseButton, "", 52, TEXT_COLOR);
}

void VipPurchasePopup::Initialize() {
	// A button that is already set means BuildView has run, so a view built beforehand does not
	// get a second frame.
	if (!PurchaseBtn)
		BuildView();
	Pelkan::Popup::Initialize();
	// The listener is added once and reads Product at click time, so it serves whichever product
	// the latest show brought.
	PurchaseBtn->AddListener([this] {
		if (UserInfo::Instance().HasPurchaseVip) {
			Log::Info(_LogTag, "已购买过VIP");
			return;
		}
		Log::Info(_LogTag, "购买VIP商品");
		if (Product)
			OnPurchase(Product);
		else
			Pelkan::MsgBox::Toast(Pelkan::IAP::IAPManager::DefaultErrorMsg);
	});
	// Both delegates are kept as members so that BeforeHide can remove the same ones BeforeShow
	// added.
	purchasedHandler =
	    Engine::Delegate<const Pelkan::IAP::PurchaseSuccessEntity&>(this, &VipPurchasePopup::OnProductPurchased);
	failedHandler = Engine::Delegate<const Pelkan::ResultEntity&>(this, &VipPurchasePopup::OnProductPurchasedFailed);
}

void VipPurchasePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	// Undoes the disabling in OnPurchase, which otherwise would last into this show.
	PurchaseBtn->SetInteractable(true);
	const auto* product = Engine::ArgAt<std::shared_ptr<ProductEntity>>(inData, 0);
	// Without a product argument this becomes null: the price stays blank and a click shows the
	// default error toast.
	Product = product ? *product : nullptr;
	auto& events = Pelkan::IAP::IAPManager::Instance().IAPEvent;
	events.OnProductPurchased.Add(purchasedHandler);
	events.OnProductPurchasedFailed.Add(failedHandler);
	// Blanks the price left from an earlier show until ShowPrice writes the new one a frame later.
	priceText->SetText("");
	StartCoroutine(ShowPrice());
}

Engine::Routine VipPurchasePopup::ShowPrice() {
	co_await Engine::Wait::NextFrame();
	if (Product)
		priceText->SetText(CommHelper::GetLocalPrice(*Product)->LocalPriceString);
	Pelkan::AnimHelper::AnimShowByZoom(purchaseButton);
}

void VipPurchasePopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	auto& events = Pelkan::IAP::IAPManager::Instance().IAPEvent;
	events.OnProductPurchased.Remove(purchasedHandler);
	events.OnProductPurchasedFailed.Remove(failedHandler);
	// Covers a popup that is hidden while its buy is still running, so the mask does not outlive
	// it.
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
}

void VipPurchasePopup::OnPurchase(std::shared_ptr<ProductEntity> product) {
	// Set before BuyProduct, so a result delivered from inside that call is already recognised as
	// this popup's.
	IsPurchasing = true;
	Log::Info(_LogTag, "点击购买商品:" + product->ProductId);
	PurchaseBtn->SetInteractable(false);
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Show(Engine::RectTransform::Of(gameObject()), true, nullptr);
	Pelkan::IAP::IAPManager::Instance().BuyProduct(Id(), product->ProductId, product);
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
	    _LogTag, Pelkan::EventCategory::Purchase, _LogTag, product->Id,
	    Engine::Format::Fill("购买VIP[{0}],金额:{1}", product->ProductId, product->Price.ToString()),
	    Pelkan::EventPriority::Normal));
}

void VipPurchasePopup::OnProductPurchased(const Pelkan::IAP::PurchaseSuccessEntity& purchase) {
	// The event is shared with other buyers of the service, so a different product id, or a
	// success with no buy running here, is ignored.
	if (!IsPurchasing || !Product || Product->ProductId != purchase.ProductId)
		return;
	IsPurchasing = false;
	Log::Info(_LogTag, "购买成功");
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	// The purchase service's grant handler has granted it already.
	Hide(false, {});
}

void VipPurchasePopup::OnProductPurchasedFailed(const Pelkan::ResultEntity& result) {
	// On a failure the product id to compare is carried in the result's Data.
	if (!IsPurchasing || !Product || Product->ProductId != result.Data)
		return;
	IsPurchasing = false;
	Log::Info(_LogTag, "购买失败");
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	CommHelper::DealPurchaseFailed(Product, result, "VipPurchasePopup", Id(), nullptr);
}

} // namespace Gridwell
