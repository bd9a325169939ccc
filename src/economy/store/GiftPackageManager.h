#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"

#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

class ProductEntity;

// The gift packages offered beside the store: built from the product list at start-up, plus the
// dated offers handed over as JSON. Saved as the record "GiftPackageManager". Main thread only.
class GiftPackageManager : public Pelkan::SingleInstanceBase<GiftPackageManager>, public Pelkan::ISaveable {
public:
	void Initial(const std::vector<std::shared_ptr<ProductEntity>>& products);
	// Starts with the current catalogue.
	void Initial();
	bool HasStart = false;
	// Adds every record with an Id that is valid now as a one-off offer, replacing one of the same Id.
	void ParseGiftPackage(const std::string& json);

	std::string SaveId() const override { return "GiftPackageManager"; }
	nlohmann::ordered_json GetSaveData() override;

	std::vector<std::shared_ptr<ProductEntity>> Products;
	std::vector<std::shared_ptr<ProductEntity>> SpecialOffers;
	int ShowLevel = 16;
	int ShowCoins = 300;

	static constexpr const char* _LogTag = "GiftPackageManager";

private:
	bool isRegistered = false;
};

} // namespace Gridwell
