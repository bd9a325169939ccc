#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"

#include <string>

namespace Gridwell {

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

	PiggyBankParameters Parameters;
	int Coins = 0;
	bool HasStart = false;

	static constexpr const char* _LogTag = "PiggyBankManager";

private:
	bool isRegistered = false;
};

} // namespace Gridwell
