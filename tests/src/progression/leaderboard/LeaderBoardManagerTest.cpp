/*
 * Drives the leaderboard manager against a fake cloud that answers within the call. LoadData
 * fetches rows and then thresholds into a context per board type, and GetData builds a display
 * copy from that context with the player's local score merged in. The friends board takes another
 * path: LoadData only asks for the friend list, and LoadFriendsData or LoadFriendsFailed delivers
 * the outcome. The player, the clock, the cloud and the hooks are global state, which the fixture
 * sets before each test.
 */
#include "progression/leaderboard/LeaderBoardManager.h"

#include "data/profile/UserInfo.h"
#include "online/cloud/ILeaderBoardCloud.h"
#include "platform/base/WallClock.h"
#include "progression/hooks/ProgressionHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Engine::DateTime;
using Entity = Pelkan::Model::LeaderBoardEntity;
using Table = std::map<int32_t, std::string>;

// Both moments are in UTC, in the same week, because the ranking treats the UTC Sunday
// differently.
const DateTime WEDNESDAY(2026, 5, 6, 10, 0, 0, 0, Engine::DateTimeKind::Utc);
const DateTime SUNDAY(2026, 5, 10, 10, 0, 0, 0, Engine::DateTimeKind::Utc);

Entity Row(std::string id, int score, int64_t rank, std::string name = "") {
	Entity row;
	row.UserId = std::move(id);
	// Reads row.UserId, not id, which has been moved from by now. An empty name becomes the user
	// id, so a test that wants a nameless row must clear Name afterwards.
	row.Name = name.empty() ? row.UserId : std::move(name);
	row.Score = score;
	row.Rank = rank;
	return row;
}

// The cloud as the boards see it: answers at once, fails while told to, or holds its answers.
class FakeBoardCloud : public ILeaderBoardCloud {
public:
	std::map<LeaderboardType, Rows> boards;
	std::map<LeaderboardType, Thresholds> tables;
	bool ready = true;
	bool failRows = false;
	bool failFriends = false;
	std::map<std::string, Pelkan::FirebaseEntity> records;
	int queries = 0;

	// There are three outcomes. Not ready returns false and calls nothing, a failure or an empty
	// board calls onFailed and returns true, and a success delivers the rows first and the
	// thresholds second. All callbacks have run by the time the call returns.
	bool QueryLeaderBoard(LeaderboardType type, std::function<void(LeaderboardType, const Rows&)> onCompleted,
	                      std::function<void(LeaderboardType, const Thresholds&)> loadThresholdCompleted,
	                      std::function<void(LeaderboardType)> onFailed) override {
		if (!ready)
			return false;
		++queries;
		// operator[] creates an empty board for a type that no test filled, so an unknown type
		// counts as a failed read.
		if (failRows || boards[type].empty()) {
			onFailed(type);
			return true;
		}
		onCompleted(type, boards[type]);
		loadThresholdCompleted(type, tables[type]);
		return true;
	}
	// A null result means the records could not be read. An id without a record is just left out
	// of the answer.
	void QueryFriendsInfo(const std::vector<std::string>& ids, std::function<void(Records)> callBack) override {
		if (failFriends)
			return callBack(nullptr);
		auto found = std::make_shared<Records::element_type>();
		for (const auto& id : ids)
			if (records.count(id))
				(*found)[id] = std::make_shared<Pelkan::FirebaseEntity>(records[id]);
		callBack(found);
	}
};

class LeaderBoardManagerTest : public testing::Test {
protected:
	void SetUp() override {
		ILeaderBoardCloud::SetCurrent(&cloud);
		SetNow(WEDNESDAY);
		// UserInfo is a single shared instance, so each field the boards read is put back here;
		// otherwise a score or login from an earlier test would carry over.
		UserInfo& user = UserInfo::Instance();
		user.SetUserId("me-1");
		user.SetFacebookId("");
		user.SetUserName("Ann");
		user.SetHeadImage("Inner:owl");
		user.SetIsFirstLogin(std::nullopt);
		user.SetGameScore(0);
		user.GameContext().SetScoreInThisWeek(0);
	}
	void TearDown() override {
		// The pointer refers to a member of this fixture and must be cleared before that member is
		// destroyed.
		ILeaderBoardCloud::SetCurrent(nullptr);
		ProgressionHooks::GetFriendsInGame = nullptr;
		Engine::WallClock::Reset();
	}
	void SetNow(DateTime at) {
		// Captured by value, since the source is called long after this function has returned.
		Engine::WallClock::SetSource([at] { return at; });
	}
	// Packs a row into text such as "me-1:120#2", so one comparison covers order, score and rank.
	static std::vector<std::string> Ids(const std::vector<Entity>& rows) {
		std::vector<std::string> ids;
		for (const auto& row : rows)
			ids.push_back(row.UserId + ":" + std::to_string(row.Score) + "#" + std::to_string(row.Rank));
		return ids;
	}

