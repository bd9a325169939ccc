#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"
#include "platform/base/Args.h"
#include "platform/base/Event.h"

#include <memory>
#include <optional>
#include <string>

namespace Gridwell {

class ActiveLevel;
class ProductEntity;

struct PiggyBankParameters {
	int StartLevel = 0;
	int CoinIncreaseUnit = 0;
	int MaxCoins = 0;
	std::string ProductId;
};

// The piggy bank: from its start level on every newly completed level drops coins into it, up to a cap,
// and the player may buy its whole content once. Saved as "PiggyBankManager" whenever the save store
// saves; it never saves by itself. Main thread only.
class PiggyBankManager : public Pelkan::SingleInstanceBase<PiggyBankManager>, public Pelkan::ISaveable {
public:
	struct PiggyBankContext {
		bool HasStart = false;
		int CurrentCoin = 0;
		bool HasMaxedOut = false;
		bool HasPopup = false;
		bool HasPurchased = false;
		// Looked up lazily in the catalogue; not saved.
		std::shared_ptr<ProductEntity> Product;
		std::optional<PiggyBankParameters> Parameters;

		std::string ProductId() const { return Parameters ? Parameters->ProductId : std::string(); }
	};

	// Starts the bank; none reuses the parameters of the last start. Idle below the start level, once
	// bought, or without its catalogue product.
	void Initial(std::optional<PiggyBankParameters> parameters);
	// From the settings.
	static PiggyBankParameters StartParameters();
	void LoadData();

	std::string SaveId() const override { return "PiggyBankManager"; }
	nlohmann::ordered_json GetSaveData() override;

	// Started and not bought.
	bool HasValid() const { return Context.HasStart && !Context.HasPurchased; }
	// One completed level's coins, capped at MaxCoins.
	void AddCoins();
	// The bank's product with the bank's content as its coins; null while the bank does not run.
	std::shared_ptr<ProductEntity> GetProduct();
	// Queues "PiggyBankPopup" when the rule allows: with a level, at the start of a qualifying level;
	// without one, once for the bank's lifetime once it is full.
	bool CheckPopup(const ActiveLevel* level);
	void AfterPurchased();

	PiggyBankContext Context;
	Engine::Event<> OnPurchased;

	static constexpr const char* _LogTag = "PiggyBankManager";

private:
	void FindProduct();
	void OnPurchase(const Engine::Args& data);
	void OnSynchronizedData(const Engine::Args& data);

	bool isRegistered = false;
	bool isListening = false;
};

} // namespace Gridwell
