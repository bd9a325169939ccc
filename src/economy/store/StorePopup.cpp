/*
 * Runs the store popup: it builds the sections, fills them from the configured product list and
 * leads a purchase from the click to its result. BeforeShow either refreshes the rows of the last
 * opening or, on the first opening and after a product change, starts Build, which goes on to
 * DisplayData behind a loading mask. StoreItems maps product ids to the rows on show, while pool
 * owns the reusable bundle and deal rows. CurrentItem is the row whose purchase is awaited, and
 * the shop events that answer it are attached only between BeforeShow and BeforeHide.
 */
#include "economy/store/StorePopup.h"

#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "core/pages/Toast.h"
#include "core/pages/ViewKit.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/store/GiftPackage.h"
#include "economy/store/IAPManager.h"
#include "economy/store/PiggyBankManager.h"
#include "economy/store/ProductEntity.h"
#include "economy/store/StoreItemUI.h"
#include "platform/app/App.h"
#include "platform/base/Format.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace Gridwell {

namespace {

namespace Kit = ViewKit;
using Engine::Color;
using Engine::GameObject;
using Pelkan::Log;
using Pelkan::IAP::IAPManager;

constexpr Color TEXT_COLOR = Color::FromRgb(0x3B2A1A);
constexpr float ROW_WIDTH = 880;
constexpr float ROW_HEIGHT = 190;
constexpr float BLANK_HEIGHT = 16;

// Created with height 0; the column stacks the rows that are added to it later.
GameObject* Section(const std::string& name, GameObject* parent) {
	GameObject* section = Engine::RectTransform::Create(name, parent);
	Engine::RectTransform* rect = Engine::RectTransform::Of(section);
	rect->SetSizeDelta({ROW_WIDTH, 0});
	Kit::Column(section, 12);
	return section;
}

// The store's listed rows: a bundle (several rewards) or a deal (one reward), both sold many times.
enum class RowKind { None, Bundle, Deal };

// Only products flagged for the store and sold many times get a listed row. A starter or daily
// package yields None here and is picked through IsGift instead.
RowKind KindOf(const ProductEntity& product) {
	if (!product.IsShowOnStore || product.ProductCagetory != ProductCagetory::MultiTimes)
		return RowKind::None;
	if (product.ProductType == ProductType::Combi)
		return RowKind::Bundle;
	return product.ProductType == ProductType::Single ? RowKind::Deal : RowKind::None;
}

bool IsGift(const ProductEntity& product) {
	return product.ProductType == ProductType::StarterPackage || product.ProductType == ProductType::DailyPackage;
}

} // namespace

// The sections are stacked in the order of their creation, so moving a block here moves it on the
// screen. The "show more" button and the header are children of the panel and don't scroll along.
void StorePopup::BuildView() {
	GameObject* panel = Kit::PopupFrame(this, {0, -40}, {980, 1640});
	header = Kit::Rect("Header", panel, {0.5f, 1}, {0, -80}, {800, 110});
	Kit::AddLabel(header, "STORE", 72, TEXT_COLOR);
	Kit::PopupCloseButton(this, panel);
	GameObject* scroll = Kit::Rect("Scroll", panel, {0.5f, 0}, {0, 790}, {920, 1300});
	GameObject* content = Kit::ScrollColumn(scroll, 24, {0, 0, 8, 8})->gameObject();
	scrollRect = scroll->GetComponent<Engine::ScrollRect>();
	removeAdsContainer = Section("RemoveAdsSection", content);
	removeAds = StoreItemUI::Create("remove_ads", removeAdsContainer, ROW_WIDTH, ROW_HEIGHT);
	giftPackageContainer = Section("GiftPackageSection", content);
	giftPackage = GiftPackage::Create("GiftPackage", giftPackageContainer, ROW_WIDTH, ROW_HEIGHT);
	piggyBankContainer = Section("PiggyBankSection", content);
	PiggyBankItem = PiggyBankStoreItem::Create("PiggyBankItem", piggyBankContainer, ROW_WIDTH, ROW_HEIGHT);
	oneTimeGoodContianer = Section("BundleSection", content);
	// A gap between the bundles and the deals; DisplayData shows it only when there are bundles
	// above it.
	GameObject* blank = Engine::RectTransform::Create("Blank", content);
	Engine::RectTransform::Of(blank)->SetSizeDelta({ROW_WIDTH, BLANK_HEIGHT});
	blank->AddComponent<Engine::LayoutElement>()->SetPreferredHeight(BLANK_HEIGHT);
	blankObjList.push_back(blank);
	dealGoodContainer = Section("DealSection", content);
	showMoreButton = Kit::MakeButton<KvButton>("ShowMoreButton", panel, {0.5f, 0}, {0, 80}, {420, 100},
	                                           Kit::Icon("button_blue"), "SHOW MORE", 44);
	// The loading mask covers only the scroll area.
	maskLayerContianer = scroll;
}

