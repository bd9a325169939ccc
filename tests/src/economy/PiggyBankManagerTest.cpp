/*
 * Follows the piggy bank from its start conditions through filling and offering to being bought.
 * The bank, the user record, the catalogue and the event manager are shared instances, so the
 * fixture resets the record, the purchases and the product list before each test. A test sets the
 * passed level, initializes the bank, then feeds it coins or events and reads its context back.
 */
#include "economy/store/PiggyBankManager.h"

#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/store/ProductEntity.h"
#include "play/sources/ActiveLevel.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

// The process-wide bank, reset to a fresh record over a catalogue that holds the piggy product (990 coins).
class PiggyBankManagerTest : public testing::Test {
protected:
	void SetUp() override {
		auto product = std::make_shared<ProductEntity>();
		// One assignment gives both ids the same value, which is also the product id that StartAt
		// passes to the bank.
		product->Id = product->ProductId = "piggy_bank";
		product->Coins = 990;
		ConfigHelper::Instance().ProductList = {product};
		UserInfo::Instance().PurchasedGoods().clear();
		Bank().Context = PiggyBankManager::PiggyBankContext{};
	}
	static PiggyBankManager& Bank() { return PiggyBankManager::Instance(); }
	static void StartAt(int passedLevel) {
		UserInfo::Instance().SetPassedLevel(passedLevel);
		// In order: the first level at which the bank may start, the coins added per call, the
		// cap, and the product id. The passed level must be set first, because Initial checks it.
		Bank().Initial(PiggyBankParameters{26, 25, 1990, "piggy_bank"});
	}
};

TEST_F(PiggyBankManagerTest, StartsOnlyFromItsLevelWhileNotBoughtAndWithItsProduct) {
	StartAt(25);
	EXPECT_FALSE(Bank().HasValid()) << "below the start level";
	// The start level is inclusive: 25 is refused and 26 accepted.
	StartAt(26);
	EXPECT_TRUE(Bank().HasValid());
	EXPECT_EQ(Bank().Context.CurrentCoin, 990) << "a fresh bank holds the product's coins";

	// The bank has started by now, so its record is emptied again; otherwise the next check would
	// see the earlier start instead of the effect of the purchase.
	Bank().Context = {};
	UserInfo::Instance().PurchasedGoods().insert("piggy_bank");
	StartAt(30);
	EXPECT_FALSE(Bank().HasValid()) << "bought before";

	UserInfo::Instance().PurchasedGoods().clear();
	Bank().Context = {};
	ConfigHelper::Instance().ProductList.clear();
	StartAt(30);
	EXPECT_FALSE(Bank().HasValid()) << "no product in the catalogue";
	EXPECT_EQ(Bank().GetProduct(), nullptr);
}

TEST_F(PiggyBankManagerTest, FillsByTheUnitUpToItsCapAndSellsWhatItHolds) {
	StartAt(30);
	for (int i = 0; i < 10; ++i)
		Bank().AddCoins();
	// 990 + 10 x 25 = 1240. The product carries the bank's current coins, not the 990 of the
	// catalogue.
	EXPECT_EQ(Bank().GetProduct()->Coins, 1240);
	for (int i = 10; i < 39; ++i)
		Bank().AddCoins();
	// After 39 additions the bank holds 990 + 39 x 25 = 1965, one unit below the cap, so the full
	// flag must still be off. The 40th addition lands exactly on 1990 and sets it.
	EXPECT_EQ(Bank().Context.CurrentCoin, 1965);
	EXPECT_FALSE(Bank().Context.HasMaxedOut);
	Bank().AddCoins();
	EXPECT_EQ(Bank().Context.CurrentCoin, 1990);
	EXPECT_TRUE(Bank().Context.HasMaxedOut);
	Bank().AddCoins();
	EXPECT_EQ(Bank().Context.CurrentCoin, 1990);
	const auto record = Bank().GetSaveData();
	std::vector<std::string> keys;
	for (const auto& [key, value] : record.items())
		keys.push_back(key);
	// The saved record is compared by key names and by their order.
	EXPECT_EQ(keys, (std::vector<std::string>{"HasStart", "CurrentCoin", "HasMaxedOut", "HasPurchased", "HasPopup"}));
}

