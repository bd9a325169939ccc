#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"
#include "platform/base/DateTime.h"
#include "platform/base/Decimal.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Gridwell {

class ProductEntity;

// The gift packages: at most one time-limited offer at a time, chosen from the dated theme packs, then
// once the starter packs, then daily packs priced by what the player spent. An offer joins the catalogue
// when chosen, pops up once (from then on it is listed in the store) and lasts until it ends or is
// bought. Saved as the record "GiftPackageManager". Main thread only.
class GiftPackageManager : public Pelkan::SingleInstanceBase<GiftPackageManager>, public Pelkan::ISaveable {
public:
	enum class GiftPackageType { None = 0, NewUser = 1, OneTime = 2, Special = 3 };

	struct GiftPackageContext {
		std::shared_ptr<ProductEntity> CurrentGiftPackage;
		GiftPackageType CurrentGiftPackageType = GiftPackageType::None;
		bool HasShowNewUserGiftPackage = false;
		int GiftPackageIndex = -1;
		Engine::DateTime LastShowGiftPackageTime;
		bool HasPopup = false;
	};

	GiftPackageManager();

	// Start-up with the catalogue as it stands.
	void Initial(const std::vector<std::shared_ptr<ProductEntity>>& products);
	// Evaluates and establishes the current offer.
	void Initial();
	// Merges dated theme packs (a JSON array of products).
	void ParseGiftPackage(const std::string& json);
	// The saved list: a pack that began on an earlier day stays while it runs.
	void ParseGiftPackage(const std::string& json, bool fromSave);
	bool EnableShowGiftPackage() const;
	// True when the popup was queued.
	bool ShowGiftPackage(bool isClick, bool autoTrigger);
	std::pair<bool, std::shared_ptr<ProductEntity>> CanShowGiftPackageTimer() const;
	void DealAfterPurchaseCurrentGiftPackage();

	std::string SaveId() const override { return "GiftPackageManager"; }
	nlohmann::ordered_json GetSaveData() override;

	static std::string TypeName(GiftPackageType type);

	bool HasStart = false;
	GiftPackageContext Context;
	std::vector<std::shared_ptr<ProductEntity>> _ProductList;
	std::vector<std::shared_ptr<ProductEntity>> _SpecialProductList;
	bool HasPurchaseGiftPackage = false;
	std::pair<int, int> _ShowGiftConditions{16, 300};
	// The UTC clock; tests set their own.
	std::function<Engine::DateTime()> Clock;

	static constexpr const char* _LogTag = "GiftPackageManager";

private:
	Engine::DateTime Now() const;
	void ReadConditions();
	void SelectNewUserGiftPackage();
	void SelectDailyGiftPackage();
	Engine::Decimal CalculateUserMaxPrice() const;
	void ShowInStore();
	std::string GenerateId(const std::string& productId) const;
	void DownloadImages();

	bool isRegistered = false;
	uint64_t purchaseHandler = 0;
};

} // namespace Gridwell