void StorePopup::Initialize() {
	// The view is built once; a button that is already set means that the parts exist.
	if (!showMoreButton)
		BuildView();
	Pelkan::Popup::Initialize();
	showMoreButton->AddListener([this] { OnShowMore(); });
	auto& events = Pelkan::EventManager::Instance();
	// Only notes the change. The rows are rebuilt at the next BeforeShow, not under the player's
	// hands.
	events.RegisterEventHandler("ProductInfoChanged", [this](const Engine::Args&) { HasRenew = true; });
	events.RegisterEventHandler("RemoveAds", [this](const Engine::Args&) {
		// Before the first fill there is no such row, so the lookup may find nothing.
		if (auto it = StoreItems.find("remove_ads"); it != StoreItems.end())
			it->second->UpdateButton(true);
		if (UserInfo::Instance().RemoveAds())
			removeAdsContainer->SetActive(false);
	});
	// The products kept back until the player asks for more.
	StoreItemsIdExceptWithMoreBtn = {"combi_offer_3", "combi_offer_4", "combi_offer_5", "deal_offer_3",
	                                 "deal_offer_4",  "deal_offer_5",  "deal_offer_6",  "deal_offer_7"};
	ShowMoreBtnFlag = ConfigHelper::Instance().ShowMoreButtonFlag;
	// The delegates are kept as members because Attach must remove the very ones it added.
	refreshHandler = Engine::Delegate<>(this, &StorePopup::RenewUI);
	priceHandler = Engine::Delegate<>(std::function<void()>([this] {
		Log::Info(_LogTag, "获取本地化价格完成,正在刷新界面...");
		RenewUI();
	}));
	setupFailedHandler = Engine::Delegate<const std::string&, const std::string&>(
	    std::function<void(const std::string&, const std::string&)>(
	        [](const std::string& describe, const std::string&) { Pelkan::MsgBox::Toast(describe); }));
	purchasedHandler =
	    Engine::Delegate<const Pelkan::IAP::PurchaseSuccessEntity&>(this, &StorePopup::OnProductPurchased);
	failedHandler = Engine::Delegate<const Pelkan::ResultEntity&>(this, &StorePopup::OnProductPurchasedFailed);
	restoreHandler = Engine::Delegate<const Pelkan::ResultEntity&>(
	    std::function<void(const Pelkan::ResultEntity&)>(CommHelper::AfterRestoreFinished));
}

// Calls must come in pairs, true from BeforeShow and false from BeforeHide, so that a closed store
// doesn't react to shop events.
void StorePopup::Attach(bool attach) {
	auto& events = IAPManager::Instance().IAPEvent;
	if (attach) {
		events.OnInitializedSuccessfully.Add(refreshHandler);
		events.OnInitialPriceCompleted.Add(priceHandler);
		events.OnInitializedFailed.Add(setupFailedHandler);
		events.OnProductPurchased.Add(purchasedHandler);
		events.OnProductPurchasedFailed.Add(failedHandler);
		events.OnRestoreFinished.Add(restoreHandler);
	} else {
		events.OnInitializedSuccessfully.Remove(refreshHandler);
		events.OnInitialPriceCompleted.Remove(priceHandler);
		events.OnInitializedFailed.Remove(setupFailedHandler);
		events.OnProductPurchased.Remove(purchasedHandler);
		events.OnProductPurchasedFailed.Remove(failedHandler);
		events.OnRestoreFinished.Remove(restoreHandler);
	}
}