TEST_F(PiggyBankManagerTest, OffersAFullBankOncePerLifetimeAfterALevelAndAtQualifyingLevelStarts) {
	StartAt(30);
	EXPECT_FALSE(Bank().CheckPopup(nullptr)) << "not full yet";
	// 1980 + 25 would be 2005, so this call passes the cap instead of landing on it. Going through
	// AddCoins matters, since that is what marks the bank as full.
	Bank().Context.CurrentCoin = 1980;
	Bank().AddCoins();
	EXPECT_TRUE(Bank().CheckPopup(nullptr));
	EXPECT_FALSE(Bank().CheckPopup(nullptr)) << "the level-complete offer comes once";

	auto level = [](GameCategory category, PlayMode mode, int categoryNumber, int levelIndex, int startTimes) {
		auto active = std::make_shared<ActiveLevel>(category, mode);
		active->levelData = std::make_shared<LevelData>();
		active->levelData->CategoryNumber = categoryNumber;
		active->levelData->LevelIndex = levelIndex;
		// The save data is built from the level data, so the category number and level index have
		// to be filled in before this line.
		active->levelSaveData = std::make_shared<LevelSaveData>(*active->levelData);
		active->levelSaveData->StartTimes = startTimes;
		return active;
	};
	struct Case {
		std::shared_ptr<ActiveLevel> level;
		bool offered;
	};
	// Offered are normal Crush levels with an even category number, index 0 and fewer than two
	// starts. Each refused row differs from the first row in exactly one field. These offers still
	// come after the level-complete offer has been used up.
	const Case cases[] = {
	    {level(GameCategory::Crush, PlayMode::Normal, 4, 0, 1), true},
	    {level(GameCategory::Crush, PlayMode::Normal, 6, 0, 0), true},
	    {level(GameCategory::Crush, PlayMode::Normal, 3, 0, 1), false},
	    {level(GameCategory::Crush, PlayMode::Normal, 4, 0, 2), false},
	    {level(GameCategory::Crush, PlayMode::Normal, 4, 1, 1), false},
	    {level(GameCategory::Crush, PlayMode::DailyChallenge, 4, 0, 1), false},
	    {level(GameCategory::Quotes, PlayMode::Normal, 4, 0, 1), false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Bank().CheckPopup(c.level.get()), c.offered)
		    << "category " << c.level->levelData->CategoryNumber << " index " << c.level->levelData->LevelIndex;
}

TEST_F(PiggyBankManagerTest, OnlyItsOwnPurchaseOrACloudRecordThatHoldsItMarksItBought) {
	StartAt(30);
	int told = 0;
	Bank().OnPurchased.Add(Engine::Delegate<>(std::function<void()>([&told] { ++told; })));
	auto other = std::make_shared<ProductEntity>();
	other->Id = "coins_1";
	// A purchase event for another product must leave the bank running; the handler has to compare
	// ids.
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::Purchase(), Engine::MakeArgs(other));
	EXPECT_TRUE(Bank().HasValid());
	// The purchase is put into the user record before the event is sent, because the event carries
	// no product and the bank can learn of it only from that record.
	UserInfo::Instance().PurchasedGoods().insert("piggy_bank");
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::SynchronizedData(), {});
	EXPECT_FALSE(Bank().HasValid());
	// The listener is told once in total, so the purchase of the other product did not notify it.
	EXPECT_EQ(told, 1);
	EXPECT_FALSE(Bank().CheckPopup(nullptr));
	EXPECT_EQ(Bank().GetProduct(), nullptr);
}

} // namespace
} // namespace Gridwell
