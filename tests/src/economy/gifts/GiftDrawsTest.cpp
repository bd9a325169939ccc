/*
 * Tests how the daily chest and the lottery wheel choose a prize, and how a prize is credited.
 * Both draws depend on the shared profile: times opened, level, coins, free tools and the last
 * claim. SetUp therefore puts it in a known state, and a test changes just what its cases vary.
 * The choice is checked with fixed draw numbers where the code accepts them, and by counting many
 * seeded draws where it does not.
 */
#include "data/profile/UserInfo.h"
#include "economy/gifts/DailyRewardPopup.h"
#include "economy/gifts/LotteryPopup.h"
#include "economy/rewards/RewardCredit.h"
#include "platform/base/DateTime.h"

#include <gtest/gtest.h>

#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Engine::DateTime;

// A profile that has opened the app before, with no free tools and nothing claimed.
class GiftDrawsTest : public testing::Test {
protected:
	// Three openings, level 20 and 50 coins keep a test clear of the first-run, low-level and
	// many-coins rules unless it asks for them.
	void SetUp() override {
		UserInfo& user = UserInfo::Instance();
		user.SetOpenGameTimes(3);
		user.SetPassedLevel(20);
		user.SetCoins(50);
		user.SetFreeToolsTimes({{"Shuffle", 0}, {"Search", 0}, {"LettersHint", 0}});
		user.SetLastGetDailyRewardDate(std::nullopt);
		// A fixed date makes the days since the last claim independent of the day the tests run;
		// TearDown removes it again.
		user.NetDate = DateTime(2026, 12, 28);
	}
	void TearDown() override { UserInfo::Instance().NetDate.reset(); }
};

TEST_F(GiftDrawsTest, TheChestSettingKeepsOnlyPositiveWholeAmountsAndFallsBackToTheShippedList) {
	const std::vector<int> shipped{10, 15, 20, 25, 30};
	// Entries that are not positive whole numbers are dropped and the rest keep their order, so
	// "5,abc,,-3,40" leaves 5 and 40. Spaces around a number are accepted, 8.5 is not. If nothing
	// is left, the shipped list is used.
	const std::vector<std::pair<std::string, std::vector<int>>> cases = {
	    {"5,abc,,-3,40", {5, 40}}, {"10,15,20,25,30", shipped}, {"0,-1,abc", shipped}, {"", shipped},
	    {" 7 ,8.5,9", {7, 9}},
	};
	for (const auto& [setting, expected] : cases)
		EXPECT_EQ(DailyRewardPopup::ParseCoinList(setting), expected) << setting;
}

TEST_F(GiftDrawsTest, AChestPaysCoinsOrTheToolTheProfileCallsFor) {
	struct Case {
		int openTimes, level, coins, freeShuffles, a;
		bool doubled;
		std::string type;
		// Coin rows leave this at 0: their amount is drawn at random and checked by its bounds
		// instead.
		int count;
	};
	const std::vector<Case> cases = {
	    {1, 20, 50, 0, 9, true, "Coin", 0},        // first run: coins, doubled
	    {3, 3, 50, 0, 9, false, "Coin", 0},        // below level 5: coins
	    {3, 20, 50, 0, 4, false, "Coin", 0},       // a below 5: coins
	    {3, 7, 50, 0, 8, false, "LettersHint", 1}, // level below 9: a mod 3 = 2
	    {3, 7, 50, 0, 6, false, "Shuffle", 1},
	    {3, 12, 50, 0, 8, false, "Search", 1},     // nothing else helps: the search tool
	    {3, 12, 150, 0, 6, false, "Shuffle", 1},   // coins at 100 or more
	    {3, 12, 50, 2, 5, true, "LettersHint", 2}, // a free tool left
	};
	for (const Case& c : cases) {
		UserInfo& user = UserInfo::Instance();
		user.SetOpenGameTimes(c.openTimes);
		user.SetPassedLevel(c.level);
		user.SetCoins(c.coins);
		// The other two tools stay at 0 from SetUp, so a free shuffle is the one tool that can be
		// left over. In the last row 5 mod 3 is 2, which picks the letters hint, and doubling
		// makes it two.
		user.FreeToolsTimes()["Shuffle"] = c.freeShuffles;
		DailyRewardPopup popup;
		popup.coinList = {10, 15, 20, 25, 30};
		popup.Draw(c.a, c.doubled);
		SCOPED_TRACE(testing::Message() << "level " << c.level << " a " << c.a);
		EXPECT_EQ(popup._RewardType, c.type);
		if (c.type == "Coin") {
			const int unit = c.doubled ? 2 : 1;
			// Undoubled amounts are multiples of 5 from 10 to 30; doubled ones are multiples of 10
			// from 20 to 60.
			EXPECT_EQ(popup._RewardCount % (5 * unit), 0);
			EXPECT_GE(popup._RewardCount, 10 * unit);
			EXPECT_LE(popup._RewardCount, 30 * unit);
		} else {
			EXPECT_EQ(popup._RewardCount, c.count);
		}
	}
}

