/*
 * Builds and drives the card that sells one gift package, and the popup that presents such a card
 * on its own. Create lays out the scene objects, Initial binds a product, and UpdateButton then
 * fills the card or, when the offer may no longer be shown, takes it away. The popup rebinds its
 * card in BeforeShow, hands a click to IAPManager and hears the outcome through two handlers that
 * BeforeHide takes off again. IsShowInStore separates the two uses. _CurrentItem marks the card
 * whose purchase is pending, so outcomes for other products are ignored.
 */
#include "economy/store/GiftPackage.h"

#include "core/anim/AnimHelper.h"
#include "core/controls/CountDownControl.h"
#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/tasks/TaskManager.h"
#include "economy/rewards/RewardItemUI.h"
#include "economy/store/IAPManager.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;

// The old price reads in the card's ink, struck through in red.
constexpr Color STRIKE = Color::FromRgb(0xC62828);
constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);
constexpr Color LIGHT_COLOR{1, 0.93f, 0.6f, 0.55f};
constexpr double LIGHT_TURN_SECONDS = 20;
constexpr float HEADER_SIZE = 130;
constexpr float LIGHT_SIZE = 220;

// Initial leaves an empty id for an offer without an end, which has no countdown task to remove.
void RemoveTask(const std::string& id) {
	if (id.empty())
		return;
	if (auto* tasks = Pelkan::TimeTask::TaskManager::Instance())
		tasks->Remove(id);
}

} // namespace

GiftPackage* GiftPackage::Create(const std::string& name, GameObject* parent, float width, float height) {
	GameObject* object = Kit::Rect(name, parent, {0.5f, 0.5f}, {0, 0}, {width, height});
	// The light turns behind the card's picture, above the card: made first, it is drawn under the row.
	GameObject* light = Kit::Rect("Light", object, {0.5f, 1}, {0, HEADER_SIZE / 2}, {LIGHT_SIZE, LIGHT_SIZE});
	Kit::AddImage(light, Kit::Icon("Star"), LIGHT_COLOR)->SetRaycastTarget(false);
	auto* card = object->AddComponent<GiftPackage>();
	StoreItemUI::BuildInto(card, width, height);
	card->backGroundLight = light;
	// Shown once a picture is loaded (only the popup's card loads one).
	GameObject* header = Kit::Rect("Header", object, {0.5f, 1}, {0, HEADER_SIZE / 2}, {HEADER_SIZE, HEADER_SIZE});
	card->headerImage = Kit::AddImage(header, "", Color::White());
	card->headerImage->SetPreserveAspect(true);
	card->headerImage->SetRaycastTarget(false);
	header->SetActive(false);
	GameObject* old = Kit::Rect("OldPrice", object, {1, 0.5f}, {-150, 60}, {240, 40});
	card->oldPriceText = Kit::AddLabel(old, "", 28, TEXT_COLOR, Engine::Text::FontStyle::Normal);
	// Starts with no width; UpdateButton stretches it once the price text can be measured.
	card->oldPriceStrike = Kit::Rect("Strike", old, {0.5f, 0.5f}, {0, 0}, {0, 3});
	Kit::AddPanel(card->oldPriceStrike, STRIKE)->SetRaycastTarget(false);
	GameObject* timer = Kit::Rect("CountDown", object, {0, 0}, {250, 35}, {460, 50});
	card->countDownControl = timer->AddComponent<Pelkan::CountDownControl>();
	GameObject* hours = Kit::Rect("Hours", timer, {0, 0.5f}, {40, 0}, {80, 50});
	card->countDownControl->hourText = Kit::AddLabel(hours, "00", 30, TEXT_COLOR);
	GameObject* minutes = Kit::Rect("Minutes", timer, {0, 0.5f}, {130, 0}, {80, 50});
	card->countDownControl->minuteText = Kit::AddLabel(minutes, "00", 30, TEXT_COLOR);
	GameObject* seconds = Kit::Rect("Seconds", timer, {0, 0.5f}, {220, 0}, {80, 50});
	card->countDownControl->secondText = Kit::AddLabel(seconds, "00", 30, TEXT_COLOR);
	return card;
}

// The popup's BeforeHide removes its task by this id, so the suffix keeps it from stopping the
// store card's countdown for the same offer.
std::string GiftPackage::TimerId(const std::string& id, bool inStore) {
	return Engine::Format::Fill("GiftPackTimer_{0}_{1}", id, inStore ? "True" : "False");
}

// The division by 100 and the two decimal places cancel out, so the whole part of the raised price
// is already the number of hundredths. For 4.99 and a discount of 50, 4.99 * 150 = 748.5; the tie
// leaves the even 748, which reads 7.48.
std::string GiftPackage::OldPrice(const std::string& symbol, const Engine::Decimal& price, int discount) {
	// price * (100 + discount) / 100 in exact decimals, then two places, halves to even.
	const Engine::Decimal raised = price * (100 + discount);
	int64_t scale = 1;
	for (int i = 0; i < raised.Places(); ++i)
		scale *= 10;
	int64_t units = raised.Units() / scale;
	const int64_t rest = raised.Units() % scale;
	if (rest * 2 > scale || (rest * 2 == scale && units % 2 != 0))
		++units;
	return symbol + Engine::Decimal(units, 2).ToString();
}

