/*
 * Keeps the local price table, starts purchases through the store bridge and carries the bridge's
 * outcomes back to the game. Price rows come from the product list, are filled from the cache
 * file, and are overwritten when the bridge reports prices, after which the cache is rewritten.
 * Bridge outcomes are copied into closures and raised as events on the main thread. The save
 * record of granted orders and pending grants must be loaded before the bridge starts, and Initial
 * keeps that order.
 */
#include "economy/store/IAPManager.h"

#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "data/save/FileHelper.h"
#include "data/save/SaveManager.h"
#include "economy/store/AndroidIAP.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/Format.h"
#include "platform/device/Device.h"

namespace Pelkan::IAP {

namespace {

using Json = nlohmann::ordered_json;
namespace Format = Engine::Format;

// Runs the action on a later frame of the main thread.
void Later(std::function<void()> action) {
	InvokeOnMainThread::Action(std::move(action));
}

// A missing key and a value of another type both give an empty string, so a damaged record does
// not throw here.
std::string Text(const Json& json, const char* key) {
	auto it = json.find(key);
	return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::string LocalPriceInfo::ToString() const {
	return Format::Fill("Id:{0},Price:{1},Price String:{2},Currency Code:{3},Currency Symbol:{4},Remove Ads:{5}",
	                    ProductId, LocalPrice.ToString(), LocalPriceString, CurrencyCode, CurrencySymbol.value_or(""),
	                    RemoveAds ? "True" : "False");
}

Json LocalPriceInfo::ToJson() const {
	Json json;
	json["ProductId"] = ProductId;
	// The decimal's text is parsed so the cache holds a JSON number: a price of 4.99 is written as
	// 4.99, not "4.99". Text that is not valid JSON would throw, which SaveData catches.
	json["LocalPrice"] = Json::parse(LocalPrice.ToString());
	json["LocalPriceString"] = LocalPriceString;
	json["CurrencyCode"] = CurrencyCode;
	// An unset symbol is written as null; FromJson accepts only strings here, so it comes back
	// unset.
	json["CurrencySymbol"] = CurrencySymbol ? Json(*CurrencySymbol) : Json();
	json["RemoveAds"] = RemoveAds;
	return json;
}

LocalPriceInfo LocalPriceInfo::FromJson(const Json& json) {
	LocalPriceInfo info;
	if (!json.is_object())
		return info;
	info.ProductId = Text(json, "ProductId");
	// A number is dumped back to text so both forms go through the same decimal parser. Text that
	// does not parse leaves the default price.
	if (auto it = json.find("LocalPrice"); it != json.end() && (it->is_number() || it->is_string()))
		if (auto price = Engine::Decimal::Parse(it->is_string() ? it->get<std::string>() : it->dump()))
			info.LocalPrice = *price;
	info.LocalPriceString = Text(json, "LocalPriceString");
	info.CurrencyCode = Text(json, "CurrencyCode");
	if (auto it = json.find("CurrencySymbol"); it != json.end() && it->is_string())
		info.CurrencySymbol = it->get<std::string>();
	info.RemoveAds = json.value("RemoveAds", false);
	return info;
}

IAPManager::IAPManager()
    : CurrencyCodeMapping{{"CNY", "CN¥"}, {"HKD", "HK$"}, {"TWD", "TW$"}, {"EUR", "€"},   {"GBP", "\xEF\xBF\xA1"},
                          {"AUD", "AU$"}, {"NZD", "NZ$"}, {"SGD", "SG$"}, {"CAD", "CA$"}, {"ZAR", "R"},
                          {"KRW", "KR₩"}, {"JPY", "JP¥"}, {"SEK", "kr"},  {"CHF", "CHF"}} {}

IAPManager::~IAPManager() = default;

std::optional<std::string> IAPManager::CurrencySymbol(const std::string& code) const {
	for (const auto& [key, symbol] : CurrencyCodeMapping)
		if (key == code)
			return symbol;
	return std::nullopt;
}

// May run again: existing rows keep their prices and only take the product's RemoveAds flag, while
// the grants, the price handler and the bridge object are each set up once. The bridge's own
// Initial is called on every run.
void IAPManager::Initial(const std::vector<std::shared_ptr<Gridwell::ProductEntity>>& products) {
	Log::Info(_LogTag, "正在初始化IAP...");
	// Comes before the bridge starts, so IsGranted already knows the saved orders when the store
	// reports its own.
	LoadGrants();
	for (const auto& product : products) {
		if (!product)
			continue;
		auto it = LocalPriceInfoSet.find(product->ProductId);
		if (it != LocalPriceInfoSet.end()) {
			it->second.RemoveAds = product->RemoveAds;
		} else {
			LocalPriceInfo info;
			info.ProductId = product->ProductId;
			info.RemoveAds = product->RemoveAds;
			LocalPriceInfoSet[product->ProductId] = info;
		}
	}
	// Runs after the rows exist, so cached prices fill rows whose price text is still empty and
	// the RemoveAds flags keep the product list's values.
	LoadLocalPrice();
	// Attached before the bridge starts, so its price report finds the handler. A second
	// attachment would refresh and save the table twice per report.
	if (!priceHandlerAttached) {
		priceHandler = Engine::Delegate<>(std::function<void()>([this] { OnInitialPriceCompleted(); }));
		IAPEvent.OnInitialPriceCompleted.Add(priceHandler);
		priceHandlerAttached = true;
	}
	if (!IAPStore)
		IAPStore = std::make_unique<AndroidIAP>(*this);
	IAPStore->Initial(products);
}

bool IAPManager::IsInitialized() const {
	return IAPStore && IAPStore->IsInitialized();
}

void IAPManager::LoadGrants() {
	if (isRegistered)
		return;
	// Set before reading, because a second pass would append every pending grant to the list
	// again.
	isRegistered = true;
	SaveManager::Instance().Register(this);
	const Json& record = SaveManager::Instance().LoadSave(this);
	if (!record.is_object())
		return;
	if (auto it = record.find("GrantedOrders"); it != record.end() && it->is_array())
		for (const Json& id : *it)
			if (id.is_string())
				GrantedOrders.insert(id.get<std::string>());
	if (auto it = record.find("PendingGrants"); it != record.end() && it->is_array()) {
		for (const Json& entry : *it) {
			if (!entry.is_object())
				continue;
			PendingGrant grant;
			grant.OrderId = Text(entry, "OrderId");
			grant.ProductId = Text(entry, "ProductId");
			grant.Id = Text(entry, "Id");
			grant.RemoveAds = entry.value("RemoveAds", false);
			grant.Source = Text(entry, "Source");
			// Only whole counts from 1 to 1073741823 are kept, so the later conversion to int
			// cannot overflow; a count of 0 or 1073741824 drops that reward alone.
			if (auto rewards = entry.find("Rewards"); rewards != entry.end() && rewards->is_object())
				for (const auto& [key, count] : rewards->items())
					if (count.is_number_integer() && count.get<int64_t>() > 0 && count.get<int64_t>() < (1 << 30))
						grant.Rewards.emplace_back(key, count.get<int>());
			// A grant needs an order id and at least one usable reward to be restored.
			if (!grant.OrderId.empty() && !grant.Rewards.empty())
				PendingGrants.push_back(std::move(grant));
		}
	}
}

// Writes the same keys that LoadGrants reads; a field added to PendingGrant has to be added in
// both places to survive a restart.
Json IAPManager::GetSaveData() {
	Json granted = Json::array();
	for (const auto& id : GrantedOrders)
		granted.push_back(id);
	Json pending = Json::array();
	for (const auto& grant : PendingGrants) {
		Json rewards = Json::object();
		for (const auto& [key, count] : grant.Rewards)
			rewards[key] = count;
		pending.push_back(Json{{"OrderId", grant.OrderId},
		                       {"ProductId", grant.ProductId},
		                       {"Id", grant.Id},
		                       {"Rewards", std::move(rewards)},
		                       {"RemoveAds", grant.RemoveAds},
		                       {"Source", grant.Source}});
	}
	Json record;
	record["GrantedOrders"] = std::move(granted);
	record["PendingGrants"] = std::move(pending);
	return record;
}

void IAPManager::LoadLocalPrice() {
	try {
		const auto path = Engine::Device::PersistentDataPath() / PRICE_CACHE_FILE;
		std::optional<std::string> text = Pelkan::Tools::FileHelper::ReadBinary(path, true);
		int count = 0;
		if (text && !text->empty()) {
			Log::Info(_LogTag, "从缓存加载商品本地化价格信息," + *text);
			// With exceptions turned off, broken text yields a discarded value, which is not an
			// object, so the table stays as it was.
			Json json = Json::parse(*text, nullptr, false);
			if (json.is_object()) {
				for (const auto& [sku, value] : json.items()) {
					// Counts every entry of the file, including those skipped below, so the logged
					// number can exceed the rows used.
					++count;
					if (!value.is_object())
						continue;
					LocalPriceInfo cached = LocalPriceInfo::FromJson(value);
					auto it = LocalPriceInfoSet.find(cached.ProductId);
					// A SKU absent from the table is taken over whole. A known row is filled only
					// while its price text is empty, so a price already received from the store is
					// not replaced by an older cached one.
					if (it == LocalPriceInfoSet.end()) {
						LocalPriceInfoSet[cached.ProductId] = cached;
					} else if (it->second.LocalPriceString.empty()) {
						it->second.LocalPrice = cached.LocalPrice;
						it->second.LocalPriceString = cached.LocalPriceString;
					}
				}
			}
		}
		Log::Info(_LogTag, Format::Fill("从缓存加载了{0}条商品本地化价格信息", count));
	} catch (const std::exception& error) {
		Log::Error(_LogTag, error.what());
	}
}

// Rewrites the whole cache from the table. A failure is logged and the prices in memory stay
// usable.
void IAPManager::SaveData() {
	try {
		Json json = Json::object();
		for (const auto& [sku, info] : LocalPriceInfoSet)
			json[sku] = info.ToJson();
		Pelkan::Tools::FileHelper::SaveBinary(Engine::Device::PersistentDataPath() / PRICE_CACHE_FILE, json.dump(),
		                                      true);
	} catch (const std::exception& error) {
		Log::Error(_LogTag, error.what());
	}
}

void IAPManager::OnInitialPriceCompleted() {
	for (auto& [sku, entry] : LocalPriceInfoSet) {
		if (!IAPStore)
			break;
		// The triple holds amount, display text and currency code, in that order. A SKU the bridge
		// has no answer for keeps what the cache gave it.
		if (auto information = IAPStore->GetProductInformation(sku)) {
			entry.LocalPrice = std::get<0>(*information);
			entry.LocalPriceString = std::get<1>(*information);
			entry.CurrencyCode = std::get<2>(*information);
			if (auto symbol = CurrencySymbol(entry.CurrencyCode))
				entry.CurrencySymbol = symbol;
		}
		Log::Info(_LogTag, "[" + sku + "]:" + entry.ToString());
	}
	SaveData();
	Log::Info(_LogTag, "本地化价格初始化完成");
}

// Reads the cache itself when the table is empty, so prices can be shown before Initial. The
// pointer leads into the map: it stays valid while the row exists, but its contents change when
// store prices arrive. An unknown SKU gives null.
const LocalPriceInfo* IAPManager::GetProductLocalPrice(const std::string& productId) {
	if (LocalPriceInfoSet.empty())
		LoadLocalPrice();
	auto it = LocalPriceInfoSet.find(productId);
	return it == LocalPriceInfoSet.end() ? nullptr : &it->second;
}

void IAPManager::BuyProduct(const std::string& sourceId, const std::string& productId,
                            std::shared_ptr<Gridwell::ProductEntity> product) {
	Log::Info(_LogTag, "[来源:" + sourceId + "]正在购买商品:" + productId + "..");
	if (IsInitialized()) {
		// An unknown SKU is only logged; the request still goes to the bridge.
		if (!LocalPriceInfoSet.count(productId))
			Log::Error(_LogTag, "商品[" + productId + "]不存在");
		// Recorded before the bridge is called, so the product is in place when an outcome
		// arrives. Without one, the old entry must go: if an offer for this SKU was tried and
		// abandoned, a later plain purchase would otherwise pick up the offer's content.
		if (product)
			inFlight[productId] = std::move(product);
		else
			inFlight.erase(productId);
		IAPStore->BuyProduct(sourceId, productId);
		return;
	}
	Log::Warn(_LogTag, "IAP未初始化");
	// The refusal takes the same event route as a store failure, so listeners handle both alike
	// and hear of it after this call has returned.
	ResultEntity result;
	result.SetValue(false, "IAP未初始化", "0");
	result.Data = productId;
	result.Remark = sourceId;
	PurchaseFailed(result);
}

// Removes the entry while handing it over, so a second call for the same SKU gives null until
// another purchase records a product.
std::shared_ptr<Gridwell::ProductEntity> IAPManager::TakeProductInFlight(const std::string& productId) {
	auto it = inFlight.find(productId);
	if (it == inFlight.end())
		return nullptr;
	auto product = it->second;
	inFlight.erase(it);
	return product;
}

void IAPManager::RestorePurchases(std::function<void(const ResultEntity&)> callback) {
	Log::Info(_LogTag, "Restoring purchases");
	if (IsInitialized()) {
		IAPStore->ResotrePurchase();
		return;
	}
	// Unlike a refused purchase, this refusal raises no event: the callback receives it before the
	// function returns.
	Log::Warn(_LogTag, "IAP未初始化");
	ResultEntity result;
	result.SetValue(false, DefaultErrorMsg, std::nullopt);
	result.Remark = "IAP未初始化";
	if (callback)
		callback(result);
}

void IAPManager::ConfirmOrder(const std::string& orderId) {
	if (IAPStore && !orderId.empty())
		IAPStore->ConfirmOrder(orderId);
}

void IAPManager::InitialSuccess() {
	Later([this] { IAPEvent.OnInitializedSuccessfully.Invoke(); });
}

void IAPManager::InitalFailed(const std::string& describe, const std::string& error) {
	Later([this, describe, error] { IAPEvent.OnInitializedFailed.Invoke(describe, error); });
}

// The entity is captured by value, as in the other raisers, because the caller's reference may be
// gone by the time the closure runs.
void IAPManager::PurchaseSuccess(const PurchaseSuccessEntity& entity) {
	Later([this, entity] { IAPEvent.OnProductPurchased.Invoke(entity); });
}

void IAPManager::PurchaseFailed(const ResultEntity& result) {
	Later([this, result] { IAPEvent.OnProductPurchasedFailed.Invoke(result); });
}

void IAPManager::InitialPriceCompleted() {
	Later([this] { IAPEvent.OnInitialPriceCompleted.Invoke(); });
}

void IAPManager::PurchasedRetrieved(const std::vector<OrderEntity>& orders) {
	Later([this, orders] { IAPEvent.OnPurchasedRetrieved.Invoke(orders); });
}

void IAPManager::RestoreCompleted(const ResultEntity& result) {
	Later([this, result] { IAPEvent.OnRestoreFinished.Invoke(result); });
}

} // namespace Pelkan::IAP