TEST_F(GiftDrawsTest, ChestsDoubleByThemselvesOnlyAfterThreeDaysWhenNothingElseHelps) {
	struct Case {
		int openTimes, coins, freeTools, daysSinceClaim;
		bool expected;
	};
	// Three days since the claim are enough and two are not. More than 199 coins or a free tool
	// stops the doubling even after four days. A negative number of days stands for a chest never
	// claimed, which doubles on the first run alone.
	const std::vector<Case> cases = {
	    {1, 50, 0, -1, true},                                                 // first run
	    {3, 150, 0, 4, true},                                                 // four days, no ad ready
	    {3, 150, 0, 3, true},   {3, 150, 0, 2, false}, {3, 250, 0, 4, false}, // over 199 coins
	    {3, 150, 1, 4, false},                                                // a free tool left
	    {3, 150, 0, -1, false},                                               // never claimed
	};
	for (const Case& c : cases) {
		UserInfo& user = UserInfo::Instance();
		user.SetOpenGameTimes(c.openTimes);
		user.SetCoins(c.coins);
		user.FreeToolsTimes()["Search"] = c.freeTools;
		// Counted back from the fixed date: 4 days give 24 December.
		user.SetLastGetDailyRewardDate(c.daysSinceClaim < 0 ? std::nullopt
		                                                    : std::optional(user.NetDate->AddDays(-c.daysSinceClaim)));
		DailyRewardPopup popup;
		EXPECT_EQ(popup.Multi(), c.expected) << "days " << c.daysSinceClaim << " coins " << c.coins;
	}
}

TEST_F(GiftDrawsTest, ACreditStopsAtTheLargestCoinCountAndRefusesWhatCannotBePaid) {
	UserInfo& user = UserInfo::Instance();
	// Ten below the largest int, a credit of 100 would overflow. It is cut at the maximum and
	// still reported as paid.
	user.SetCoins(std::numeric_limits<int>::max() - 10);
	EXPECT_TRUE(RewardCredit::Credit("Coin", 100));
	EXPECT_EQ(user.Coins(), std::numeric_limits<int>::max());
	user.SetCoins(50);
	EXPECT_TRUE(RewardCredit::Credit("Search", 2));
	EXPECT_EQ(user.FreeToolsTimes()["Search"], 2);
	for (const auto& [type, quantity] :
	     std::vector<std::pair<std::string, int>>{{"Coin", 0}, {"Coin", -5}, {"Bee", 1}, {"Theme", 1}})
		EXPECT_FALSE(RewardCredit::Credit(type, quantity)) << type << " " << quantity;
	// The refused credits, among them the one of minus five, must not have changed the balance.
	EXPECT_EQ(user.Coins(), 50);
}

