/*
 * Pins the default field values of the reward records and the text form of a bundle, which is
 * key:quantity pairs joined by commas.
 */
#include "economy/rewards/RewardRecords.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

TEST(RewardRecords, NewRecordsStartAtTheirDefaults) {
	const RewardEntity reward;
	EXPECT_EQ(reward.RewardType, "Coin");
	EXPECT_EQ(reward.RewardQuantity, 0);
	EXPECT_EQ(reward.CollectAnimTrans, nullptr);
	const SingRewardEntity single;
	EXPECT_EQ(single.Message, "CONGRATULATIONS");
	EXPECT_FALSE(single.CollectAction);
	EXPECT_FALSE(single.EnableDouble);
}

TEST(RewardRecords, ABundleIsWrittenInTheOrderItsKeysWereAdded) {
	RewardBundle bundle;
	// Shuffle goes in before Coin, so a container sorted by key would give Coin:100,Shuffle:2 and
	// fail the comparison.
	bundle["Shuffle"] = 2;
	bundle["Coin"] = 100;
	EXPECT_EQ(RewardText::SubTitle(bundle), "Shuffle:2,Coin:100");
	EXPECT_EQ(RewardText::SubTitle(RewardBundle{}), "");
	EXPECT_EQ(RewardText::SubTitle("Coin", 50), "Coin:50");
}

} // namespace
} // namespace Gridwell
