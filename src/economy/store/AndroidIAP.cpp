/*
 * Connects the store plug-in to the IAP manager. Initial passes the SKU lists and registers this
 * object for callbacks; the callbacks then turn the plug-in's strings and JSON into entities and
 * forward them to the manager. BuyProduct leaves its source in a shared field, which the next
 * success or failure takes away. The lock covers just the shared fields and is released before
 * each call to the manager or the purchase call, since std::mutex cannot be locked twice by one
 * thread.
 */
#include "economy/store/AndroidIAP.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/Format.h"
#include "platform/device/Device.h"

#include <nlohmann/json.hpp>

namespace Pelkan::IAP {

namespace {

using Json = nlohmann::json;

// Numbers come back as their JSON text, so 990000 and "990000" read alike. A missing member or one
// of another type gives an empty string.
std::string Member(const Json& json, const char* key) {
	auto it = json.find(key);
	if (it == json.end())
		return {};
	return it->is_string() ? it->get<std::string>() : it->is_number() ? it->dump() : std::string();
}

// Millionths of the unit as an exact decimal with the trailing zeros dropped: 990000 gives 0.99.
std::optional<Engine::Decimal> FromMicros(const std::string& micros) {
	std::optional<Engine::Decimal> value = Engine::Decimal::Parse(micros);
	// Micros must be a whole number; text with decimal places is refused along with text that does
	// not parse.
	if (!value || value->Places() != 0)
		return std::nullopt;
	int64_t units = value->Units();
	int places = 6;
	// 4990000 with 6 places becomes 499 with 2, which is 4.99. Stopping at 0 places also ends the
	// loop for a zero amount.
	while (places > 0 && units % 10 == 0) {
		units /= 10;
		--places;
	}
	return Engine::Decimal(units, places);
}

} // namespace

AndroidIAP::~AndroidIAP() {
	// The plug-in holds a pointer to this object, which must not outlive it.
	Engine::StoreSdk::Instance().setCallback(nullptr);
}

void AndroidIAP::Initial(const std::vector<std::shared_ptr<Gridwell::ProductEntity>>& products) {
	std::string consumable;
	std::string unconsumable;
	std::string text;
	for (const auto& product : products) {
		if (!product)
			continue;
		(product->IsConsumable ? consumable : unconsumable) += product->ProductId + ",";
		text += "添加商品:" + product->ToString() + "\n";
	}
	Log::Info(_LogTag, text);
	try {
		Engine::StoreSdk& store = Engine::StoreSdk::Instance();
		store.setConsumableSkus(consumable);
		store.setUnconsumableSkus(unconsumable);
		// Set before init, so the setup result has a receiver.
		store.setCallback(this);
		store.init(Engine::Device::PersistentDataPath());
		std::lock_guard guard(lock);
		// Reached only when no call above threw; after an exception IsInitialized stays false.
		IsInitial = true;
	} catch (...) {
		EventLog::Instance().ReportException(_LogTag, "Android IAP初始化", std::current_exception());
	}
}

bool AndroidIAP::IsInitialized() const {
	{
		std::lock_guard guard(lock);
		if (!IsInitial)
			return false;
	}
	// Our own flag tells that init was called, and the plug-in tells whether its setup is done;
	// both are required.
	return Engine::StoreSdk::Instance().hasSetup();
}

std::optional<IIAP::PriceTriple> AndroidIAP::GetProductInformation(const std::string& productId) const {
	std::lock_guard guard(lock);
	// No list has arrived yet, which callers see just like an unknown product.
	if (!productList)
		return std::nullopt;
	for (const auto& entry : *productList)
		if (entry.productId == productId)
			return PriceTriple{entry.price_amount_micros, entry.price, entry.price_currency_code};
	return std::nullopt;
}

void AndroidIAP::BuyProduct(const std::string& source, const std::string& productId) {
	{
		std::lock_guard guard(lock);
		// Stored before the purchase starts, because the outcome may arrive on the other thread at
		// once. There is one slot, so a second purchase begun before the first ends replaces its
		// source.
		Source = source;
	}
	Engine::StoreSdk::Instance().buyProduct(productId);
}

void AndroidIAP::ResotrePurchase() {
	Log::Warn(_LogTag, "Device is not iOS, no need to call this method");
}

void AndroidIAP::ConfirmOrder(const std::string& orderId) {
	Engine::StoreSdk::Instance().confirmOrder(orderId);
}

void AndroidIAP::OnIabSetupFinish(const std::string& error) {
	// The plug-in reports success as the error text "0"; any other text is passed on as the error
	// code.
	if (error == "0") {
		Log::Info(_LogTag, "IAP初始化成功");
		manager.InitialSuccess();
		return;
	}
	Log::Error(_LogTag, "IAP初始化失败," + error);
	manager.InitalFailed(IAPManager::DefaultErrorMsg, error);
}

void AndroidIAP::OnPurchaseSucceed(const std::string& productId, const std::string& receipt,
                                   const std::string& transactionIdentifier) {
	Log::Info(_LogTag, "购买商品[" + productId + "]成功" + ",交易凭证:" + transactionIdentifier);
	PurchaseSuccessEntity entity{transactionIdentifier, productId, receipt, {}};
	{
		std::lock_guard guard(lock);
		entity.Source = Source;
		// Cleared once taken, so a purchase the store delivers later without a BuyProduct call has
		// an empty source and does not inherit this one.
		Source.clear();
	}
	manager.PurchaseSuccess(entity);
}

void AndroidIAP::OnPurchaseFailed(const std::string& productId, const std::string& errorCode,
                                  const std::string& errorMsg) {
	{
		std::lock_guard guard(lock);
		Source.clear();
	}
	ResultEntity result;
	result.SetValue(false, errorMsg, errorCode);
	// The product id travels in Data, where DealPurchaseFailed looks when it has no product.
	result.Data = productId;
	// A cancelled purchase is logged as information and not as an error, but still goes to the
	// manager as a failure.
	if (errorCode == "-1005")
		Log::Info(_LogTag, "取消购买商品[" + productId + "]");
	else
		Log::Error(_LogTag,
		           Engine::Format::Fill("购买商品[{0}]失败,{1}({2}),{3}", productId, errorMsg, errorCode, productId));
	manager.PurchaseFailed(result);
}

void AndroidIAP::OnProductConsumeFinished(const std::string& productId, const std::string& result) {
	Log::Info(_LogTag, " OnProductConsumeFinished productid = " + productId + " result = " + result);
}

std::optional<std::vector<PriceEntity>> AndroidIAP::ReadPriceList(const std::string& text) {
	// With exceptions off, broken JSON gives a discarded value, which is not an array and so ends
	// in the return below.
	Json json = Json::parse(text, nullptr, false);
	if (!json.is_array())
		return std::nullopt;
	std::vector<PriceEntity> list;
	for (const Json& entry : json) {
		if (!entry.is_object())
			continue;
		PriceEntity price;
		price.productId = Member(entry, "productId");
		// An entry with unreadable micros stays in the list with its default amount.
		if (auto micros = FromMicros(Member(entry, "price_amount_micros")))
			price.price_amount_micros = *micros;
		price.price = Member(entry, "price");
		price.price_currency_code = Member(entry, "price_currency_code");
		list.push_back(std::move(price));
	}
	return list;
}

std::vector<OrderEntity> AndroidIAP::ReadOrders(const std::string& text) {
	std::vector<OrderEntity> orders;
	Json json = Json::parse(text, nullptr, false);
	if (!json.is_array())
		return orders;
	for (const Json& entry : json) {
		if (!entry.is_object())
			continue;
		OrderEntity order;
		order.orderId = Member(entry, "orderId");
		order.packageName = Member(entry, "packageName");
		order.productId = Member(entry, "productId");
		order.purchaseTime = Member(entry, "purchaseTime");
		// A missing state counts as 0.
		order.purchaseState = entry.value("purchaseState", 0);
		order.purchaseToken = Member(entry, "purchaseToken");
		auto acknowledged = entry.find("acknowledged");
		// Only a JSON true counts as acknowledged; a missing member, a number or a string does
		// not.
		order.acknowledged = acknowledged != entry.end() && acknowledged->is_boolean() && acknowledged->get<bool>();
		orders.push_back(std::move(order));
	}
	return orders;
}

void AndroidIAP::OnProductsRetrieved(const std::string& products) {
	Log::Info(_LogTag, " OnProductsRetrieved products = " + products);
	std::optional<std::vector<PriceEntity>> list = ReadPriceList(products);
	if (!list) {
		// Every price falls back to the catalogue.
		Log::Error(_LogTag, "商品价格列表无法解析");
		// Leaves an earlier list in place and does not report the prices as complete.
		return;
	}
	{
		std::lock_guard guard(lock);
		productList = std::move(list);
	}
	// Called after the lock is released, since GetProductInformation takes the same lock and would
	// deadlock if reached from here.
	manager.InitialPriceCompleted();
}

void AndroidIAP::OnPurchasedRetrieved(const std::string& purchases) {
	std::vector<OrderEntity> orders = ReadOrders(purchases);
	// Purchase tokens stay out of the log.
	std::string text;
	for (const auto& order : orders)
		text += (text.empty() ? "" : ",") + order.orderId + "(" + order.productId + ")";
	Log::Info(_LogTag, "未消耗订单:" + text);
	manager.PurchasedRetrieved(orders);
}

} // namespace Pelkan::IAP
