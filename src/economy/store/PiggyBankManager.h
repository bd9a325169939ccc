#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Gridwell {

class ProductEntity;

struct PiggyBankParameters {
	int StartLevel = 0;
	int CoinIncreaseUnit = 0;
	int MaxCoins = 0;
	std::string ProductId;
};

// The piggy bank: coins put aside per level, sold as one product. Saved as "PiggyBankManager".
// Main thread only.
class PiggyBankManager : public Pelkan::SingleInstanceBase<PiggyBankManager>, public Pelkan::ISaveable {
public:
	// Idle below the start level or once its product was bought.
	void Initial(const PiggyBankParameters& parameters);

	std::string SaveId() const override { return "PiggyBankManager"; }
	nlohmann::ordered_json GetSaveData() override;

	// The product to sell, its coins set to the bank's content; none when the bank is idle or bought.
	std::shared_ptr<ProductEntity> GetProduct();
	void AfterPurchased();
	bool HasPurchased = false;

	PiggyBankParameters Parameters;
	int Coins = 0;
	bool HasStart = false;

	static constexpr const char* _LogTag = "PiggyBankManager";

private:
	bool isRegistered = false;
	uint64_t purchaseHandler = 0;
};

} // namespace Gridwell