void GiftPackage::Initial(std::shared_ptr<ProductEntity> product, PurchaseAction onPurchase,
                          const std::string& source) {
	// IsShowInStore and Data must be set before UpdateButton runs, because EnableShow decides by
	// them.
	IsShowInStore = source != "GiftPackagePopup";
	Data = std::move(product);
	purchaseAction = std::move(onPurchase);
	UpdateButton(true);
	// The card can be bound again each time its popup opens; without this, one click would run
	// every earlier listener too.
	purchaseButton->RemoveAllListeners();
	purchaseButton->AddListener([this] {
		// Blocks a second click while the purchase is under way; the next UpdateButton that fills
		// the card enables the button again.
		purchaseButton->SetInteractable(false);
		if (purchaseAction)
			purchaseAction(this);
	});
	if (Data && Data->EndTime) {
		_TimerId = TimerId(Data->Id, IsShowInStore);
		// When time runs out, Hide takes the store's card away but does nothing for the popup's
		// card.
		if (countDownControl->SetValue(_TimerId, *Data->EndTime, [this] { Hide(); }))
			countDownControl->SetActive(true);
	} else {
		_TimerId.clear();
		countDownControl->SetActive(false);
	}
	ShowAnimWhenClick = false;
}

// The popup's card passes even without a product, so UpdateButton has to check Data again. In the
// store an offer is over at the very moment of EndTime, not just after it.
bool GiftPackage::EnableShow() const {
	if (!IsShowInStore)
		return true;
	if (!Data)
		return false;
	if (Data->EndTime && CommHelper::Now() >= *Data->EndTime)
		return false;
	return StoreItemUI::EnableShow();
}

void GiftPackage::DoWhenHide() {
	StopBgAnim();
	if (IsShowInStore) {
		Hide();
		return;
	}
	// The popup's card: its popup (the card's parent's parent) closes.
	GameObject* holder = gameObject()->Parent();
	// BuildView nests the card in a holder inside the panel, so the climb starts two levels up and
	// goes on until it meets the popup.
	GameObject* panel = holder ? holder->Parent() : nullptr;
	for (GameObject* at = panel; at; at = at->Parent())
		if (auto* popup = at->GetComponent<GiftPackagePopup>()) {
			// The empty output carries no true, so GiftPackageManager doesn't take this closing
			// for a purchase.
			popup->Hide(false, {});
			return;
		}
}

void GiftPackage::StopBgAnim() {
	if (backGroundLight)
		Engine::Tweens::Kill(backGroundLight->GetTransform());
}

// Switches off the parent, the slot that holds the card; UpdateButton switches both on again when
// the offer may be shown.
void GiftPackage::Hide() {
	if (IsShowInStore)
		if (GameObject* parent = gameObject()->Parent())
			parent->SetActive(false);
}

void GiftPackage::UpdateButton(bool) {
	if (!EnableShow()) {
		Log::Info("GiftPackage", "礼包[" + (Data ? Data->Id : std::string()) + "](" +
		                             (Data ? Data->ProductId : std::string()) + ")购买后移除");
		DoWhenHide();
		return;
	}
	// Only the popup's card gets here without a product, since EnableShow refuses the store's card
	// in that case.
	if (!Data)
		return;
	if (backGroundLight)
		backGroundLight->SetActive(!IsShowInStore);
	if (backGroundLight && !IsShowInStore) {
		Engine::Transform* light = backGroundLight->GetTransform();
		// Ends the turn of an earlier refresh first, or two endless rotations would drive the same
		// transform.
		Engine::Tweens::Kill(light);
		// Each loop adds a further 360 degrees to where the last one ended, so the light turns
		// steadily at 18 degrees a second.
		Engine::TransformTweens::LocalRotate(light, 360, LIGHT_TURN_SECONDS)
		    ->SetRelative(true)
		    .SetEase(Engine::Ease::Linear)
		    .SetLoops(-1, Engine::LoopType::Incremental);
	}
	purchaseButton->SetInteractable(true);
	gameObject()->SetActive(true);
	if (GameObject* parent = gameObject()->Parent())
		parent->SetActive(true);
	// The store's card keeps the picture it was laid out with.
	if (!IsShowInStore)
		SetImage(true);
	discountContainer->SetActive(Data->Discount > 0);
	if (Data->Discount > 0)
		discountText->SetText(std::to_string(Data->Discount) + "%");
	if (titleText && !Data->ProductName.empty())
		titleText->SetText(Data->ProductName);
	IRewardItemUI::Counts rewards;
	for (const auto& [key, count] : Data->Tools)
		rewards[key] = count;
	// Set after the tools, so the product's own Coins wins over a "Coin" entry among them.
	rewards["Coin"] = Data->Coins;
	rewardItem->Initial(rewards);
	if (removeAds)
		removeAds->SetActive(Data->RemoveAds);
	textContinaer->SetActive(!Data->Describe.empty());
	tipText->SetText(Data->Describe);
	auto price = CommHelper::GetLocalPrice(*Data);
	purchaseButtonText->SetText(price->LocalPriceString);
	if (oldPriceText) {
		// A price without a currency symbol falls back to the dollar sign.
		oldPriceText->SetText(OldPrice(price->CurrencySymbol.value_or("$"), price->LocalPrice, Data->Discount));
		if (oldPriceStrike)
			Engine::RectTransform::Of(oldPriceStrike)->SetSizeDelta({oldPriceText->preferredWidth() + 8, 3});
	}
	currencyCodeText->SetText(price->CurrencyCode);
}

