/*
 * Turns store outcomes into profile changes, popups, toasts and event records. A successful
 * purchase is entered in the granted orders and, when it has rewards, in the pending grants, then
 * saved before its reward popup opens and before the store is asked to confirm. The rewards stay
 * pending until the OnCredited callback removes the grant, and OpenPending offers again those
 * still left. The order id links these steps. Failures, restores and the display price with its
 * dollar fallback are handled here too.
 */
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/MsgBox.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/ResPath.h"
#include "economy/rewards/IRewardCollection.h"
#include "economy/rewards/RewardRecords.h"
#include "economy/store/IAPManager.h"
#include "economy/store/ProductEntity.h"
#include "economy/store/StoreHooks.h"
#include "platform/base/Format.h"

#include <algorithm>

namespace Gridwell {

namespace {

using Pelkan::Log;
using Pelkan::IAP::IAPManager;
using Pelkan::IAP::PendingGrant;
namespace Format = Engine::Format;

// Works for any container of key and count pairs, so it serves both the product's tools and a
// grant's reward list; with ";" two tools give "Shuffle:2;Search:1".
template <class Counts>
std::string Pairs(const Counts& counts, const char* separator) {
	std::string text;
	for (const auto& [key, count] : counts)
		text += (text.empty() ? "" : separator) + Format::Fill("{0}:{1}", key, count);
	return text;
}

// The pointer leads into the PendingGrants vector and is valid only until that vector changes, so
// it must not be kept.
const PendingGrant* FindGrant(const std::string& orderId) {
	for (const auto& grant : IAPManager::Instance().PendingGrants)
		if (grant.OrderId == orderId)
			return &grant;
	return nullptr;
}

} // namespace

// The order of steps matters: a known order is turned away first, the profile and the grant are
// then changed together and saved, and the store's confirmation comes last. A stop before the save
// leaves the order unconfirmed; a stop after it leaves the grant on record.
void CommHelper::DealWhenPurchaseSuccess(std::shared_ptr<ProductEntity> product,
                                         const Pelkan::IAP::PurchaseSuccessEntity& purchase) {
	IAPManager& iap = IAPManager::Instance();
	if (!product) {
		Log::Error(_LogTag, "找不到商品[" + purchase.ProductId + "]");
		return;
	}
	if (!purchase.OrderId.empty() && iap.IsGranted(purchase.OrderId)) {
		// Granted before a stop that came ahead of the store's confirmation.
		Log::Info(_LogTag, "订单[" + purchase.OrderId + "]已发放,不再重复发放");
		iap.ConfirmOrder(purchase.OrderId);
		return;
	}
	UserInfo& user = UserInfo::Instance();
	user.PurchasedGoods().insert(product->Id);
	PlayAudio(ResPath::ShoppingCompletedAudio);

	PendingGrant grant;
	grant.OrderId =
	    purchase.OrderId.empty() ? product->ProductId + "_" + std::to_string(Now().Ticks()) : purchase.OrderId;
	grant.ProductId = product->ProductId;
	grant.Id = product->Id;
	grant.RemoveAds = product->RemoveAds;
	grant.Source = purchase.Source;
	// Tools go in before coins, and the popup's text keeps this order, as in "Shuffle:2,Coin:100".
	for (const auto& [key, count] : product->Tools)
		grant.Rewards.emplace_back(key, count);
	if (product->Coins > 0)
		grant.Rewards.emplace_back("Coin", product->Coins);
	iap.GrantedOrders.insert(grant.OrderId);
	const bool hasRewards = !grant.Rewards.empty();
	// A grant without rewards is not queued: there would be nothing to collect, and Open reads the
	// first reward without checking for one.
	if (hasRewards)
		iap.PendingGrants.push_back(grant);

	if (product->RemoveAds) {
		user.PurchasedGoods().insert(ResPath::RemoveAdsProductId);
		RemoveAds();
		// With rewards, the reward popup tells the player of the purchase, so the toast is left
		// out.
		if (!hasRewards)
			Pelkan::MsgBox::Toast("Purchase Success");
	}
	if (product->ProductId == ResPath::DailyPuzzleVipProductId) {
		user.HasPurchaseVip = true;
		Pelkan::MsgBox::Toast("Purchase Success");
	}
	RemoveUnpurchasableProduct();
	user.Purchase(product->Price);
	// One save holds the purchase and what it still owes the player.
	Pelkan::SaveManager::Instance().Save();
	if (hasRewards)
		PurchaseRewards::Open(grant.OrderId, purchase.Source.empty() || purchase.Source == "StorePopup");
	Pelkan::EventManager::Instance().SendEvent("Purchase", Engine::MakeArgs(product));
	if (StoreHooks::UpdateUserInfo) {
		std::string ids;
		for (const auto& id : user.PurchasedGoods())
			ids += (ids.empty() ? "" : ",") + id;
		nlohmann::ordered_json members;
		// Parsing the decimal's text puts the cost in as a JSON number and not as a string.
		members["Costs"] = nlohmann::ordered_json::parse(user.Costs().ToString());
		members["PurchasedIds"] = ids;
		members["RemoveAds"] = user.RemoveAds();
		StoreHooks::UpdateUserInfo(UserInfoEx::GetKey(user), members);
	}
	auto entity = CreateEventEntity("IAPManager", Pelkan::EventCategory::PurchaseSuccess,
	                                EnumName(product->ProductType), product->Id,
	                                Format::Fill("购买{0}成功,金额:{1}", product->ProductId, product->Price.ToString()),
	                                Pelkan::EventPriority::Normal);
	entity->AddParameter("Money", product->Price.ToString());
	entity->AddParameter("Coin", std::to_string(product->Coins));
	entity->AddParameter("Tools", Pairs(product->Tools, ";"));
	entity->AddParameter("IsRemoveAds", product->RemoveAds ? "True" : "False");
	entity->AddParameter("SourceId", purchase.Source);
	entity->AddParameter("OrderId", purchase.OrderId);
	entity->AddParameter("Receipt", purchase.Receipt);
	Pelkan::EventLog::Instance().Info(entity);
	// Only now may the store let the order go.
	iap.ConfirmOrder(purchase.OrderId);
}

void CommHelper::DealPurchaseFailed(std::shared_ptr<ProductEntity> product, const Pelkan::ResultEntity& result,
                                    const std::string& callerType, const std::string& sourceId,
                                    std::function<void()> completion) {
	(void)sourceId;
	// A missing code becomes empty text, which matches neither case below and so gives the general
	// failure message.
	const std::string code = result.ErrorCode.value_or("");
	if (code == "-1005")
		Pelkan::MsgBox::Toast("You canceled the purchase .");
	else if (code == "0")
		Pelkan::MsgBox::Toast(IAPManager::DefaultErrorMsg);
	else
		Pelkan::MsgBox::Toast("Purchase failed,please try again later.");
	// Without a product both ids fall back to the product id the store bridge put in Data.
	const std::string id = product ? product->Id : result.Data;
	const std::string productId = product ? product->ProductId : result.Data;
	Pelkan::EventLog::Instance().Info(CreateEventEntity(callerType, Pelkan::EventCategory::PurchaseFailed, code, id,
	                                                    "购买[" + productId + "]失败," + result.ErrorMsg,
	                                                    Pelkan::EventPriority::Normal));
	if (completion)
		completion();
}

std::shared_ptr<Pelkan::IAP::LocalPriceInfo> CommHelper::GetLocalPrice(const ProductEntity& product) {
	IAPManager& iap = IAPManager::Instance();
	const Pelkan::IAP::LocalPriceInfo* entry = iap.GetProductLocalPrice(product.ProductId);
	// The store's price is used only when its text, its currency code and a symbol for that code
	// are all there. The caller gets a copy, so changing it does not touch the manager's entry.
	if (entry && !entry->LocalPriceString.empty() && !entry->CurrencyCode.empty() &&
	    iap.CurrencySymbol(entry->CurrencyCode))
		return std::make_shared<Pelkan::IAP::LocalPriceInfo>(*entry);
	auto fallback = std::make_shared<Pelkan::IAP::LocalPriceInfo>();
	fallback->ProductId = product.ProductId;
	fallback->LocalPrice = product.Price;
	// The catalogue price is shown as dollars: 0.99 gives "$0.99".
	fallback->LocalPriceString = "$" + product.Price.ToString();
	fallback->CurrencyCode = "USD";
	fallback->RemoveAds = product.RemoveAds;
	return fallback;
}

void CommHelper::AfterRestoreFinished(const Pelkan::ResultEntity& result) {
	Log::Info("OnRestoreFinished",
	          Format::Fill("Success:{0}, ProductId:{1}, errorCode:{2}, errorMsg:{3}", result.Success ? "True" : "False",
	                       result.Data, result.ErrorCode.value_or(""), result.ErrorMsg));
	if (!result.Success) {
		Pelkan::MsgBox::Toast("Restore purchases failed.");
		return;
	}
	const Pelkan::IAP::LocalPriceInfo* entry = IAPManager::Instance().GetProductLocalPrice(result.Data);
	// Ads are removed only if the restored product is in the price list and carries the flag; the
	// success toast shows either way.
	if (entry && entry->RemoveAds)
		RemoveAds();
	Pelkan::MsgBox::Toast("Restore purchases succeed.");
}

// Opens the popup for a pending grant, and does nothing if the order has no grant left or there is
// no popup manager. The grant stays in the list, so closing without collecting loses nothing.
void PurchaseRewards::Open(const std::string& orderId, bool atOnce) {
	const PendingGrant* grant = FindGrant(orderId);
	Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance();
	if (!grant || !popups)
		return;
	// The id is captured by value, since the callback runs later, when the grant pointer may no
	// longer be valid.
	auto collected = [orderId] { Collected(orderId); };
	if (grant->Rewards.size() > 1) {
		auto entity = std::make_shared<MultiRewardEntity>();
		for (const auto& [key, count] : grant->Rewards)
			entity->Rewards[key] = count;
		entity->RemoveAds = grant->RemoveAds;
		entity->Title = "Purchase";
		entity->SubTitle = Pairs(grant->Rewards, ",");
		entity->Remark = "购买";
		entity->OnCredited = collected;
		if (atOnce)
			popups->Show("ComboRewardPopup", Engine::MakeArgs(entity));
		else
			popups->Insert("ComboRewardPopup", Engine::MakeArgs(entity));
		return;
	}
	auto reward = std::make_shared<RewardEntity>();
	reward->Title = "Purchase";
	// Relies on the grant having at least one reward, which holds because empty grants are not
	// queued.
	reward->RewardType = grant->Rewards.begin()->first;
	reward->RewardQuantity = grant->Rewards.begin()->second;
	reward->RemoveAds = grant->RemoveAds;
	reward->OnCredited = collected;
	if (atOnce)
		popups->Show("SingleRewardPopup", Engine::MakeArgs(reward));
	else
		popups->Insert("SingleRewardPopup", Engine::MakeArgs(reward));
}

void PurchaseRewards::OpenPending() {
	// The ids are copied first, so the loop does not depend on PendingGrants, which Collected
	// replaces.
	std::vector<std::string> ids;
	for (const auto& grant : IAPManager::Instance().PendingGrants)
		ids.push_back(grant.OrderId);
	// Inserted last first, so they show in the order bought.
	for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
		Log::Info(IAPManager::_LogTag, "未领取的购买奖励,订单[" + *it + "]");
		Open(*it, false);
	}
}

// Rebuilds the list without the collected order. An id that is not in it changes nothing, so a
// repeated call does no harm. Only the list in memory changes here; nothing is saved.
void PurchaseRewards::Collected(const std::string& orderId) {
	auto& pending = IAPManager::Instance().PendingGrants;
	std::vector<PendingGrant> kept;
	for (auto& grant : pending)
		if (grant.OrderId != orderId)
			kept.push_back(std::move(grant));
	pending = std::move(kept);
}

} // namespace Gridwell
