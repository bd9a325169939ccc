/*
 * Checks how the message inbox fills with gifts and how they are collected, saved and restored.
 * Gifts come from DealLocalReward, which decides from the user's profile, and from DealCloudData,
 * which filters a cloud answer and may add a rank gift. Both put them in Context.Rewards, and
 * CollectReward moves an id from there to the collected set, which blocks it later on. The inbox,
 * profile and event log are singletons that outlive a test, so SetUp has to put their state back
 * before each one.
 */
#include "online/cloud/SystemMessageManager.h"

#include "core/framework/EventLog.h"
#include "data/profile/UserInfo.h"
#include "tests/src/online/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Json = nlohmann::ordered_json;

// The inbox on a wall clock held at Wednesday 2026-12-23 10:00 UTC, over a profile past level 12 with
// few coins, no free tools, opened long ago; every analytics event is kept.
class SystemMessageManagerTest : public testing::Test {
protected:
	// The date and hour matter: the expected ids and the end times in the tests are worked out
	// from this moment.
	SystemMessageManagerTest() : clock(DateTime(2026, 12, 23, 10, 0, 0, 0, DateTimeKind::Utc)) {}

	void SetUp() override {
		UserInfo& user = UserInfo::Instance();
		user.SetOpenGameTimes(6);
		user.SetPassedLevel(20);
		user.SetCoins(80);
		user.SetFreeToolsTimes({{"Shuffle", 0}, {"Search", 0}, {"LettersHint", 0}});
		user.SetLastPurchaseDate(std::nullopt);
		user.FirstOpenDate = DateTime(2026, 10, 1);
		// A fresh context drops the pending gifts, collected ids and flags of the previous test.
		// The last gift is then dated 30 days back, so that its age does not hold back a new one.
		Inbox().Context = SystemMessageContext{};
		Inbox().Context.LatestRewardTime = Now().AddDays(-30);
		token = Pelkan::EventLog::Instance().OnEvent.Add(
		    [this](std::shared_ptr<Pelkan::EventEntity> event) { events.push_back(event); });
	}
	// The handler captures this fixture, while the event log lives on. Left registered, it would
	// write into a destroyed vector on the next event.
	void TearDown() override { Pelkan::EventLog::Instance().OnEvent.RemoveToken(token); }

	static SystemMessageManager& Inbox() { return SystemMessageManager::Instance(); }
	static DateTime Now() { return DateTime::UtcNow(); }
	// Returns the first match in order of arrival, or null when no such event was sent, which
	// tests use to prove silence.
	std::shared_ptr<Pelkan::EventEntity> Event(const std::string& subCategory) const {
		for (const auto& event : events)
			if (event->SubCategory == subCategory)
				return event;
		return nullptr;
	}
	static std::vector<std::string> Ids() {
		std::vector<std::string> ids;
		for (const auto& reward : Inbox().Context.Rewards)
			ids.push_back(reward.Id);
		return ids;
	}
	// A missing parameter and an empty one both read as "", so this cannot tell them apart.
	static std::string Parameter(const Pelkan::EventEntity& event, const char* name) {
		const auto* value = event.Parameters.Find(name);
		return value ? Pelkan::EventValueText(*value) : "";
	}

	QuillTest::ManualWallClock clock;
	std::vector<std::shared_ptr<Pelkan::EventEntity>> events;
	uint64_t token = 0;
};

