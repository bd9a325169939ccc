/*
 * Builds the rows of a sales screen and fills them from a product. BuildInto creates the parts
 * once; Initial then stores the product and the purchase action, and UpdateButton redraws the row
 * from Data, so the same row can be filled again with another product. A click disables the buy
 * button and hands the row to the action, and the button stays disabled until UpdateButton runs
 * again, normally through OnPurchaseSuccess or OnPurchaseFailed. The piggy bank row shares the
 * layout but replaces the refresh and hide steps, because it switches its whole section and its
 * particles along with itself.
 */
#include "economy/store/StoreItemUI.h"

#include "core/framework/Log.h"
#include "core/pages/ViewKit.h"
#include "core/themes/FrequencySpriteSource.h"
#include "core/themes/KvButton.h"
#include "data/cache/CacheHelper.h"
#include "data/cache/ResourceHelper.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ResPath.h"
#include "economy/rewards/RewardItemUI.h"
#include "economy/store/IAPManager.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/Format.h"
#include "platform/device/SafePath.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <filesystem>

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
constexpr float REWARD_ICON = 48;
constexpr float PULSE_SCALE = 1.05f;
constexpr double PULSE_SECONDS = 0.3;
constexpr const char* STORE_IMAGES = "Images/StoreImages/";

// Adds the row component to a new object and has BuildInto fill it, so a derived row type gets the
// same parts as a plain one.
template <class T>
T* Build(const std::string& name, GameObject* parent, float width, float height) {
	GameObject* object = Kit::Rect(name, parent, {0.5f, 0.5f}, {0, 0}, {width, height});
	T* row = object->AddComponent<T>();
	StoreItemUI::BuildInto(row, width, height);
	return row;
}

} // namespace

// Creates all the parts except headerImage, which stays null unless it is set elsewhere; SetImage
// then returns at once. The order matters for drawing, as the background is added before the parts
// that lie on it.
void StoreItemUI::BuildInto(StoreItemUI* row, float width, float height) {
	GameObject* object = row->gameObject();
	// Gives the layout of the parent the row's size, since the rows are stacked in a column.
	auto* element = object->AddComponent<Engine::LayoutElement>();
	element->SetPreferredWidth(width);
	element->SetPreferredHeight(height);
	row->backgroundImage = Kit::AddImage(object, Kit::Icon("panel"), ROW);
	// A row inside a section is a plain cream strip; only the section's last row gets the rounded sprite.
	object->AddComponent<Kit::PlainPanel>();
	GameObject* title = Kit::Rect("Title", object, {0, 1}, {250, -45}, {460, 70});
	row->titleText = Kit::AddLabel(title, "", 44, INK);
	row->titleText->SetAlignment(Engine::TextAnchor::MiddleLeft);
	GameObject* rewards = Kit::Rect("Rewards", object, {0, 0.5f}, {295, -15}, {560, 60});
	row->rewardItem = RewardItemUI::BuildInline(rewards, REWARD_ICON, 28, INK);
	row->textContinaer = Kit::Rect("Tip", object, {0, 0}, {250, 35}, {460, 50});
	row->tipText = Kit::AddLabel(row->textContinaer, "", 28, SOFT, Engine::Text::FontStyle::Normal);
	row->tipText->SetAlignment(Engine::TextAnchor::MiddleLeft);
	row->discountContainer = Kit::Rect("Discount", object, {1, 1}, {-60, -30}, {110, 50});
	Kit::AddPanel(row->discountContainer, BADGE);
	row->discountText = Kit::AddLabel(row->discountContainer, "", 30, Color::White());
	row->removeAds = Kit::Rect("NoAds", object, {0, 0}, {600, 35}, {150, 44});
	Kit::AddPanel(row->removeAds, SOFT);
	Kit::AddLabel(row->removeAds, "NO ADS", 26, Color::White());
	// The button is made with an empty caption; the price gets a label of its own, so that
	// UpdateButton can reach it through purchaseButtonText.
	row->purchaseButton = Kit::MakeButton<KvButton>("BuyButton", object, {1, 0.5f}, {-150, -5}, {240, 100},
	                                                Kit::Icon("button_gold"), "", 0);
	row->purchaseButtonText = Kit::AddLabel(row->purchaseButton->gameObject(), "", 40, INK);
	GameObject* code = Kit::Rect("Currency", object, {1, 0}, {-150, 25}, {240, 36});
	row->currencyCodeText = Kit::AddLabel(code, "", 24, INK);
	// Centred and 60 narrower than the row: a row 880 wide gets a line of 820, with 30 free on
	// either side.
	row->bottomLine = Kit::Rect("BottomLine", object, {0.5f, 0}, {0, 2}, {width - 60, 3});
	Kit::AddPanel(row->bottomLine, SOFT);
}