void StorePopup::BeforeShow(const Engine::Args& inData) {
	Pelkan::Popup::BeforeShow(inData);
	Attach(true);
	hasPurchase = false;
	// The flag can only go from true to false here: once the player has opened the full list, it
	// stays open for this popup.
	if (ShowMoreBtnFlag)
		ShowMoreBtnFlag = ConfigHelper::Instance().ShowMoreButtonFlag;
	// The quick path: the rows of the last opening still match the products and only need a
	// refresh.
	if (!HasRenew && !StoreItems.empty()) {
		for (auto& [id, row] : StoreItems) {
			row->UpdateButton(true);
			row->ShowDiscountAnim();
			// Has to follow UpdateButton(true), which has just shown the row again.
			if (ShowMoreBtnFlag && StoreItemsIdExceptWithMoreBtn.count(id))
				row->DoWhenHide();
		}
		// The bank's product can differ from the one at the last opening, so its row is filled
		// anew and not just refreshed.
		InitialPiggyBank();
		return;
	}
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Show(Engine::RectTransform::Of(maskLayerContianer), true, nullptr);
	for (GameObject* section :
	     {oneTimeGoodContianer, dealGoodContainer, piggyBankContainer, removeAdsContainer, giftPackageContainer})
		section->SetActive(false);
	// Hidden while the rows are built. Each way out of Build and DisplayData shows the close
	// button again, or the player couldn't leave.
	closeButton->SetActive(false);
	header->SetActive(false);
	showMoreButton->gameObject()->SetActive(false);
	// A fill that was cut off halfway would leave the flag set, and DisplayData would then wait
	// for it without end.
	IsLoadingUI = false;
	StartCoroutine(Build());
	HasRenew = false;
}

Engine::Routine StorePopup::Build() {
	// Gives the loading mask a frame before the work starts.
	co_await Engine::Wait::NextFrame();
	const auto& products = ConfigHelper::Instance().ProductList;
	if (products.empty()) {
		Log::Info(_LogTag, "缺少初始化参数");
		Pelkan::MsgBox::Toast("Lack of initialization parameters");
		// Nothing to show: the player can still leave.
		if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
			mask->Hide();
		closeButton->SetActive(true);
		co_return;
	}
	if (!IAPManager::Instance().IsInitialized())
		IAPManager::Instance().Initial(products);
	co_await DisplayData();
}

// Takes a pooled row of this section whose Data is null, or makes a new one. The caller must fill
// the row before asking for the next, since a row counts as free until Initial sets its Data.
StoreItemUI* StorePopup::RowFor(const std::shared_ptr<ProductEntity>& product, GameObject* section) {
	for (StoreItemUI* row : pool)
		if (!row->Data && row->gameObject()->Parent() == section) {
			return row;
		}
	StoreItemUI* row = StoreItemUI::Create("Row", section, ROW_WIDTH, ROW_HEIGHT);
	pool.push_back(row);
	(void)product;
	return row;
}

// Spreads the cost of creating rows over the opening animation, one row a frame. The rows get no
// purchase action, as DisplayData fills them again before they are offered.
Engine::Routine StorePopup::MakeRowsAhead() {
	for (const auto& product : ConfigHelper::Instance().ProductList) {
		const RowKind kind = product ? KindOf(*product) : RowKind::None;
		if (kind == RowKind::None)
			continue;
		const bool bundle = kind == RowKind::Bundle;
		// The same rows, in the same order, as DisplayData takes them; it fills them again.
		RowFor(product, bundle ? oneTimeGoodContianer : dealGoodContainer)->Initial(product, nullptr, Id());
		co_await Engine::Wait::NextFrame();
	}
	// Texts are drawn at the popup's scale, which its opening zoom changes for its first frames.
	co_await Engine::Wait::Seconds(0.25f);
	Engine::App* app = Engine::App::Current();
	// Prepares the view a piece per frame until it reports that it is done, and gives way as soon
	// as the real fill begins.
	while (app && !IsLoadingUI && !Engine::UISystem::Prepare(gameObject(), app->GetRenderer(), 2.0))
		co_await Engine::Wait::NextFrame();
}

