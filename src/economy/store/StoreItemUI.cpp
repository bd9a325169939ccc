#include "economy/store/StoreItemUI.h"

#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "economy/store/IAPManager.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;

constexpr Color ROW = Color::FromRgb(0xFFF7E6);
constexpr Color INK = Color::FromRgb(0x3B2A1A);
// Deep enough for small text on the cream row and for white text on them.
constexpr Color BADGE = Color::FromRgb(0xC62828);
constexpr Color SOFT = Color::FromRgb(0x5A4530);

template <class T>
T* Build(const std::string& name, GameObject* parent, float width, float height) {
	GameObject* object = Kit::Rect(name, parent, {0.5f, 0.5f}, {0, 0}, {width, height});
	T* row = object->AddComponent<T>();
	StoreItemUI::BuildInto(row, width, height);
	return row;
}

} // namespace

void StoreItemUI::BuildInto(StoreItemUI* row, float width, float height) {
	GameObject* object = row->gameObject();
	auto* element = object->AddComponent<Engine::LayoutElement>();
	element->SetPreferredWidth(width);
	element->SetPreferredHeight(height);
	row->backgroundImage = Kit::AddImage(object, Kit::Icon("panel"), ROW);
	GameObject* title = Kit::Rect("Title", object, {0, 1}, {250, -45}, {460, 70});
	row->titleText = Kit::AddLabel(title, "", 44, INK);
	row->titleText->SetAlignment(Engine::TextAnchor::MiddleLeft);
	GameObject* rewards = Kit::Rect("Rewards", object, {0, 0.5f}, {295, -15}, {560, 60});
	row->rewardText = Kit::AddLabel(rewards, "", 27, INK, Engine::Text::FontStyle::Normal);
	row->rewardText->SetAlignment(Engine::TextAnchor::MiddleLeft);
	row->textContinaer = Kit::Rect("Tip", object, {0, 0}, {250, 35}, {460, 50});
	row->tipText = Kit::AddLabel(row->textContinaer, "", 28, SOFT, Engine::Text::FontStyle::Normal);
	row->tipText->SetAlignment(Engine::TextAnchor::MiddleLeft);
	row->discountContainer = Kit::Rect("Discount", object, {1, 1}, {-60, -30}, {110, 50});
	Kit::AddPanel(row->discountContainer, BADGE);
	row->discountText = Kit::AddLabel(row->discountContainer, "", 30, Color::White());
	row->removeAds = Kit::Rect("NoAds", object, {0, 0}, {600, 35}, {150, 44});
	Kit::AddPanel(row->removeAds, SOFT);
	Kit::AddLabel(row->removeAds, "NO ADS", 26, Color::White());
	row->purchaseButton = Kit::MakeButton<KvButton>("BuyButton", object, {1, 0.5f}, {-150, -5}, {240, 100},
	                                                Kit::Icon("button_gold"), "", 0);
	row->purchaseButtonText = Kit::AddLabel(row->purchaseButton->gameObject(), "", 40, INK);
	GameObject* code = Kit::Rect("Currency", object, {1, 0}, {-150, 25}, {240, 36});
	row->currencyCodeText = Kit::AddLabel(code, "", 24, SOFT, Engine::Text::FontStyle::Normal);
	row->bottomLine = Kit::Rect("BottomLine", object, {0.5f, 0}, {0, 2}, {width - 60, 3});
	Kit::AddPanel(row->bottomLine, SOFT);
}

namespace {

std::string RewardLine(const ProductEntity& product) {
	std::string text = Engine::Format::Fill("{0} coins", product.Coins);
	for (const auto& [key, count] : product.Tools)
		text += Engine::Format::Fill("  {0} {1}", key == "LettersHint" ? "Hint" : key, count);
	return text;
}

} // namespace

StoreItemUI* StoreItemUI::Create(const std::string& name, GameObject* parent, float width, float height) {
	return Build<StoreItemUI>(name, parent, width, height);
}

void StoreItemUI::Initial(std::shared_ptr<ProductEntity> product, PurchaseAction onPurchase, const std::string&) {
	Data = std::move(product);
	purchaseAction = std::move(onPurchase);
	UpdateButton(true);
	purchaseButton->RemoveAllListeners();
	purchaseButton->AddListener([this] {
		purchaseButton->SetInteractable(false);
		if (purchaseAction)
			purchaseAction(this);
	});
	ShowAnimWhenClick = false;
}