namespace {

// The reward view's counts: the tools, with the coins under "Coin" (also when 0).
IRewardItemUI::Counts RewardCounts(const ProductEntity& product) {
	IRewardItemUI::Counts counts;
	for (const auto& [key, count] : product.Tools)
		counts[key] = count;
	// Written after the tools, so a tool entry that is also named "Coin" is replaced by the
	// product's own coin count.
	counts["Coin"] = product.Coins;
	return counts;
}

} // namespace

StoreItemUI* StoreItemUI::Create(const std::string& name, GameObject* parent, float width, float height) {
	return Build<StoreItemUI>(name, parent, width, height);
}

// May be called again on a row in use. Data has to be set before UpdateButton, which reads it, and
// the action may be null, as it is for rows made ahead of time.
void StoreItemUI::Initial(std::shared_ptr<ProductEntity> product, PurchaseAction onPurchase, const std::string&) {
	Data = std::move(product);
	purchaseAction = std::move(onPurchase);
	UpdateButton(true);
	// Without this a refilled row would keep its earlier listener as well, and one click would
	// start the purchase twice.
	purchaseButton->RemoveAllListeners();
	purchaseButton->AddListener([this] {
		// Blocks a second click while the purchase runs; UpdateButton enables the button again.
		purchaseButton->SetInteractable(false);
		if (purchaseAction)
			purchaseAction(this);
	});
	// Each Initial switches the press animation off, so a caller that wants it must set the flag
	// afterwards.
	ShowAnimWhenClick = false;
}

// Consumables outside the OnTime category can be bought again and stay on show. A non-consumable
// or an OnTime product disappears once its Id is among the purchased goods. A row without a
// product is never shown.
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

