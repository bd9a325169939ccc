#pragma once

#include "platform/base/DateTime.h"
#include "platform/base/Decimal.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gridwell {

enum class ProductType { Single = 0, Combi = 1, StarterPackage = 2, DailyPackage = 3, PiggyBank = 4 };
enum class ProductCagetory { OnTime = 0, MultiTimes = 1, Subscribe = 2 };
enum class DisplayModeWhenPurchase { Default = 0, Popup = 1 };

std::string EnumName(ProductType value);
std::string EnumName(ProductCagetory value);
std::string EnumName(DisplayModeWhenPurchase value);

// One product of the catalogue, as the configuration values "ProductList" and "GiftPackageProduct"
// hold it: a JSON object read by member name, enumerations by name, date-times in the JSON facade's
// form with their kind.
class ProductEntity {
public:
	std::string Id;
	std::string ProductId;
	std::string ProductName;
	Gridwell::ProductType ProductType = Gridwell::ProductType::Single;
	Gridwell::ProductCagetory ProductCagetory = Gridwell::ProductCagetory::MultiTimes;
	bool IsShowOnStore = true;
	bool IsConsumable = true;
	// US dollars.
	Engine::Decimal Price;
	int Coins = 0;
	bool RemoveAds = false;
	std::string Describe;
	int Discount = 0;
	std::string ImageName;
	// Reward type -> count, in insertion order.
	nlohmann::ordered_map<std::string, int> Tools;
	Gridwell::DisplayModeWhenPurchase DisplayModeWhenPurchase = Gridwell::DisplayModeWhenPurchase::Default;
	std::string PopupId;
	std::optional<Engine::DateTime> BeginTime;
	std::optional<Engine::DateTime> EndTime;

	// The log line of the record.
	std::string ToString() const;
	nlohmann::ordered_json ToJson() const;
	// Tolerant: a member missing or of another kind keeps its default. Throws only for a value that is
	// not an object.
	static std::shared_ptr<ProductEntity> FromJson(const nlohmann::ordered_json& json);
	// An array of records, or none when the text is not a JSON array (the parse error is thrown).
	static std::vector<std::shared_ptr<ProductEntity>> ParseList(const std::string& text);
	static std::string ListText(const std::vector<std::shared_ptr<ProductEntity>>& products);
	// The built-in catalogue of 21 products, new records every call.
	static std::vector<std::shared_ptr<ProductEntity>> DefaultCatalogue();
};

} // namespace Gridwell
