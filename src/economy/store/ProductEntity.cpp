#include "economy/store/ProductEntity.h"

#include "core/framework/CheckedNumber.h"
#include "core/framework/JSon.h"
#include "platform/base/Format.h"

#include <stdexcept>

namespace Gridwell {

namespace {

using Json = nlohmann::ordered_json;
namespace Format = Engine::Format;

std::string Text(const Json& json, const char* key, std::string fallback = {}) {
	auto it = json.find(key);
	return it != json.end() && it->is_string() ? it->get<std::string>() : fallback;
}

int Int(const Json& json, const char* key, int fallback) {
	auto it = json.find(key);
	if (it == json.end())
		return fallback;
	if (it->is_number())
		return Pelkan::CheckedNumber<int>(*it).value_or(fallback);
	if (it->is_string())
		return Format::ParseInt(it->get<std::string>()).value_or(fallback);
	return fallback;
}

bool Flag(const Json& json, const char* key, bool fallback) {
	auto it = json.find(key);
	if (it == json.end())
		return fallback;
	if (it->is_boolean())
		return it->get<bool>();
	if (it->is_string())
		return Format::ParseBool(it->get<std::string>()).value_or(fallback);
	return fallback;
}

std::optional<Engine::DateTime> Date(const Json& json, const char* key) {
	auto it = json.find(key);
	if (it == json.end() || !it->is_string())
		return std::nullopt;
	return Format::ParseDateTime(it->get<std::string>());
}

Json DateOrNull(const std::optional<Engine::DateTime>& date) {
	return date ? Json(Format::DateTimeText(*date)) : Json();
}

} // namespace

Json ProductEntity::ToJson() const {
	Json tools = Json::object();
	for (const auto& [key, count] : Tools)
		tools[key] = count;
	Json json;
	json["Id"] = Id;
	json["ProductId"] = ProductId;
	json["ProductName"] = ProductName;
	json["ProductType"] = static_cast<int>(ProductType);
	json["ProductCagetory"] = static_cast<int>(ProductCagetory);
	json["IsShowOnStore"] = IsShowOnStore;
	json["IsConsumable"] = IsConsumable;
	json["Price"] = Json::parse(Price.ToString());
	json["Coins"] = Coins;
	json["RemoveAds"] = RemoveAds;
	json["Describe"] = Describe;
	json["Discount"] = Discount;
	json["ImageName"] = ImageName;
	json["Tools"] = std::move(tools);
	json["DisplayModeWhenPurchase"] = DisplayModeWhenPurchase;
	json["PopupId"] = PopupId;
	json["BeginTime"] = DateOrNull(BeginTime);
	json["EndTime"] = DateOrNull(EndTime);
	return json;
}

std::shared_ptr<ProductEntity> ProductEntity::FromJson(const Json& json) {
	if (!json.is_object())
		throw std::invalid_argument("a product record is not a JSON object");
	auto product = std::make_shared<ProductEntity>();
	product->Id = Text(json, "Id");
	product->ProductId = Text(json, "ProductId");
	product->ProductName = Text(json, "ProductName");
	product->ProductType = static_cast<Gridwell::ProductType>(Int(json, "ProductType", 0));
	product->ProductCagetory = static_cast<Gridwell::ProductCagetory>(Int(json, "ProductCagetory", 0));
	product->IsShowOnStore = Flag(json, "IsShowOnStore", true);
	product->IsConsumable = Flag(json, "IsConsumable", true);
	if (auto it = json.find("Price"); it != json.end() && (it->is_number() || it->is_string())) {
		std::string text = it->is_string() ? it->get<std::string>() : it->dump();
		if (auto price = Engine::Decimal::Parse(text))
			product->Price = *price;
	}
	product->Coins = Int(json, "Coins", 0);
	product->RemoveAds = Flag(json, "RemoveAds", false);
	product->Describe = Text(json, "Describe");
	product->Discount = Int(json, "Discount", 0);
	product->ImageName = Text(json, "ImageName");
	if (auto it = json.find("Tools"); it != json.end() && it->is_object()) {
		for (const auto& [key, value] : it->items())
			if (std::optional<int> count = Pelkan::CheckedNumber<int>(value))
				product->Tools[key] = *count;
	}
	product->DisplayModeWhenPurchase = Int(json, "DisplayModeWhenPurchase", 0);
	product->PopupId = Text(json, "PopupId");
	product->BeginTime = Date(json, "BeginTime");
	product->EndTime = Date(json, "EndTime");
	return product;
}

std::vector<std::shared_ptr<ProductEntity>> ProductEntity::ParseList(const std::string& text) {
	Json json = Pelkan::Json::JSon::Parse(text);
	if (!json.is_array())
		throw std::invalid_argument("the product list is not a JSON array");
	std::vector<std::shared_ptr<ProductEntity>> products;
	for (const Json& record : json)
		products.push_back(FromJson(record));
	return products;
}

std::string ProductEntity::ListText(const std::vector<std::shared_ptr<ProductEntity>>& products) {
	Json json = Json::array();
	for (const auto& product : products)
		json.push_back(product->ToJson());
	return json.dump();
}

} // namespace Gridwell