// Fills all the sections in one go once the opening is over. The order counts: the rows are
// released first, then filled, then cut down to the short list, and only at the end does the mask
// go.
Engine::Routine StorePopup::DisplayData() {
	Engine::RoutineHandle ahead = StartCoroutine(MakeRowsAhead());
	// Half a second for making rows ahead: about 30 frames at 60 a second, less the quarter second
	// kept for drawing. What isn't ready by then is created by RowFor below.
	co_await Engine::Wait::Seconds(0.5f);
	if (ahead.IsRunning())
		StopCoroutine(ahead);
	// Two fills at once would take rows from the same pool, so a later one waits for the flag.
	while (IsLoadingUI)
		co_await Engine::Wait::Seconds(0.2f);
	IsLoadingUI = true;
	for (StoreItemUI* row : pool) {
		// An empty Data is what marks a row as free for RowFor.
		row->Data = nullptr;
		row->gameObject()->SetActive(false);
	}
	StoreItems.clear();
	co_await Engine::Wait::NextFrame();
	const auto products = ConfigHelper::Instance().ProductList;
	auto purchase = [this](StoreItemUI* row) { OnPurchase(row); };
	if (!UserInfo::Instance().RemoveAds()) {
		std::shared_ptr<ProductEntity> found;
		for (const auto& product : products)
			if (product && product->IsShowOnStore && product->Id == "remove_ads") {
				found = product;
				break;
			}
		if (found) {
			removeAds->Initial(found, purchase, Id());
			StoreItems[found->Id] = removeAds;
			removeAds->ShowBottomLine(false);
			// Set after Initial, which clears the flag.
			removeAds->ShowAnimWhenClick = true;
			removeAdsContainer->SetActive(true);
		} else {
			// Missing from the list, the product is only logged, and its section stays off since
			// BeforeShow.
			Log::Error(_LogTag, "找不到商品[remove_ads]");
		}
	}
	InitialPiggyBank();
	int bundles = 0;
	int deals = 0;
	int gifts = 0;
	StoreItemUI* lastDeal = nullptr;
	for (const auto& product : products) {
		const RowKind kind = product ? KindOf(*product) : RowKind::None;
		if (kind == RowKind::None)
			continue;
		const bool bundle = kind == RowKind::Bundle;
		StoreItemUI* row = RowFor(product, bundle ? oneTimeGoodContianer : dealGoodContainer);
		row->Initial(product, purchase, Id());
		// Keyed by Id, the same key the "show more" list and the "RemoveAds" handler look up.
		StoreItems[product->Id] = row;
		if (bundle) {
			row->ShowDiscountAnim();
			row->ShowAnimWhenClick = true;
			++bundles;
		} else {
			row->ShowBottomLine(true);
			// Each deal starts as a middle row, with a line and no rounding; the last one is
			// changed after the loop, when it is known. With 5 deals, rows 1 to 4 keep their lines
			// and row 5 gets the rounded bottom.
			row->SetBgImage(false);
			lastDeal = row;
			++deals;
		}
	}
	if (lastDeal) {
		lastDeal->ShowBottomLine(false);
		lastDeal->SetBgImage(true);
	}
	oneTimeGoodContianer->SetActive(bundles > 0);
	for (GameObject* blank : blankObjList)
		blank->SetActive(bundles > 0);
	dealGoodContainer->SetActive(deals > 0);
	const Engine::DateTime now = CommHelper::Now();
	for (const auto& product : products) {
		// A gift needs an end time that is still ahead; one without an end time is passed over.
		// The first match wins, as there is a single gift row.
		if (product && product->IsShowOnStore && IsGift(*product) && product->EndTime && *product->EndTime > now) {
			giftPackage->Initial(product, purchase, "");
			StoreItems[product->Id] = giftPackage;
			giftPackage->ShowAnimWhenClick = true;
			giftPackageContainer->SetActive(true);
			++gifts;
			break;
		}
	}
	// Runs after the rows are filled, because Initial shows them. The end of the section moves up
	// with the cut, so the last row of the short list gets the rounded bottom as well.
	if (ShowMoreBtnFlag) {
		for (auto& [id, row] : StoreItems)
			if (StoreItemsIdExceptWithMoreBtn.count(id))
				row->DoWhenHide();
		if (auto it = StoreItems.find(LastIdWithMoreBtn); it != StoreItems.end()) {
			it->second->ShowBottomLine(false);
			it->second->SetBgImage(true);
		}
	}
	// Only bundles, deals and the gift are counted; the remove-ads row and the piggy bank are not.
	if (bundles + deals + gifts > 0) {
		Log::Info(_LogTag, Engine::Format::Fill("折扣商品:{0},普通商品:{1},大礼包:{2}", bundles, deals, gifts));
		// 1 is the top of the list.
		if (scrollRect)
			scrollRect->SetVerticalNormalizedPosition(1);
		closeButton->SetActive(true);
		header->SetActive(true);
		showMoreButton->gameObject()->SetActive(ShowMoreBtnFlag);
	} else {
		Log::Info(_LogTag, "商品列表没有数据");
		Pelkan::MsgBox::Toast("There is no purchasable commodity");
		closeButton->SetActive(true);
	}
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	IsLoadingUI = false;
}