// Redraws the whole row from Data. With show false the contents are still refreshed but the row
// stays hidden; a product that may no longer be sold is hidden whatever show says.
void StoreItemUI::UpdateButton(bool show) {
	if (!EnableShow()) {
		Pelkan::Log::Info(_LogTag, "[" + (Data ? Data->Id : std::string()) + "]购买后移除");
		DoWhenHide();
		return;
	}
	purchaseButton->SetInteractable(true);
	gameObject()->SetActive(show);
	// A discount of 30 reads "30%"; at 0 or below the badge is hidden and its old text doesn't
	// matter.
	discountContainer->SetActive(Data->Discount > 0);
	if (Data->Discount > 0)
		discountText->SetText(std::to_string(Data->Discount) + "%");
	if (textContinaer) {
		textContinaer->SetActive(!Data->Describe.empty());
		tipText->SetText(Data->Describe);
	}
	// The product's name wins. Without one, a title that was set before is kept, and only an empty
	// title gets one of the two defaults.
	if (titleText && !Data->ProductName.empty())
		titleText->SetText(Data->ProductName);
	else if (titleText && titleText->text().empty())
		titleText->SetText(Data->Id == "remove_ads" ? "REMOVE ADS" : "COINS");
	SetImage(true);
	if (rewardItem)
		rewardItem->Initial(RewardCounts(*Data));
	// The mark is for goods that remove the ads as an extra; the remove_ads product says so in its
	// title already.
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

void StoreItemUI::OnPointerDown(Engine::PointerEventData&) {
	if (!ShowAnimWhenClick)
		return;
	Engine::Transform* transform = gameObject()->GetTransform();
	// Ends a pulse that is still running, so that quick presses don't leave two tweens pulling at
	// the same scale.
	Engine::Tweens::Kill(transform);
	// The row may be destroyed during the 0.3 s of growing, so the callback holds a Ref and
	// shrinks the row only if it still exists.
	Engine::Ref<GameObject> row(gameObject());
	Engine::TransformTweens::Scale(transform, PULSE_SCALE, PULSE_SECONDS)->OnComplete([row] {
		if (GameObject* live = row.Get())
			Engine::TransformTweens::Scale(live->GetTransform(), 1.0f, PULSE_SECONDS);
	});
}

void StoreItemUI::SetImage(bool change) {
	if (!change || !headerImage || !Data)
		return;
	const std::string& name = Data->ImageName;
	if (name.empty()) {
		headerImage->gameObject()->SetActive(false);
		return;
	}
	// UpdateButton calls this on every refresh; a picture that is already shown isn't loaded
	// again.
	if (headerImage->sprite() && shownImageName == name)
		return;
	std::shared_ptr<const Engine::Sprite> sprite;
	// The prefix picks the source: "Images/StoreImages/coins" comes from the cache, while a plain
	// "offer.png" is looked up in the download folder.
	if (Engine::Format::StartsWith(name, STORE_IMAGES)) {
		if (CacheHelper* cache = CacheHelper::Instance())
			sprite = cache->GetProductImage(name);
	} else {
		Pelkan::Log::Info(_LogTag, "正在从下载目录加载商品[" + Data->ProductId + "]的图片");
		// The name comes with the remote offer: it must stay a file of the download folder.
		auto file = Engine::SafeJoin(ResPath::DownloadImagePath(), name);
		if (!file || !std::filesystem::exists(*file)) {
			Pelkan::Log::Error(_LogTag, "文件" + (file ? file->string() : ResPath::DownloadImagePath() + name) + "不存在");
			return;
		}
		const Engine::RectF size = Engine::RectTransform::Of(headerImage->gameObject())->rect();
		sprite = Pelkans::Resource::ResourceHelper::ReadSprite(file->string(), static_cast<int>(size.width),
		                                                       static_cast<int>(size.height));
	}
	// shownImageName stays unchanged after a failed load, so the next refresh tries again.
	if (!sprite)
		return;
	headerImage->SetSprite(sprite);
	shownImageName = name;
	headerImage->gameObject()->SetActive(true);
}

void StoreItemUI::SetBgImage(bool isLast) {
	if (!backgroundImage)
		return;
	FrequencySpriteSource* sprites = FrequencySpriteSource::Instance();
	// Without the sprite source the last row stays a plain strip like the others.
	backgroundImage->SetSprite(isLast && sprites ? sprites->BottomRoundBkg() : nullptr);
	backgroundImage->SetType(Engine::Image::Type::Sliced);
}

void StoreItemUI::ShowBottomLine(bool show) {
	// Tests the row's own state and not the hierarchy, because the store sets the lines while the
	// section around the row is still inactive. A hidden row keeps its line as it was.
	if (bottomLine && gameObject()->ActiveSelf())
		bottomLine->SetActive(show);
}

PiggyBankStoreItem* PiggyBankStoreItem::Create(const std::string& name, GameObject* parent, float width, float height) {
	PiggyBankStoreItem* row = Build<PiggyBankStoreItem>(name, parent, width, height);
	row->titleText->SetText("PIGGY BANK");
	// Coins sparkling over the row while the bank is on sale.
	row->piggyBgParticle = Kit::Fill("PiggyParticle", row->gameObject())->AddComponent<Engine::ParticleSystem>();
	row->piggyBgParticle->emitFromRect = true;
	row->piggyBgParticle->startSpeed = 30;
	row->piggyBgParticle->startSize = 14;
	row->piggyBgParticle->emissionRate = 6;
	row->piggyBgParticle->startColor = Color::FromRgb(0xFFD54A);
	return row;
}

void PiggyBankStoreItem::Initial(std::shared_ptr<ProductEntity> product, PurchaseAction onPurchase,
                                 const std::string& source) {
	StoreItemUI::Initial(std::move(product), std::move(onPurchase), source);
}

// The argument is ignored: the row shows whenever its product can still be bought.
void PiggyBankStoreItem::UpdateButton(bool) {
	if (!StoreItemUI::EnableShow()) {
		Pelkan::Log::Info(_LogTag, "金猪[" + (Data ? Data->Id : std::string()) + "](" +
		                               (Data ? Data->ProductId : std::string()) + ")购买后移除");
		DoWhenHide();
		return;
	}
	SetParticle(true);
	purchaseButton->SetInteractable(true);
	gameObject()->SetActive(true);
	// Hide switches off the section and not the row, so showing the row has to switch the section
	// on again.
	if (GameObject* parent = gameObject()->Parent())
		parent->SetActive(true);
	discountContainer->SetActive(false);
	textContinaer->SetActive(false);
	removeAds->SetActive(false);
	rewardItem->Initial({{"Coin", Data->Coins}});
	auto price = CommHelper::GetLocalPrice(*Data);
	purchaseButtonText->SetText(price->LocalPriceString);
	currencyCodeText->SetText(price->CurrencyCode);
}

void PiggyBankStoreItem::DoWhenHide() {
	SetParticle(false);
	Hide();
}

void PiggyBankStoreItem::SetParticle(bool show) {
	if (!piggyBgParticle || piggyBgParticle->isPlaying() == show)
		return;
	if (show)
		piggyBgParticle->Play();
	else
		piggyBgParticle->Stop(true);
}

// Hides the parent, so that no empty section is left in the column. With IsShowInStore false
// nothing is switched off.
void PiggyBankStoreItem::Hide() {
	if (IsShowInStore)
		if (GameObject* parent = gameObject()->Parent())
			parent->SetActive(false);
}

} // namespace Gridwell