// Calls the base class's refresh by name, so this class's own UpdateButton doesn't run and can't
// bring the sold card back. The countdown goes next, so its end callback doesn't fire for a sold
// offer.
void GiftPackage::OnPurchaseSuccess() {
	StoreItemUI::UpdateButton(true);
	RemoveTask(_TimerId);
	Hide();
}

void GiftPackagePopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, 0}, {960, 700});
	Kit::PanelTitle(panel, {0, -90}, {800, 100}, "SPECIAL OFFER", 64, TEXT_COLOR);
	Kit::PopupCloseButton(this, panel);
	GameObject* holder = Kit::Rect("Card", panel, {0.5f, 0.5f}, {0, -40}, {880, 220});
	giftPackage = GiftPackage::Create("GiftPackage", holder, 880, 220);
}

// The handlers are only made here and kept as members, so that BeforeShow and BeforeHide add and
// remove the same ones.
void GiftPackagePopup::Initialize() {
	if (!giftPackage)
		BuildView();
	Pelkan::Popup::Initialize();
	purchasedHandler =
	    Engine::Delegate<const Pelkan::IAP::PurchaseSuccessEntity&>(this, &GiftPackagePopup::OnProductPurchased);
	failedHandler = Engine::Delegate<const Pelkan::ResultEntity&>(this, &GiftPackagePopup::OnProductPurchasedFailed);
}

void GiftPackagePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	const auto* product = Engine::ArgAt<std::shared_ptr<ProductEntity>>(inData, 0);
	_Product = product ? *product : nullptr;
	auto& events = Pelkan::IAP::IAPManager::Instance().IAPEvent;
	events.OnProductPurchased.Add(purchasedHandler);
	events.OnProductPurchasedFailed.Add(failedHandler);
	giftPackage->MsgText.clear();
	// Id() is the very source name Initial compares with, which makes this the popup's card and
	// not a store card.
	giftPackage->Initial(
	    _Product, [this](StoreItemUI* card) { OnPurchase(card); }, Id());
	Pelkan::AnimHelper::AnimShowByZoom(giftPackage->purchaseButton->gameObject());
}

void GiftPackagePopup::BeforeHide() {
	Pelkan::Popup::BeforeHide();
	auto& events = Pelkan::IAP::IAPManager::Instance().IAPEvent;
	events.OnProductPurchased.Remove(purchasedHandler);
	events.OnProductPurchasedFailed.Remove(failedHandler);
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	giftPackage->StopBgAnim();
	// The countdown's callback points at the card, so it is stopped with the popup.
	RemoveTask(giftPackage->_TimerId);
}

void GiftPackagePopup::OnPurchase(StoreItemUI* card) {
	if (!card->Data)
		return;
	Log::Info(_LogTag, "点击购买商品:" + card->Data->ProductId);
	// Set before BuyProduct, because both outcome handlers compare the reported product with this
	// card.
	_CurrentItem = card;
	Pelkan::IAP::IAPManager::Instance().BuyProduct(Id(), card->Data->ProductId, card->Data);
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Show(animContainer, true, nullptr);
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
	    _LogTag, Pelkan::EventCategory::Purchase, _LogTag, card->Data->Id,
	    Engine::Format::Fill("购买礼包[{0}],金额:{1}", card->Data->ProductId, card->Data->Price.ToString()),
	    Pelkan::EventPriority::Normal));
}

void GiftPackagePopup::OnProductPurchased(const Pelkan::IAP::PurchaseSuccessEntity& purchase) {
	if (!_CurrentItem || !_CurrentItem->Data || _CurrentItem->Data->ProductId != purchase.ProductId)
		return;
	Log::Info(_LogTag, "购买成功");
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	_CurrentItem = nullptr;
	// The true in the output is what GiftPackageManager reads as "bought" when the popup closes.
	Hide(false, Engine::MakeArgs(true));
}

void GiftPackagePopup::OnProductPurchasedFailed(const Pelkan::ResultEntity& result) {
	// A failure carries the product id in its Data field.
	if (!_CurrentItem || !_CurrentItem->Data || _CurrentItem->Data->ProductId != result.Data)
		return;
	// Kept in a local, because _CurrentItem is cleared before the callback below needs the card.
	StoreItemUI* card = _CurrentItem;
	_CurrentItem = nullptr;
	Log::Info(_LogTag, "购买失败");
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	CommHelper::DealPurchaseFailed(_Product, result, "GiftPackagePopup", Id(), [card] { card->OnPurchaseFailed(); });
}

} // namespace Gridwell