// The bank's own offer comes first. Without one, the first piggy bank product of the list is shown
// if ShowAllPackageOnStore is set, and otherwise the section is switched off.
void StorePopup::InitialPiggyBank() {
	std::shared_ptr<ProductEntity> product = PiggyBankManager::Instance().GetProduct();
	if (!product && ConfigHelper::Instance().ShowAllPackageOnStore)
		for (const auto& candidate : ConfigHelper::Instance().ProductList)
			if (candidate && candidate->ProductType == ProductType::PiggyBank) {
				product = candidate;
				break;
			}
	if (!product) {
		piggyBankContainer->SetActive(false);
		return;
	}
	// Initial ends in the row's UpdateButton, which switches the section on, so it isn't done
	// here.
	PiggyBankItem->Initial(
	    product, [this](StoreItemUI* row) { OnPurchase(row); }, Id());
	StoreItems[product->Id] = PiggyBankItem;
}

// Clears the flag in the configuration too, which BeforeShow reads.
void StorePopup::OnShowMore() {
	ShowMoreBtnFlag = false;
	ConfigHelper::Instance().ShowMoreButtonFlag = false;
	showMoreButton->gameObject()->SetActive(false);
	for (auto& [id, row] : StoreItems)
		if (StoreItemsIdExceptWithMoreBtn.count(id)) {
			// Goes through UpdateButton, so goods that were bought in the meantime stay hidden.
			row->UpdateButton(true);
			row->ShowDiscountAnim();
		}
	if (auto it = StoreItems.find(LastIdWithMoreBtn); it != StoreItems.end()) {
		// Undoes the rounded end that DisplayData gave to this row, as more rows now follow it.
		it->second->ShowBottomLine(true);
		it->second->SetBgImage(false);
	}
}