TEST_F(GiftDrawsTest, TheWheelsBoundsSplitTheDrawAtEachPrize) {
	// Each pair holds the first and last number of a prize, so a bound that is off by one fails.
	// The ranges are 250, 100, 50, 350 and 250 wide out of 1000, which gives the odds of the
	// seeded test below. A draw holds the type, the count and the segment.
	const std::vector<std::pair<int, LotteryPopup::Draw>> cases = {
	    {0, {"Coin", 25, 0}},    {249, {"Coin", 25, 0}},  {250, {"LettersHint", 1, 1}}, {349, {"LettersHint", 1, 1}},
	    {350, {"Coin", 50, 2}},  {399, {"Coin", 50, 2}},  {400, {"Shuffle", 1, 3}},     {749, {"Shuffle", 1, 3}},
	    {750, {"Search", 1, 4}}, {999, {"Search", 1, 4}},
	};
	for (const auto& [r, expected] : cases)
		EXPECT_EQ(LotteryPopup::RewardFor(r), expected) << r;
}

TEST_F(GiftDrawsTest, TheWheelRestsAtTheAngleOfItsSegment) {
	// Segments lie 60 degrees apart, going down from 120: segment 1 rests at 60, segment 3 at 300.
	// Segment 2 is given as a full turn of 360, which leaves 0 for numbers that are no segment.
	const std::vector<std::pair<int, float>> cases = {{0, 120}, {1, 60},  {2, 360}, {3, 300},
	                                                  {4, 240}, {5, 180}, {6, 0},   {-1, 0}};
	for (const auto& [segment, angle] : cases)
		EXPECT_EQ(LotteryPopup::SegmentAngle(segment), angle) << segment;
}

TEST_F(GiftDrawsTest, TheFirstRunsFreeSpinAndLowLevelsPayFixedCoins) {
	LotteryPopup popup;
	UserInfo::Instance().SetOpenGameTimes(1);
	EXPECT_EQ(popup.GenerateReward(true), LotteryPopup::Draw("Coin", 50, 2));
	// The level rule wins over the others: at level 5 the draw is 25 coins, be it a first run or
	// the first spin of a day.
	UserInfo::Instance().SetPassedLevel(5);
	EXPECT_EQ(popup.GenerateReward(false), LotteryPopup::Draw("Coin", 25, 0));
	UserInfo::Instance().SetOpenGameTimes(3);
	EXPECT_EQ(popup.GenerateReward(true), LotteryPopup::Draw("Coin", 25, 0));
}

// The measured odds over many seeded draws, against the wheel's table: the first spin of a day never
// pays the 25 coins.
TEST_F(GiftDrawsTest, SeededDrawsMatchTheWheelsOdds) {
	constexpr int DRAWS = 200000;
	const std::map<int, double> notFirst{{0, 0.25}, {1, 0.10}, {2, 0.05}, {3, 0.35}, {4, 0.25}};
	// Without the 25 coins the other four share what is left, so their odds are divided by 0.75:
	// 0.10 becomes 0.1333 and 0.35 becomes 0.4667.
	const std::map<int, double> first{{0, 0.0}, {1, 0.1333}, {2, 0.0667}, {3, 0.4667}, {4, 0.3333}};
	for (bool isFirst : {false, true}) {
		LotteryPopup popup;
		// A fixed seed repeats the same draws on each run, so the test cannot fail by chance now
		// and then.
		popup.random.seed(20261228);
		std::map<int, int> counts;
		for (int i = 0; i < DRAWS; ++i)
			++counts[std::get<2>(popup.GenerateReward(isFirst))];
		const auto& expected = isFirst ? first : notFirst;
		for (const auto& [segment, odds] : expected) {
			const double measured = static_cast<double>(counts[segment]) / DRAWS;
			std::cout << (isFirst ? "first" : "later") << " segment " << segment << ": " << measured * 100 << " %\n";
			// With 200000 draws the standard deviation is at most about 0.0011, so the tolerance
			// is more than four times that.
			EXPECT_NEAR(measured, odds, 0.005) << (isFirst ? "first " : "") << "segment " << segment;
		}
		// Asks with count because the index operator would add the missing segment.
		EXPECT_EQ(counts.count(5), 0u);
	}
}

} // namespace
} // namespace Gridwell
