/*
 * Checks which reward the factory creates for a completed level and whether its quantity may be
 * doubled. The choice depends on play mode, category number, whether the level was the category's
 * last, ad availability, the coins held and a free tool. The reward object then guards its own
 * quantity through AddRewardQuantity.
 */
#include "progression/complete/RewardInCategoryCompleted.h"

#include "data/levels/LevelData.h"
#include "play/game/GameRecords.h"
#include "play/sources/ActiveLevel.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

LevelCompletedData Completed(int categoryNumber, bool lastOfCategory) {
	auto level = std::make_shared<ActiveLevel>(GameCategory::Crush, PlayMode::Normal);
	level->levelData = std::make_shared<LevelData>();
	level->levelData->CategoryNumber = categoryNumber;
	level->levelData->IsLastLevelInCategory = lastOfCategory;
	LevelCompletedData data;
	data.Level = level;
	data.IsFirstCompleted = true;
	return data;
}

TEST(RewardInCategoryCompletedFactory, PicksTheRewardByCategoryAdCoinsAndFreeTools) {
	struct Case {
		int category;
		bool last;
		bool ad;
		int coins;
		bool freeTool;
		std::string name;
		int quantity;
		bool doubling;
	};
	// Before the last level it is 25 coins without doubling, even with an ad. At the end of
	// categories 4 and 5 a tool is given: with an ad one, which may be doubled; without an ad two
	// below 500 coins, otherwise one. A free tool also brings it down to one, as 499 coins in
	// category 5 show.
	const Case cases[] = {
	    {3, false, true, 0, false, "Coin", 25, false},         {2, true, false, 0, false, "Coin", 25, true},
	    {3, true, false, 0, false, "Coin", 25, true},          {7, true, true, 0, false, "Coin", 25, true},
	    {6, true, false, 0, false, "Coin", 25, true},          {4, true, false, 499, false, "Search", 2, false},
	    {4, true, false, 500, false, "Search", 1, false},      {4, true, true, 0, false, "Search", 1, true},
	    {5, true, false, 499, false, "LettersHint", 2, false}, {5, true, false, 499, true, "LettersHint", 1, false},
	    {5, true, true, 100, false, "LettersHint", 1, true},
	};
	for (const Case& c : cases) {
		auto reward = RewardInCategoryCompletedFactory::Create(PlayMode::Normal, Completed(c.category, c.last), c.ad,
		                                                       c.coins, c.freeTool);
		const std::string label = "category " + std::to_string(c.category) + (c.ad ? " with ad" : "") + ", " +
		                          std::to_string(c.coins) + " coins" + (c.freeTool ? ", a free tool" : "");
		EXPECT_EQ(reward->RewardName(), c.name) << label;
		EXPECT_EQ(reward->RewardQuantity(), c.quantity) << label;
		EXPECT_EQ(reward->EnableRewardDouble(), c.doubling) << label;
	}
	// The same completion in normal mode would give two Search tools, so the coin here comes from
	// the play mode alone.
	auto daily =
	    RewardInCategoryCompletedFactory::Create(PlayMode::DailyChallenge, Completed(4, true), false, 0, false);
	EXPECT_EQ(daily->RewardName(), "Coin") << "the daily puzzle shows no category reward";
}

TEST(RewardInCategoryCompleted, DoublesOnlyWhereDoublingIsAllowed) {
	CoinRewardInCategoryCompleted doubled(25, true);
	doubled.AddRewardQuantity(25);
	EXPECT_EQ(doubled.RewardQuantity(), 50);
	SearchToolRewardInCategoryCompleted fixed(1, false);
	fixed.AddRewardQuantity(1);
	EXPECT_EQ(fixed.RewardQuantity(), 1) << "refused and logged, the quantity stays";
}

} // namespace
} // namespace Gridwell