	FakeBoardCloud cloud;
	LeaderBoardManager boards;
};

TEST_F(LeaderBoardManagerTest, TheDisplayCopyMergesThePlayerAndTakesTheRankTextFromTheBoardOrTheThresholds) {
	const Table thresholds{{100, "Top 90%"}, {250, "Top 50%"}, {390, "Top 20%"}};
	struct Case {
		const char* name;
		std::vector<Entity> rows;
		Table table;
		int myScore;
		DateTime at;
		std::vector<std::string> shown;
		std::string rankText;
		int64_t myRank;
		int myRowScore;
	};
	// In the first case the local 120 beats the stored 100 and passes b's 110, so the player moves
	// to rank 2 and b to 3. A score equal to the last row's is still appended, but 300 under a
	// last row of 400 is not: its text comes from the table, where 250 is the highest key not
	// above 300. On Sunday Rank is -1 even for a listed player, yet the text is still "2", because
	// the row's own 260 counts as a threshold.
	const std::vector<Case> cases = {
	    {"a higher local score lifts the player's row",
	     {Row("a", 300, 1), Row("b", 110, 2), Row("me-1", 100, 3)},
	     {},
	     120,
	     WEDNESDAY,
	     {"a:300#1", "me-1:120#2", "b:110#3"},
	     "2",
	     2,
	     120},
	    {"a lower local score leaves the cloud's",
	     {Row("a", 300, 1), Row("me-1", 200, 2)},
	     {},
	     0,
	     WEDNESDAY,
	     {"a:300#1", "me-1:200#2"},
	     "2",
	     2,
	     200},
	    {"a tie with the last row appends the player after it",
	     {Row("a", 800, 1), Row("b", 500, 2)},
	     {},
	     500,
	     WEDNESDAY,
	     {"a:800#1", "b:500#2", "me-1:500#3"},
	     "3",
	     3,
	     500},
	    {"below the board: the highest threshold at or under the score",
	     {Row("a", 900, 1), Row("b", 400, 2)},
	     thresholds,
	     300,
	     WEDNESDAY,
	     {"a:900#1", "b:400#2"},
	     "Top 50%",
	     -1,
	     300},
	    {"below the board and every threshold",
	     {Row("a", 900, 1), Row("b", 400, 2)},
	     {{350, "Top 40%"}},
	     300,
	     WEDNESDAY,
	     {"a:900#1", "b:400#2"},
	     "",
	     -1,
	     300},
	    {"a score of 0 gets no rank text", {Row("a", 900, 1)}, {{0, "Everyone"}}, 0, WEDNESDAY, {"a:900#1"}, "", -1, 0},
	    // The board's own scores count as thresholds, ahead of the table's.
	    {"on a UTC Sunday the board's row gives no rank",
	     {Row("a", 300, 1), Row("me-1", 260, 2)},
	     thresholds,
	     260,
	     SUNDAY,
	     {"a:300#1", "me-1:260#2"},
	     "2",
	     -1,
	     260},
	    {"on a UTC Sunday a player below the board",
	     {Row("a", 300, 1)},
	     thresholds,
	     260,
	     SUNDAY,
	     {"a:300#1"},
	     "Top 50%",
	     -1,
	     260},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		SetNow(c.at);
		UserInfo::Instance().GameContext().SetScoreInThisWeek(c.myScore);
		cloud.boards[LeaderboardType::Weekly] = c.rows;
		cloud.tables[LeaderboardType::Weekly] = c.table;
		// The manager is shared by all cases, so each load must fully replace the rows and
		// thresholds of the case before.
		boards.LoadData(LeaderboardType::Weekly);
		ASSERT_TRUE(boards.HasData(LeaderboardType::Weekly));
		auto [shown, mine, rankText] = boards.GetData(LeaderboardType::Weekly);
		EXPECT_EQ(Ids(shown), c.shown);
		EXPECT_EQ(rankText, c.rankText);
		EXPECT_EQ(mine.Rank, c.myRank);
		EXPECT_EQ(mine.UserId, "me-1");
		EXPECT_EQ(mine.Name, "Ann");
		EXPECT_EQ(mine.Score, c.myRowScore);
		// The board itself stays as the cloud gave it.
		EXPECT_EQ(Ids(*boards.GetContext(LeaderboardType::Weekly).Data), Ids(c.rows));
	}
}