void StorePopup::OnPurchase(StoreItemUI* row) {
	// Remembered for the result events, which name a product but not a row.
	CurrentItem = row;
	std::shared_ptr<ProductEntity> product = row->Data;
	if (!product)
		return;
	if (product->DisplayModeWhenPurchase == DisplayModeWhenPurchase::Popup) {
		// That popup sells and tells the player of a failure; the store only hears of its close.
		CurrentItem = nullptr;
		if (auto* popups = Pelkan::PopupManager::Instance())
			popups->Show(
			    product->PopupId,
			    [this, product](bool cancelled, const Engine::Args&) {
				    auto it = StoreItems.find(product->ProductId);
				    if (it == StoreItems.end())
					    return;
				    if (!cancelled)
					    hasPurchase = true;
				    it->second->OnPurchaseSuccess();
			    },
			    Engine::MakeArgs(product));
		return;
	}
	Log::Info(_LogTag, "点击购买商品:" + product->Id);
	// The result arrives later through OnProductPurchased or OnProductPurchasedFailed, and the
	// mask stays up until one of them takes it down or the popup closes.
	IAPManager::Instance().BuyProduct(Id(), product->ProductId, product);
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Show(animContainer, true, nullptr);
	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity(
	    _LogTag, Pelkan::EventCategory::Purchase, _LogTag, product->Id,
	    Engine::Format::Fill("购买商品[{0}],金额:{1}", product->ProductId, product->Price.ToString()),
	    Pelkan::EventPriority::Normal));
}

void StorePopup::OnProductPurchased(const Pelkan::IAP::PurchaseSuccessEntity& purchase) {
	// The event may concern a product sold elsewhere; only the one awaited here changes the store.
	if (!CurrentItem || !CurrentItem->Data || CurrentItem->Data->ProductId != purchase.ProductId)
		return;
	Log::Info(_LogTag, "购买成功");
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	// Keeps CloseButtonClick from offering the free coins tip to a player who has just bought
	// something.
	hasPurchase = true;
	CurrentItem->OnPurchaseSuccess();
	CurrentItem = nullptr;
}

void StorePopup::OnProductPurchasedFailed(const Pelkan::ResultEntity& result) {
	// For a failure the product id comes in the result's Data.
	if (!CurrentItem || !CurrentItem->Data || CurrentItem->Data->ProductId != result.Data)
		return;
	Log::Info(_LogTag, "购买失败");
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	// Kept in a local because CurrentItem is cleared first: by the time the failure is dealt with,
	// the store no longer awaits a purchase.
	StoreItemUI* row = CurrentItem;
	CurrentItem = nullptr;
	row->OnPurchaseFailed();
	CommHelper::DealPurchaseFailed(row->Data, result, "StorePopup", Id(), nullptr);
}

void StorePopup::RenewUI() {
	// While the short list is on, a held-back id such as "deal_offer_4" gets show = false: its
	// price is refreshed but the row stays hidden.
	for (auto& [id, row] : StoreItems)
		row->UpdateButton(!(ShowMoreBtnFlag && StoreItemsIdExceptWithMoreBtn.count(id)));
	if (UserInfo::Instance().RemoveAds())
		removeAdsContainer->SetActive(false);
}

void StorePopup::CloseButtonClick() {
	if (auto* toast = Pelkan::Toast::Instance())
		toast->Hide(false);
	// The tip about free coins is only for players who leave without a purchase and can watch a
	// reward ad.
	if (!hasPurchase && CommHelper::EnabledShowRewardAd())
		if (auto* popups = Pelkan::PopupManager::Instance())
			popups->Insert("FreeCoinCollectTipsPopup");
	Hide(true, {});
}

void StorePopup::BeforeHide() {
	Attach(false);
	// A purchase may still be pending at this point, and its mask would otherwise outlive the
	// popup.
	if (auto* mask = Pelkan::LoadingMaskLayer::Instance())
		mask->Hide();
	if (scrollRect)
		scrollRect->SetVerticalNormalizedPosition(1);
	// Stops the effects of a closed store; the particles start again when BeforeShow updates the
	// row.
	if (piggyBankContainer->ActiveSelf())
		PiggyBankItem->SetParticle(false);
	if (giftPackageContainer->ActiveSelf())
		giftPackage->StopBgAnim();
	Pelkan::Popup::BeforeHide();
}

} // namespace Gridwell
