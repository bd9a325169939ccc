/*
 * Converts catalogue products between ProductEntity and JSON, prints them for the log and supplies
 * the built-in catalogue. ParseList feeds each array element to FromJson, which reads every member
 * through the small helpers that fall back to a default; ListText and ToJson go the other way.
 * EnumName serves both directions, so its names are part of the stored format. A new member has to
 * be added to ToJson and FromJson alike, or it is lost on a round trip.
 */
#include "economy/store/ProductEntity.h"

#include "core/framework/CheckedNumber.h"
#include "core/framework/JSon.h"
#include "platform/base/Format.h"

#include <stdexcept>

namespace Gridwell {

namespace {

using Json = nlohmann::ordered_json;
namespace Format = Engine::Format;

// Accepts strings only: a record with the number 5 as its Id reads as if the Id were missing.
std::string Text(const Json& json, const char* key, std::string fallback = {}) {
	auto it = json.find(key);
	return it != json.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Takes a number or a numeric text, so 250 and "250" read alike. A value that does not fit int, an
// unreadable text or another kind gives the fallback.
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

// Numbers are not accepted here: 1 or 0 gives the fallback, while a boolean or a text that
// ParseBool understands is used.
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

// A missing key, a JSON null and a value that is not text all mean no date.
std::optional<Engine::DateTime> Date(const Json& json, const char* key) {
	auto it = json.find(key);
	if (it == json.end() || !it->is_string())
		return std::nullopt;
	return Engine::Format::ParseDateTime(it->get<std::string>());
}

// The JSON facade's form, which keeps the kind.
Json DateOrNull(const std::optional<Engine::DateTime>& date) {
	// A default-constructed Json is null, so an absent date is written as null instead of leaving
	// the key out, and Date reads it back as no date.
	return date ? Json(Engine::Format::IsoText(*date)) : Json();
}

// By name, or by number for older records; an unknown value keeps the default.
template <class E>
E EnumValue(const Json& json, const char* key, E fallback, std::initializer_list<E> values) {
	auto it = json.find(key);
	if (it == json.end())
		return fallback;
	// Only the listed values can be recognised, so a new enumerator must also join the list at the
	// call. For ProductType, "PiggyBank" and the number 4 both match, while "piggybank" and the
	// text "4" give the fallback.
	for (E value : values) {
		if ((it->is_string() && it->get<std::string>() == EnumName(value)) ||
		    (it->is_number_integer() && it->get<int64_t>() == static_cast<int64_t>(value)))
			return value;
	}
	return fallback;
}

std::string Bool(bool value) {
	return value ? "True" : "False";
}

// Makes one built-in product. The tools are either empty or exactly three counts in the order
// Shuffle, Search, LettersHint: {5, 3, 1} gives 5, 3 and 1. A list of any other length leaves
// Tools empty.
std::shared_ptr<ProductEntity> Row(const std::string& id, ProductType type, ProductCagetory category, bool onStore,
                                   bool consumable, const char* price, int coins, std::vector<int> tools,
                                   bool removeAds, int discount, const std::string& name = {},
                                   const std::string& image = {}) {
	auto product = std::make_shared<ProductEntity>();
	product->Id = id;
	product->ProductId = id;
	product->ProductType = type;
	product->ProductCagetory = category;
	product->IsShowOnStore = onStore;
	product->IsConsumable = consumable;
	// The price is passed as text so that it never goes through a binary floating-point value. It
	// must be a text Decimal::Parse accepts, as the result is dereferenced without a check.
	product->Price = *Engine::Decimal::Parse(price);
	product->Coins = coins;
	if (tools.size() == 3) {
		product->Tools["Shuffle"] = tools[0];
		product->Tools["Search"] = tools[1];
		product->Tools["LettersHint"] = tools[2];
	}
	product->RemoveAds = removeAds;
	product->Discount = discount;
	product->ProductName = name;
	product->ImageName = image;
	return product;
}

} // namespace

// These names are written by ToJson and compared by EnumValue, so changing one makes stored
// records with the old name fall back to the default.
std::string EnumName(ProductType value) {
	switch (value) {
	case ProductType::Single:
		return "Single";
	case ProductType::Combi:
		return "Combi";
	case ProductType::StarterPackage:
		return "StarterPackage";
	case ProductType::DailyPackage:
		return "DailyPackage";
	case ProductType::PiggyBank:
		return "PiggyBank";
	}
	// A value outside the enumeration prints as its number in text form, for example "9", which
	// EnumValue does not read back.
	return std::to_string(static_cast<int>(value));
}

std::string EnumName(ProductCagetory value) {
	switch (value) {
	case ProductCagetory::OnTime:
		return "OnTime";
	case ProductCagetory::MultiTimes:
		return "MultiTimes";
	case ProductCagetory::Subscribe:
		return "Subscribe";
	}
	return std::to_string(static_cast<int>(value));
}

std::string EnumName(DisplayModeWhenPurchase value) {
	// With two modes only, anything other than Popup prints as Default.
	return value == DisplayModeWhenPurchase::Popup ? "Popup" : "Default";
}

std::string ProductEntity::ToString() const {
	std::string tools;
	// The comma goes before every entry but the first, giving for example
	// "Shuffle:5,Search:3,LettersHint:1", and an empty text when there are no tools.
	for (const auto& [key, count] : Tools)
		tools += (tools.empty() ? "" : ",") + Format::Fill("{0}:{1}", key, count);
	return Format::Fill("Product Id:{0},Product Type:{1},Product Category:{2},IsShowOnStore{3},Price:${4},Coins:{5},"
	                    "Remove Ads:{6},IsConsumable:{7},Discount:{8}%,DisplayModeWhenPurchase:{9},PopupId:{10},"
	                    "Tools:{11}",
	                    ProductId, EnumName(ProductType), EnumName(ProductCagetory), Bool(IsShowOnStore),
	                    Price.ToString(), Coins, Bool(RemoveAds), Bool(IsConsumable), Discount,
	                    EnumName(DisplayModeWhenPurchase), PopupId, tools);
}

Json ProductEntity::ToJson() const {
	Json tools = Json::object();
	for (const auto& [key, count] : Tools)
		tools[key] = count;
	Json json;
	json["Id"] = Id;
	json["ProductId"] = ProductId;
	json["ProductName"] = ProductName;
	json["ProductType"] = EnumName(ProductType);
	json["ProductCagetory"] = EnumName(ProductCagetory);
	json["IsShowOnStore"] = IsShowOnStore;
	json["IsConsumable"] = IsConsumable;
	// Parsing the decimal's text makes the price a JSON number, 3.99 rather than "3.99"; FromJson
	// accepts both forms.
	json["Price"] = Json::parse(Price.ToString());
	json["Coins"] = Coins;
	json["RemoveAds"] = RemoveAds;
	json["Describe"] = Describe;
	json["Discount"] = Discount;
	json["ImageName"] = ImageName;
	json["Tools"] = std::move(tools);
	json["DisplayModeWhenPurchase"] = EnumName(DisplayModeWhenPurchase);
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
	using Type = Gridwell::ProductType;
	using Category = Gridwell::ProductCagetory;
	// Inside the class the plain names ProductType and ProductCagetory mean the data members,
	// which is why the enumerations are reached through the aliases Type and Category.
	product->ProductType =
	    EnumValue(json, "ProductType", Type::Single,
	              {Type::Single, Type::Combi, Type::StarterPackage, Type::DailyPackage, Type::PiggyBank});
	product->ProductCagetory = EnumValue(json, "ProductCagetory", Category::MultiTimes,
	                                     {Category::OnTime, Category::MultiTimes, Category::Subscribe});
	product->IsShowOnStore = Flag(json, "IsShowOnStore", true);
	product->IsConsumable = Flag(json, "IsConsumable", true);
	if (auto it = json.find("Price"); it != json.end() && (it->is_number() || it->is_string())) {
		// A numeric price is turned back into its JSON text, so 5.99 reaches Decimal as "5.99". A
		// text that does not parse keeps the default price.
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
		// Each entry is checked alone: one whose count gives no int is left out and the others
		// stay.
		for (const auto& [key, value] : it->items())
			if (std::optional<int> count = Pelkan::CheckedNumber<int>(value))
				product->Tools[key] = *count;
	}
	using Mode = Gridwell::DisplayModeWhenPurchase;
	product->DisplayModeWhenPurchase =
	    EnumValue(json, "DisplayModeWhenPurchase", Mode::Default, {Mode::Default, Mode::Popup});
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
	// FromJson throws for an element that is not an object, so one such element fails the whole
	// list; an empty array gives an empty list.
	for (const Json& record : json)
		products.push_back(FromJson(record));
	return products;
}

// Every pointer must be set, as each is dereferenced. The text is compact, and dump throws if a
// string is not valid UTF-8.
std::string ProductEntity::ListText(const std::vector<std::shared_ptr<ProductEntity>>& products) {
	Json json = Json::array();
	for (const auto& product : products)
		json.push_back(product->ToJson());
	return json.dump();
}

// Lists the products in a fixed order, each row giving id, type, category, store display,
// consumable, price, coins, tools, ad removal and discount, then an optional name and image. Since
// each call makes new records, changing the Coins of one list does not reach another. Here
// remove_ads is the only product that is not consumable, and the piggy bank, starter and daily
// rows are not shown on the store.
std::vector<std::shared_ptr<ProductEntity>> ProductEntity::DefaultCatalogue() {
	using T = Gridwell::ProductType;
	constexpr auto Once = Gridwell::ProductCagetory::OnTime;
	constexpr auto Multi = Gridwell::ProductCagetory::MultiTimes;
	const std::string gift = "Images/StoreImages/GiftPackage";
	std::vector<std::shared_ptr<ProductEntity>> rows{
	    Row("piggy_bank", T::PiggyBank, Once, false, true, "3.99", 990, {}, false, 0),
	    Row("combi_offer_1", T::Combi, Multi, true, true, "5.99", 1500, {2, 2, 2}, false, 30, "BIG BUNDLE"),
	    Row("combi_offer_2", T::Combi, Multi, true, true, "12.99", 3425, {5, 5, 5}, false, 40, "SUPER BUNDLE"),
	    Row("combi_offer_3", T::Combi, Multi, true, true, "24.99", 6000, {15, 15, 15}, false, 50, "HUGE BUNDLE"),
	    Row("combi_offer_4", T::Combi, Multi, true, true, "49.99", 13625, {25, 25, 25}, true, 60, "MEGA BUNDLE"),
	    Row("combi_offer_5", T::Combi, Multi, true, true, "99.99", 33000, {50, 50, 50}, true, 80, "ULTIMATE BUNDLE"),
	    Row("remove_ads", T::Single, Once, true, false, "2.99", 0, {}, true, 0, "", "Images/StoreImages/RemoveAds"),
	    Row("deal_offer_1", T::Single, Multi, true, true, "0.99", 250, {}, false, 0),
	    Row("deal_offer_2", T::Single, Multi, true, true, "2.99", 750, {}, false, 0),
	    Row("deal_offer_3", T::Single, Multi, true, true, "4.99", 1375, {}, false, 10),
	    Row("deal_offer_4", T::Single, Multi, true, true, "9.99", 3000, {}, false, 20),
	    Row("deal_offer_5", T::Single, Multi, true, true, "19.99", 6500, {}, false, 30),
	    Row("deal_offer_6", T::Single, Multi, true, true, "39.99", 13250, {}, true, 40),
	    Row("deal_offer_7", T::Single, Multi, true, true, "79.99", 39250, {}, true, 100),
	    Row("starter_package_1", T::StarterPackage, Multi, false, true, "1.99", 425, {5, 3, 1}, false, 100,
	        "STARTER KIT", gift),
	    Row("starter_package_2", T::StarterPackage, Multi, false, true, "0.99", 225, {2, 1, 1}, false, 100,
	        "STARTER KIT", gift),
	    Row("daily_package_1", T::DailyPackage, Once, false, true, "5.99", 2725, {2, 1, 1}, false, 100, "BIG BUNDLE"),
	    Row("daily_package_2", T::DailyPackage, Once, false, true, "12.99", 7300, {3, 5, 3}, false, 150,
	        "SUPER BUNDLE"),
	    Row("daily_package_3", T::DailyPackage, Once, false, true, "24.99", 12925, {12, 12, 12}, false, 150,
	        "HUGE BUNDLE"),
	    Row("daily_package_4", T::DailyPackage, Once, false, true, "49.99", 31875, {25, 25, 25}, false, 200,
	        "MEGA BUNDLE"),
	    Row("daily_package_5", T::DailyPackage, Once, false, true, "99.99", 63750, {50, 50, 50}, false, 200,
	        "ULTIMATE BUNDLE"),
	};
	// Row has no parameter for Describe, so it is set afterwards by position. Index 6 is
	// remove_ads, after the piggy bank at 0 and the five combi offers at 1 to 5; a row inserted
	// before it shifts the index.
	rows[6]->Describe = "Remove Ads";
	return rows;
}

} // namespace Gridwell