TEST_F(LeaderBoardManagerTest, TheGlobalBoardRanksTheGameScoreAndKnowsWhoIsNearIt) {
	UserInfo::Instance().SetGameScore(5000);
	UserInfo::Instance().GameContext().SetScoreInThisWeek(1);
	// With no rows loaded there is nothing to be near to, so even a huge score is refused.
	EXPECT_FALSE(boards.InLeaderBoard(99999));
	cloud.boards[LeaderboardType::Global] = {Row("a", 12000, 1), Row("b", 9000, 2)};
	boards.LoadData(LeaderboardType::Global);
	auto [shown, mine, rankText] = boards.GetData(LeaderboardType::Global);
	EXPECT_EQ(Ids(shown), (std::vector<std::string>{"a:12000#1", "b:9000#2"}));
	// Every known score is above the player's.
	EXPECT_EQ(rankText, "");
	// The lowest row stands at 9000, and the border lies exactly between 3999 and 4000.
	EXPECT_TRUE(boards.InLeaderBoard(4000));
	EXPECT_FALSE(boards.InLeaderBoard(3999));
}

// The long key has 15 characters and keeps its last eight behind "ID"; the six of "abc123" are
// used whole. A Facebook row shows its key without the prefix. The names are filled in the stored
// rows, not just in the display copy.
TEST_F(LeaderBoardManagerTest, RowsWithoutANameShowTheirKeyOrItsLastEightCharacters) {
	Entity social = Row("fb_4455", 30, 3);
	social.AccountType = AccountType::Facebook;
	social.Name = "";
	Entity longKey = Row("abcdefg12345678", 50, 1);
	longKey.Name = "";
	Entity shortKey = Row("abc123", 40, 2);
	shortKey.Name = "";
	cloud.boards[LeaderboardType::Global] = {longKey, shortKey, social, Row("named", 10, 4, "Bo")};
	boards.LoadData(LeaderboardType::Global);
	std::vector<std::string> names;
	for (const auto& row : *boards.GetContext(LeaderboardType::Global).Data)
		names.push_back(row.Name);
	EXPECT_EQ(names, (std::vector<std::string>{"ID12345678", "IDabc123", "fb_4455", "Bo"}));
}

TEST_F(LeaderBoardManagerTest, AReloadKeepsTheRowsButNotTheThresholdsUntilTheNewOnesArrive) {
	cloud.boards[LeaderboardType::Weekly] = {Row("a", 900, 1)};
	cloud.tables[LeaderboardType::Weekly] = Table{{100, "Top 90%"}};
	boards.LoadData(LeaderboardType::Weekly);
	ASSERT_TRUE(boards.HasData(LeaderboardType::Weekly));
	// One threshold comes from the table and one from the row's own score of 900.
	EXPECT_EQ(boards.GetContext(LeaderboardType::Weekly).Thresholds.size(), 2u);
	boards.LoadData(LeaderboardType::Weekly);
	EXPECT_TRUE(boards.HasData(LeaderboardType::Weekly));

	// The next reload fails half way: thresholds gone, rows kept.
	cloud.failRows = true;
	boards.LoadData(LeaderboardType::Weekly);
	const auto& context = boards.GetContext(LeaderboardType::Weekly);
	EXPECT_TRUE(context.Thresholds.empty());
	ASSERT_TRUE(context.Data.has_value());
	EXPECT_EQ(context.Data->size(), 1u);
}

