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

// One product of the catalogue, as the configuration values "ProductList" and "GiftPackageProduct"
// hold it: a JSON object read by member name. Dates are "yyyy-MM-dd HH:mm:ss" texts or null.
class ProductEntity {
public:
	std::string Id;
	std::string ProductId;
	std::string ProductName;
	Gridwell::ProductType ProductType = Gridwell::ProductType::Single;
	Gridwell::ProductCagetory ProductCagetory = Gridwell::ProductCagetory::OnTime;
	bool IsShowOnStore = true;
	bool IsConsumable = true;
	Engine::Decimal Price;
	int Coins = 0;
	bool RemoveAds = false;
	std::string Describe;
	int Discount = 0;
	std::string ImageName;
	// Reward type -> count, in insertion order.
	nlohmann::ordered_map<std::string, int> Tools;
	int DisplayModeWhenPurchase = 0;
	std::string PopupId;
	std::optional<Engine::DateTime> BeginTime;
	std::optional<Engine::DateTime> EndTime;

	nlohmann::ordered_json ToJson() const;
	// Tolerant: a member missing or of another kind keeps its default. Throws only for a value that is
	// not an object.
	static std::shared_ptr<ProductEntity> FromJson(const nlohmann::ordered_json& json);
	// An array of records, or none when the text is not a JSON array (the parse error is thrown).
	static std::vector<std::shared_ptr<ProductEntity>> ParseList(const std::string& text);
	static std::string ListText(const std::vector<std::shared_ptr<ProductEntity>>& products);
};

} // namespace Gridwell