bool StoreItemUI::EnableShow() const {
	if (!Data)
		return false;
	if (Data->ProductCagetory != ProductCagetory::OnTime && Data->IsConsumable)
		return true;
	return !UserInfo::Instance().PurchasedGoods().count(Data->Id);
}

void StoreItemUI::DoWhenHide() {
	gameObject()->SetActive(false);
}

void StoreItemUI::Hide() {
	gameObject()->SetActive(false);
}

void StoreItemUI::UpdateButton(bool show) {
	if (!EnableShow()) {
		Pelkan::Log::Info(_LogTag, "[" + (Data ? Data->Id : std::string()) + "]购买后移除");
		DoWhenHide();
		return;
	}
	purchaseButton->SetInteractable(true);
	gameObject()->SetActive(show);
	discountContainer->SetActive(Data->Discount > 0);
	if (Data->Discount > 0)
		discountText->SetText(std::to_string(Data->Discount) + "%");
	if (textContinaer) {
		textContinaer->SetActive(!Data->Describe.empty());
		tipText->SetText(Data->Describe);
	}
	if (titleText && !Data->ProductName.empty())
		titleText->SetText(Data->ProductName);
	else if (titleText && titleText->text().empty())
		titleText->SetText(Data->Id == "remove_ads" ? "REMOVE ADS" : "COINS");
	rewardText->SetText(Data->Coins > 0 || !Data->Tools.empty() ? RewardLine(*Data) : "");
	if (removeAds)
		removeAds->SetActive(Data->RemoveAds && Data->Id != "remove_ads");
	currencyCodeText->SetText("USD");
	auto price = CommHelper::GetLocalPrice(*Data);
	purchaseButtonText->SetText(price->LocalPriceString);
	currencyCodeText->SetText(price->CurrencyCode);
}

void StoreItemUI::OnPurchaseSuccess() {
	UpdateButton(true);
}

void StoreItemUI::OnPurchaseFailed() {
	UpdateButton(true);
}

void StoreItemUI::SetBgImage(bool isLast) {
	(void)isLast;
}

void StoreItemUI::ShowBottomLine(bool show) {
	if (bottomLine && gameObject()->ActiveSelf())
		bottomLine->SetActive(show);
}

PiggyBankStoreItem* PiggyBankStoreItem::Create(const std::string& name, GameObject* parent, float width, float height) {
	PiggyBankStoreItem* row = Build<PiggyBankStoreItem>(name, parent, width, height);
	row->titleText->SetText("PIGGY BANK");
	return row;
}

void PiggyBankStoreItem::Initial(std::shared_ptr<ProductEntity> product, PurchaseAction onPurchase,
                                 const std::string& source) {
	StoreItemUI::Initial(std::move(product), std::move(onPurchase), source);
}

void PiggyBankStoreItem::UpdateButton(bool) {
	if (!StoreItemUI::EnableShow()) {
		Pelkan::Log::Info(_LogTag, "金猪[" + (Data ? Data->Id : std::string()) + "](" +
		                               (Data ? Data->ProductId : std::string()) + ")购买后移除");
		DoWhenHide();
		return;
	}
	purchaseButton->SetInteractable(true);
	gameObject()->SetActive(true);
	if (GameObject* parent = gameObject()->Parent())
		parent->SetActive(true);
	discountContainer->SetActive(false);
	textContinaer->SetActive(false);
	removeAds->SetActive(false);
	rewardText->SetText(Engine::Format::Fill("{0} coins", Data->Coins));
	auto price = CommHelper::GetLocalPrice(*Data);
	purchaseButtonText->SetText(price->LocalPriceString);
	currencyCodeText->SetText(price->CurrencyCode);
}

void PiggyBankStoreItem::DoWhenHide() {
	Hide();
}

void PiggyBankStoreItem::Hide() {
	if (IsShowInStore)
		if (GameObject* parent = gameObject()->Parent())
			parent->SetActive(false);
}

} // namespace Gridwell