TEST_F(SystemMessageManagerTest, LocalGiftsFollowTheLaunchesPurchasesAndDaysSinceTheLastGift) {
	struct Case {
		const char* name;
		int openTimes;
		int passedLevel;
		int daysSinceGift;
		int daysSincePurchase; // -1: none
		std::string title;
		std::string type;
	};
	// Several rows differ in one value to pin a limit. Two days since the last gift bring nothing
	// and four bring the common gift; level 4 brings nothing where level 7 does. Four opens bring
	// a new user gift after 30 days but not on the same day. An empty title means no gift is
	// expected.
	const std::vector<Case> cases = {
	    {"first launch", 1, 0, 30, -1, "NEW USER GIFT", "Coin"},
	    {"four opens", 4, 7, 30, -1, "NEW USER GIFT", "Search"},
	    {"recent purchase", 6, 7, 30, 10, "PURCHASE GIFT", "Search"},
	    {"two days", 6, 7, 2, -1, "", ""},
	    {"four days", 6, 7, 4, -1, "COMMON GIFT", "Shuffle"},
	    {"below level 5", 6, 4, 4, -1, "", ""},
	    {"same day", 4, 7, 0, -1, "", ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		UserInfo& user = UserInfo::Instance();
		user.SetOpenGameTimes(c.openTimes);
		user.SetPassedLevel(c.passedLevel);
		user.SetLastPurchaseDate(
		    c.daysSincePurchase < 0 ? std::nullopt : std::optional(DateTime::Today().AddDays(-c.daysSincePurchase)));
		Inbox().Context = SystemMessageContext{};
		Inbox().Context.LatestRewardTime = Now().AddDays(-c.daysSinceGift);
		// Without this, an event from an earlier row could satisfy the lookup or break a row that
		// expects none.
		events.clear();
		Inbox().DealLocalReward();
		if (c.title.empty()) {
			EXPECT_TRUE(Inbox().Context.Rewards.empty());
			EXPECT_EQ(Event("SystemLocalReward"), nullptr);
			continue;
		}
		ASSERT_EQ(Inbox().Context.Rewards.size(), 1u);
		const SystemMessageEntity& gift = Inbox().Context.Rewards.front();
		EXPECT_EQ(gift.Title, c.title);
		EXPECT_EQ(gift.RewardType, c.type);
		// Giving a gift restarts the count of days, so a second call on the same day would fall
		// under the "same day" row.
		EXPECT_EQ(Inbox().Context.LatestRewardTime, Now());
		auto event = Event("SystemLocalReward");
		ASSERT_NE(event, nullptr);
		EXPECT_EQ(event->ThirdCategory, std::to_string(gift.RewardQuantity) + "个" + gift.RewardType);
		// The first gift has a fixed id and the common gift uses the date, so both repeat if given
		// again within that day. The others use the current ticks, which can be compared exactly
		// because the clock stands still.
		if (c.openTimes < 2)
			EXPECT_EQ(gift.Id, "FirstTimeGift");
		else if (c.type == "Shuffle")
			EXPECT_EQ(gift.Id, "2026-12-23");
		else
			EXPECT_EQ(gift.Id, std::to_string(Now().Ticks()));
	}
}

TEST_F(SystemMessageManagerTest, TheCloudAddsOnlyNewPayableEntriesStillValidToday) {
	Inbox().Context.HasCollectRewardIds = {"old"};
	// Just "a" and "today" may pass. The rest fall out for being collected already, having an
	// empty id, ending yesterday, paying zero, naming an unknown type or repeating "a". The end
	// time of "today" is ten hours past, yet it passes because the cloud check compares days and
	// not hours.
	const Json cloud = Json::array({
	    {{"Id", "old"}, {"RewardType", "Coin"}, {"RewardQuantity", 5}},
	    {{"Id", ""}, {"RewardType", "Coin"}, {"RewardQuantity", 5}},
	    {{"Id", "ended"}, {"RewardType", "Coin"}, {"RewardQuantity", 5}, {"EndTime", "2026-12-22T23:00:00Z"}},
	    {{"Id", "a"}, {"Title", "Sorry"}, {"RewardType", "Coin"}, {"RewardQuantity", 20}},
	    {{"Id", "today"}, {"RewardType", "Coin"}, {"RewardQuantity", 30}, {"EndTime", "2026-12-23T00:00:00Z"}},
	    {{"Id", "none"}, {"RewardType", "Coin"}, {"RewardQuantity", 0}},
	    {{"Id", "bee"}, {"RewardType", "Bee"}, {"RewardQuantity", 1}},
	    {{"Id", "a"}, {"RewardType", "Coin"}, {"RewardQuantity", 20}},
	});
	Inbox().DealCloudData(cloud.dump());
	EXPECT_EQ(Ids(), (std::vector<std::string>{"a", "today"}));
	EXPECT_TRUE(Inbox().Context.HasInitialized);
	EXPECT_EQ(Inbox().Context.NumberOfRewards(), 2);
	auto event = Event("CloudReward");
	ASSERT_NE(event, nullptr);
	// Quantities of one type are added up in the event: 20 from "a" and 30 from "today" make 50.
	EXPECT_EQ(Parameter(*event, "Rewards"), "50个Coin");
	EXPECT_EQ(Parameter(*event, "Ids"), "a,today");
	// A reward was just added: no rank gift in the same load.
	EXPECT_EQ(Event("SystemLocalRewardInLeaderBoard"), nullptr);
}

TEST_F(SystemMessageManagerTest, AnEmptyOrGarbageAnswerKeepsWhatIsPending) {
	Inbox().Context.Rewards.push_back({"kept", "T", "D", "Coin", 5, std::nullopt, std::nullopt});
	// A gift dated now holds back the rank gift, which an empty answer would otherwise add beside
	// "kept".
	Inbox().Context.LatestRewardTime = Now();
	// No answer still counts as a finished load and sets HasInitialized. Text that cannot be
	// parsed does not, so the flag is cleared in between to show the difference.
	Inbox().DealCloudData(std::nullopt);
	EXPECT_EQ(Ids(), std::vector<std::string>{"kept"});
	EXPECT_TRUE(Inbox().Context.HasInitialized);
	Inbox().Context.HasInitialized = false;
	Inbox().DealCloudData(std::string("{not json"));
	EXPECT_EQ(Ids(), std::vector<std::string>{"kept"});
	EXPECT_FALSE(Inbox().Context.HasInitialized);
	EXPECT_TRUE(Inbox().CloudReadEnded()) << "the popup stops waiting for a read that cannot be used";
}

TEST_F(SystemMessageManagerTest, TheRankGiftIsNamedAfterTheLastSundayAndPaidOnce) {
	// Wednesday 23rd: the Sunday before, the 20th.
	Inbox().DealCloudData(std::nullopt);
	// The cloud sent nothing, so this gift comes from the rank rule alone, and its id is the date
	// of that Sunday.
	EXPECT_EQ(Ids(), std::vector<std::string>{"20261220"});
	ASSERT_NE(Event("SystemLocalRewardInLeaderBoard"), nullptr);
	EXPECT_EQ(Event("SystemLocalRewardInLeaderBoard")->ThirdCategory, "1个Shuffle");
	// Collected, a later load knows the id.
	Inbox().CollectReward(Inbox().Context.Rewards.front());
	// Moves the last gift back so that its age cannot be what blocks a new one, leaving the
	// collected id as the reason.
	Inbox().Context.LatestRewardTime = Now().AddDays(-2);
	Inbox().DealCloudData(std::nullopt);
	EXPECT_TRUE(Inbox().Context.Rewards.empty());
	// Sunday 27th: the Sunday a week earlier, the 20th again, already paid.
	clock.Advance(4 * 86400.0);
	Inbox().Context.LatestRewardTime = Now().AddDays(-2);
	Inbox().DealCloudData(std::nullopt);
	EXPECT_TRUE(Inbox().Context.Rewards.empty());
	// Forgetting the collected ids brings the gift back with nothing else changed, which proves
	// that the id was the obstacle. On a Sunday the id still names the previous one.
	Inbox().Context.HasCollectRewardIds.clear();
	Inbox().DealCloudData(std::nullopt);
	EXPECT_EQ(Ids(), std::vector<std::string>{"20261220"});
	// Monday 28th: the 27th.
	Inbox().Context.Rewards.clear();
	// One day later the week has turned, so the id changes to the 27th.
	clock.Advance(86400.0);
	Inbox().Context.LatestRewardTime = Now().AddDays(-2);
	Inbox().DealCloudData(std::nullopt);
	EXPECT_EQ(Ids(), std::vector<std::string>{"20261227"});
}

TEST_F(SystemMessageManagerTest, CollectingRemovesEveryCopyAndASavedContextLosesExpiredRewards) {
	const SystemMessageEntity twice{"dup", "T", "D", "Coin", 5, std::nullopt, std::nullopt};
	// The copies stand on both sides of another reward, so removing just the first match or just
	// neighbours would fail.
	Inbox().Context.Rewards = {twice, {"other", "T", "D", "Search", 1, std::nullopt, std::nullopt}, twice};
	Inbox().CollectReward(twice);
	EXPECT_EQ(Ids(), std::vector<std::string>{"other"});
	EXPECT_EQ(Inbox().Context.HasCollectRewardIds, std::set<std::string>{"dup"});
	EXPECT_EQ(Inbox().Context.LatestCollectTime, Now());

	// Ended at 09:00 today, one hour ago. A saved reward is dropped by the hour, where a cloud
	// entry ending earlier today is still accepted.
	Inbox().Context.Rewards.push_back({"expired", "T", "D", "Coin", 5, std::nullopt, Now().AddHours(-1)});
	// Pending again although its id is in the collected set, so the restored context must leave it
	// out.
	Inbox().Context.Rewards.push_back({"dup", "T", "D", "Coin", 5, std::nullopt, std::nullopt});
	Inbox().Context.HasInitialized = true;
	const Json saved = Inbox().GetSaveData();
	// Wiped before loading, so that the values checked below can only come from the saved data.
	Inbox().Context = SystemMessageContext{};
	Inbox().LoadSaveData(saved);
	EXPECT_EQ(Ids(), std::vector<std::string>{"other"});
	EXPECT_TRUE(Inbox().Context.HasInitialized);
	EXPECT_TRUE(Inbox().Context.HasLoadSaveData);
	EXPECT_EQ(Inbox().Context.LatestCollectTime, Now());

	// A damaged record keeps the current context.
	Inbox().LoadSaveData(Json{{"Context", "{broken"}});
	EXPECT_EQ(Ids(), std::vector<std::string>{"other"});
}

} // namespace
} // namespace Gridwell