TEST_F(LeaderBoardManagerTest, AFailedOrEmptyReadEndsInErrorAndTheNextLoadTriesAgain) {
	struct Case {
		const char* name;
		bool ready;
		bool failRows;
		std::vector<Entity> rows;
	};
	const std::vector<Case> cases = {
	    {"the backend is not ready", false, false, {Row("a", 10, 1)}},
	    {"the read failed", true, true, {Row("a", 10, 1)}},
	    {"the board is empty", true, false, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// A new manager for each case, so the error comes from a first load and no earlier rows
		// can hide it.
		LeaderBoardManager fresh;
		cloud.ready = c.ready;
		cloud.failRows = c.failRows;
		cloud.boards[LeaderboardType::Global] = c.rows;
		fresh.LoadData(LeaderboardType::Global);
		EXPECT_EQ(fresh.GetContext(LeaderboardType::Global).Status, LoadingStatus::Error);
		// The cloud recovers and the same manager is asked again: the error state must not block a
		// later load.
		cloud.ready = true;
		cloud.failRows = false;
		cloud.boards[LeaderboardType::Global] = {Row("a", 10, 1)};
		fresh.LoadData(LeaderboardType::Global);
		EXPECT_TRUE(fresh.HasData(LeaderboardType::Global));
	}
}

TEST_F(LeaderBoardManagerTest, FriendsRankTheirCloudRecordsWithThePlayersOwn) {
	int friendRequests = 0;
	// The hook only counts the requests. The list itself is handed over below through
	// LoadFriendsData, as a separate later step.
	ProgressionHooks::GetFriendsInGame = [&friendRequests] { ++friendRequests; };
	// Not logged in: nothing is asked.
	boards.LoadData(LeaderboardType::Friends);
	EXPECT_EQ(friendRequests, 0);
	UserInfo& user = UserInfo::Instance();
	user.SetIsFirstLogin(false);
	user.SetFacebookId("77");
	user.SetGameScore(150);
	boards.LoadData(LeaderboardType::Friends);
	EXPECT_EQ(friendRequests, 1);
	EXPECT_FALSE(boards.HasData(LeaderboardType::Friends));

	// No friends who play: the player alone, first.
	boards.LoadFriendsData({});
	ASSERT_TRUE(boards.HasData(LeaderboardType::Friends));
	// On this board the player is keyed by the Facebook id, "fb_77", instead of the user id
	// "me-1".
	EXPECT_EQ(Ids(*boards.GetContext(LeaderboardType::Friends).Data), (std::vector<std::string>{"fb_77:150#1"}));

	Pelkan::FirebaseEntity bo;
	bo.Id = "fb_1";
	bo.Name = "Bo";
	bo.GameScore = 300;
	bo.PassedLevel = 30;
	// This record has no name, so its row falls back to the key "fb_2".
	Pelkan::FirebaseEntity cy;
	cy.Id = "fb_2";
	cy.GameScore = 90;
	cy.AccountType = AccountType::Facebook;
	cloud.records = {{"fb_1", bo}, {"fb_2", cy}};
	// Friend ids arrive bare and are looked up with "fb_" in front. "3" has no record and drops
	// out; the other two are sorted together with the player's 150, and the ranks follow that
	// order.
	boards.LoadFriendsData({"1", "2", "3"});
	ASSERT_TRUE(boards.HasData(LeaderboardType::Friends));
	const auto& rows = *boards.GetContext(LeaderboardType::Friends).Data;
	EXPECT_EQ(Ids(rows), (std::vector<std::string>{"fb_1:300#1", "fb_77:150#2", "fb_2:90#3"}));
	EXPECT_EQ(rows[0].Level, 30);
	EXPECT_EQ(rows[2].Name, "fb_2");

	// Records that cannot be read end the load; the next answer loads again.
	cloud.failFriends = true;
	boards.LoadFriendsData({"1"});
	// Unreadable records give an error even though a board was loaded before, unlike a friend list
	// that fails to arrive.
	EXPECT_EQ(boards.GetContext(LeaderboardType::Friends).Status, LoadingStatus::Error);
	cloud.failFriends = false;
	boards.LoadFriendsData({"1"});
	EXPECT_TRUE(boards.HasData(LeaderboardType::Friends));
	user.SetFacebookId("");
	user.SetIsFirstLogin(std::nullopt);
}

// With no rows yet the failure becomes an error. Once a board exists, here with just the player in
// it, the same call leaves it usable.
TEST_F(LeaderBoardManagerTest, AFriendListThatNeverCameEndsAFirstLoadButKeepsALoadedBoard) {
	boards.LoadFriendsFailed();
	EXPECT_EQ(boards.GetContext(LeaderboardType::Friends).Status, LoadingStatus::Error);
	boards.LoadFriendsData({});
	boards.LoadFriendsFailed();
	EXPECT_TRUE(boards.HasData(LeaderboardType::Friends));
}

} // namespace
} // namespace Gridwell
