#include "progression/tournament/GroupLeaderboardManager.h"

#include "GroupRun.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "online/cloud/IGroupLeaderboardCloud.h"
#include "platform/base/WallClock.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameViewHooks.h"
#include "progression/hooks/ProgressionHooks.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace Gridwell {
namespace {

namespace fs = std::filesystem;
using Engine::DateTime;
using Status = GroupLeaderBoardStatus;

const DateTime START(2026, 5, 4, 10, 0, 0, 0, Engine::DateTimeKind::Utc);

// The cloud as the tournament sees it: members, scores and what was written; answers at once, or
// holds its answers until the test releases them.
class FakeCloud : public IGroupLeaderboardCloud {
public:
	std::vector<GroupLeaderboardDTO> users;
	std::map<std::string, int> scores;
	bool failUsers = false;
	bool failScores = false;
	bool hold = false;
	std::vector<std::function<void()>> held;
	std::vector<GroupLeaderboardDTO> saved;
	std::vector<std::pair<std::string, int>> scoreWrites;
	int scoreReads = 0;

	void Answer(std::function<void()> answer) {
		if (hold)
			held.push_back(std::move(answer));
		else
			answer();
	}
	void Release() {
		auto pending = std::move(held);
		held.clear();
		for (auto& answer : pending)
			answer();
	}

	void
	GetGroudLeaderboardUsers(const std::string&,
	                         std::function<void(std::shared_ptr<std::vector<GroupLeaderboardDTO>>)> callBack) override {
		Answer([this, callBack] {
			callBack(failUsers || users.empty() ? nullptr : std::make_shared<std::vector<GroupLeaderboardDTO>>(users));
		});
	}
	void
	QueryGroupLeaderboardScore(const std::string&, std::vector<std::string> ids,
	                           std::function<void(std::shared_ptr<std::map<std::string, int>>)> callBack) override {
		++scoreReads;
		Answer([this, ids, callBack] {
			if (failScores)
				return callBack(nullptr);
			auto found = std::make_shared<std::map<std::string, int>>();
			for (const auto& id : ids)
				if (scores.count(id))
					(*found)[id] = scores[id];
			callBack(found);
		});
	}
	bool SaveGroupLeaderboard(const std::string&, const GroupLeaderboardDTO& entity) override {
		saved.push_back(entity);
		return true;
	}
	bool RenewGroupLeaderboardScore(const std::string&, const std::string& id, int score) override {
		scoreWrites.push_back({id, score});
		return true;
	}
	void QueryUserInfo(const std::vector<std::string>&,
	                   std::function<void(std::map<std::string, std::shared_ptr<Pelkan::FirebaseEntity>>)>) override {}
	bool IsSafeKey(const std::string& id) override {
		return !id.empty() && id.find_first_of("/.#$[]\\") == std::string::npos;
	}
};

class GroupLeaderboardManagerTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-group-");
		fs::remove_all(folder);
		fs::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		Engine::WallClock::SetSource([this] { return DateTime(now.load(), Engine::DateTimeKind::Utc); });
		IGroupLeaderboardCloud::SetCurrent(&cloud);
		ProgressionHooks::GetInternetTime = [this](std::function<void(std::optional<DateTime>)> done) {
			done(networkTime);
		};
		ProgressionHooks::ShowGroupPrize = [this](const std::vector<std::pair<std::string, int>>& bundle, int rank,
		                                          const std::string&, const std::string& remark) {
			prizes.push_back({rank, bundle.empty() ? 0 : bundle[0].second});
			prizeRemark = remark;
		};
		GameViewHooks::GiveCoins = [this](int coins, bool, bool) { credited += coins; };
		SeedGroupPlayer();
		NewGroupRun();
	}
	void TearDown() override {
		NewGroupRun();
		ClearGroupHooks();
		Engine::WallClock::Reset();
		fs::remove_all(folder);
	}

	static GroupLeaderboardManager& Group() { return GroupLeaderboardManager::Instance(); }
	void Start() {
		Group().SeedRandom(7);
		Group().Initial({22, 72, 50, 30});
	}
	void Advance(double seconds) { now += Engine::TimeSpan::FromSeconds(seconds).Ticks(); }
	DateTime Now() const { return DateTime(now.load(), Engine::DateTimeKind::Utc); }
	void Restart() {
		Pelkan::SaveManager::Instance().Save();
		NewGroupRun();
		Start();
	}
	void Members(int count) {
		for (int i = 0; i < count; ++i)
			cloud.users.push_back(
			    {"m" + std::to_string(i), "Member " + std::to_string(i), "", START.AddHours(-i)}); // m0 is the newest
	}
	static std::shared_ptr<ActiveLevel> Level(GameCategory category, PlayMode mode, bool completed) {
		auto level = std::make_shared<ActiveLevel>(category, mode);
		level->levelSaveData = std::make_shared<LevelSaveData>(nlohmann::ordered_json::object());
		level->SetIsCompleted(completed);
		return level;
	}
	static void FindWord(const std::shared_ptr<ActiveLevel>& level) {
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FoundLevelWord(),
		                                           Engine::MakeArgs(std::string("OWL"), level));
	}
	static void Complete(const std::shared_ptr<ActiveLevel>& level) {
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, true));
	}
	// Opened, ranking begun and the window passed, on a board of 20 members.
	void RunToCompleted(int myScore) {
		Members(20);
		Start();
		Group().CheckHasPopup(nullptr);
		Complete(Level(GameCategory::Crush, PlayMode::Normal, false));
		Group().Context.Score = myScore;
		Advance(72 * 3600 + 1);
		Group().LeaderboardCompleted();
	}

	fs::path folder;
	std::atomic<int64_t> now{START.Ticks()};
	FakeCloud cloud;
	std::optional<DateTime> networkTime;
	std::vector<std::pair<int, int>> prizes;
	std::string prizeRemark;
	int credited = 0;
};

TEST_F(GroupLeaderboardManagerTest, TheLevelGatesDecideWhetherARunCanOpen) {
	struct Case {
		int passed;
		Status saved;
		bool starts;
	};
	for (const Case& c :
	     {Case{21, Status::Unopened, false}, Case{22, Status::Unopened, true}, Case{449, Status::Unopened, true},
	      Case{450, Status::Unopened, false}, Case{450, Status::Started, true}, Case{60, Status::Over, false}}) {
		UserInfo::Instance().SetPassedLevel(c.passed);
		Group().Context.Status = c.saved;
		Group().Context.EndTime = START.AddHours(10);
		Members(cloud.users.empty() ? 20 : 0);
		Pelkan::SaveManager::Instance().Register(&Group());
		Pelkan::SaveManager::Instance().Save();
		NewGroupRun();
		Start();
		EXPECT_EQ(Group().HasStart, c.starts) << c.passed << " " << static_cast<int>(c.saved);
	}
}

TEST_F(GroupLeaderboardManagerTest, OpeningSetsTheWindowSendsTheMembershipAndLoadsTheBoard) {
	Members(60);
	Start();
	ASSERT_TRUE(Group().HasStart);
	EXPECT_TRUE(Group().CheckHasPopup(nullptr));
	EXPECT_EQ(Group().Context.Status, Status::Initialized);
	EXPECT_EQ(Group().Context.EndTime, START.AddHours(72));
	ASSERT_EQ(cloud.saved.size(), 1u);
	EXPECT_EQ(cloud.saved[0].Id, "me-1");
	EXPECT_EQ(cloud.saved[0].StartTime, START);
	EXPECT_FALSE(Group().CheckHasPopup(nullptr)) << "a run opens once";

	// 39 newest members, the ten rivals, then the player.
	const auto& rows = Group().LeaderBoardList;
	ASSERT_EQ(rows.size(), 50u);
	EXPECT_EQ(Group().LoadDataStatus, GroupLeaderboardManager::LoadingStatus::LoadCompleted);
	int members = 0, rivals = 0;
	for (const auto& row : rows) {
		members += !row.IsVirtual && row.Id != "me-1";
		rivals += row.IsVirtual;
		if (!row.IsVirtual && row.Id != "me-1") {
			EXPECT_LT(std::stoi(row.Id.substr(1)), 39) << "only the newest members";
		}
	}
	EXPECT_EQ(members, 39);
	EXPECT_EQ(rivals, 10);
}

TEST_F(GroupLeaderboardManagerTest, OnlyWordsOfANewMainGameLevelScoreWhileTheWindowIsOpen) {
	Members(20);
	Start();
	Group().CheckHasPopup(nullptr);
	int changes = 0;
	const auto token = Pelkan::EventManager::Instance().RegisterEventHandler(
	    Pelkan::EventId::GroupLeaderboardScoreChanged(), [&](const Engine::Args&) { ++changes; });
	struct Case {
		GameCategory category;
		PlayMode mode;
		bool completed;
		int points;
	};
	for (const Case& c :
	     {Case{GameCategory::Crush, PlayMode::Normal, false, 1}, Case{GameCategory::Crush, PlayMode::Normal, true, 0},
	      Case{GameCategory::Crush, PlayMode::DailyChallenge, false, 0},
	      Case{GameCategory::Quotes, PlayMode::Normal, false, 0}}) {
		const int before = Group().Context.Score;
		FindWord(Level(c.category, c.mode, c.completed));
		EXPECT_EQ(Group().Context.Score - before, c.points) << static_cast<int>(c.category);
	}
	EXPECT_EQ(changes, 1);
	Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::GroupLeaderboardScoreChanged(), token);

	// The next first completion starts the ranking and sends the score.
	Complete(Level(GameCategory::Crush, PlayMode::Normal, false));
	EXPECT_EQ(Group().Context.Status, Status::Started);
	EXPECT_EQ(Group().Context.BeginLevel, 22);
	ASSERT_FALSE(cloud.scoreWrites.empty());
	EXPECT_EQ(cloud.scoreWrites.back(), std::make_pair(std::string("me-1"), 1));
}

TEST_F(GroupLeaderboardManagerTest, RivalsStartInTheirRangesAndFollowTheClock) {
	Members(20);
	Start();
	// Starting scores, before the first score answer advances them.
	cloud.hold = true;
	Group().CheckHasPopup(nullptr);
	cloud.Release();
	ASSERT_EQ(cloud.held.size(), 1u);
	for (const auto& row : Group().LeaderBoardList) {
		if (!row.IsVirtual)
			continue;
		const int index = std::stoi(row.Id.substr(3));
		const bool leader = index <= 3;
		const int step = leader ? 20 : 5;
		EXPECT_TRUE(row.Score >= (leader ? 20 : 0) && row.Score <= (leader ? 180 : 45) && row.Score % step == 0)
		    << row.Id << " " << row.Score;
	}
	cloud.hold = false;
	cloud.Release();
	// 10.5 hours in: 61.5 hours left, so ten hours count.
	Advance(10.5 * 3600);
	Group().RenewData();
	std::vector<int> rivals;
	for (const auto& row : Group().LeaderBoardList)
		if (row.IsVirtual)
			rivals.push_back(row.Score);
	std::sort(rivals.rbegin(), rivals.rend());
	EXPECT_GE(rivals[0], 110);
	EXPECT_GE(rivals[1], 90);
	EXPECT_GE(rivals[2], 80);
	EXPECT_GE(rivals[3], 50);

	// Place five moves only below 150.
	for (int start : {149, 150}) {
		int* fifth = nullptr;
		for (auto& row : Group().LeaderBoardList)
			if (row.IsVirtual)
				row.Score = row.Id == "vu_5" ? start : (row.Id.size() == 4 && row.Id < "vu_5" ? 1000 : 0);
		for (auto& row : Group().LeaderBoardList)
			if (row.Id == "vu_5")
				fifth = &row.Score;
		Group().RenewData();
		for (auto& row : Group().LeaderBoardList)
			if (row.Id == "vu_5")
				fifth = &row.Score;
		EXPECT_TRUE(start == 150 ? *fifth == 150 : (*fifth >= 149 && *fifth <= 153)) << start << " " << *fifth;
	}
}

TEST_F(GroupLeaderboardManagerTest, TheWindowsEndIsReadAgainstTheClockAtStart) {
	struct Case {
		double endFromNowSeconds;
		Status expected;
	};
	for (const Case& c : {Case{1, Status::Started}, Case{-1, Status::Completed}, Case{-9.9 * 86400, Status::Completed},
	                      Case{-10 * 86400, Status::Over}}) {
		Members(cloud.users.empty() ? 20 : 0);
		networkTime.reset();
		Start();
		Group().CheckHasPopup(nullptr);
		Complete(Level(GameCategory::Crush, PlayMode::Normal, false));
		Group().Context.EndTime = Now().AddSeconds(c.endFromNowSeconds);
		Restart();
		EXPECT_EQ(Group().Context.Status, c.expected) << c.endFromNowSeconds;
		Group().Context = GroupLeaderboardContext{};
		Group().LeaderBoardList.clear();
		Pelkan::SaveManager::Instance().Save();
		NewGroupRun();
	}
}

TEST_F(GroupLeaderboardManagerTest, ThePrizeWaitsForANetworkTimePastTheEndAndIsPaidOnce) {
	RunToCompleted(5000);
	ASSERT_EQ(Group().Context.Status, Status::Completed);
	EXPECT_EQ(Group().Context.MyRank, 1);
	EXPECT_TRUE(prizes.empty()) << "no network time yet";

	// A device clock ahead of the network time keeps the run waiting.
	networkTime = Group().Context.EndTime.AddSeconds(-60);
	Group().RenewData();
	EXPECT_EQ(Group().Context.Status, Status::Completed);

	networkTime = Group().Context.EndTime.AddSeconds(1);
	Group().RenewData();
	EXPECT_EQ(Group().Context.Status, Status::Over);
	EXPECT_EQ(credited, 2000);
	ASSERT_EQ(prizes.size(), 1u);
	EXPECT_EQ(prizes[0], std::make_pair(1, 2000));
	EXPECT_EQ(prizeRemark, "第1名");

	// Credited and saved before the popup: a restart finds the run over and pays nothing more.
	NewGroupRun();
	Start();
	EXPECT_EQ(Group().Context.Status, Status::Over);
	EXPECT_FALSE(Group().HasStart);
	EXPECT_EQ(credited, 2000);
	EXPECT_EQ(prizes.size(), 1u);
}

TEST_F(GroupLeaderboardManagerTest, ARankOutsideTheTopTenEndsTheRunWithoutPrize) {
	RunToCompleted(0);
	for (auto& row : Group().LeaderBoardList)
		if (row.Id != "me-1")
			row.Score = 100;
	networkTime = Now();
	Group().RenewData();
	EXPECT_GT(Group().Context.MyRank, 10);
	EXPECT_EQ(Group().Context.Status, Status::Over);
	EXPECT_EQ(credited, 0);
	EXPECT_TRUE(prizes.empty());
}

TEST_F(GroupLeaderboardManagerTest, ScoreReadsThatFindNothingStillCompleteButAFailedReadPaysNothing) {
	RunToCompleted(500);
	networkTime = Now();
	// Members who never completed a level have no score: every request answered is a success.
	cloud.scores.clear();
	cloud.failScores = true;
	Group().RenewData();
	EXPECT_EQ(Group().LoadDataStatus, GroupLeaderboardManager::LoadingStatus::Error);
	EXPECT_EQ(Group().Context.Status, Status::Completed);
	EXPECT_TRUE(prizes.empty());

	cloud.failScores = false;
	Group().RenewData();
	EXPECT_EQ(Group().LoadDataStatus, GroupLeaderboardManager::LoadingStatus::LoadCompleted);
	EXPECT_EQ(Group().Context.Status, Status::Over);
	EXPECT_EQ(prizes.size(), 1u);
}

TEST_F(GroupLeaderboardManagerTest, ABoardOfOnlyThePlayerFailsAndReloadsItsMembersNextTime) {
	cloud.users = {{"me-1", "Ann", "", START}};
	Start();
	Group().CheckHasPopup(nullptr);
	EXPECT_EQ(Group().LoadDataStatus, GroupLeaderboardManager::LoadingStatus::Error);
	EXPECT_TRUE(Group().NeedReloadUserList());
	Members(20);
	Group().RenewData();
	EXPECT_EQ(Group().LoadDataStatus, GroupLeaderboardManager::LoadingStatus::LoadCompleted);
	EXPECT_EQ(Group().LeaderBoardList.size(), 31u);
}

TEST_F(GroupLeaderboardManagerTest, MemberIdsUnfitForAPathStayOffTheBoard) {
	Members(12);
	cloud.users.push_back({"../evil", "<b>x</b>", "", START.AddHours(1)});
	cloud.users.push_back({"a/b", "y", "", START.AddHours(1)});
	Start();
	Group().CheckHasPopup(nullptr);
	for (const auto& row : Group().LeaderBoardList)
		EXPECT_TRUE(row.Id.find('/') == std::string::npos) << row.Id;
	EXPECT_EQ(Group().LeaderBoardList.size(), 23u);
}

TEST_F(GroupLeaderboardManagerTest, RefreshOnDemandWaitsForTheRenewInterval) {
	Members(20);
	Start();
	Group().CheckHasPopup(nullptr);
	const int reads = cloud.scoreReads;
	Advance(29.9 * 60);
	EXPECT_FALSE(Group().CheckNeedRenew());
	Advance(0.1 * 60);
	EXPECT_TRUE(Group().CheckNeedRenew());
	EXPECT_EQ(cloud.scoreReads, reads + 1);

	// A refresh that never answers stays one refresh; its late answer completes it.
	cloud.hold = true;
	Advance(31 * 60);
	EXPECT_TRUE(Group().CheckNeedRenew());
	EXPECT_TRUE(Group().CheckNeedRenew());
	EXPECT_EQ(cloud.held.size(), 1u);
	cloud.Release();
	EXPECT_EQ(Group().LoadDataStatus, GroupLeaderboardManager::LoadingStatus::LoadCompleted);
}

TEST_F(GroupLeaderboardManagerTest, SavedRecordsFromBeforeRunsAndSavesBelowTheStartLevelLoseNothing) {
	// The record form without a context reads as no run.
	Engine::PreferenceStore::SetString("Game_Full_Data",
	                                   R"({"UserInfo":{"PassedLevel":30},"GroupLeaderboardManager":{"Status":3}})");
	Group().ResetForTests();
	Pelkan::SaveManager::Instance().ResetForTests();
	Start();
	EXPECT_EQ(Group().Context.Status, Status::Unopened);

	// An ended run saved again below the start level (after a reset) stays ended: no second run.
	RunToCompleted(500);
	networkTime = Now();
	Group().RenewData();
	ASSERT_EQ(Group().Context.Status, Status::Over);
	Pelkan::SaveManager::Instance().Save();
	NewGroupRun();
	UserInfo::Instance().SetPassedLevel(0);
	Start();
	Pelkan::SaveManager::Instance().Save();
	NewGroupRun();
	UserInfo::Instance().SetPassedLevel(30);
	Start();
	EXPECT_EQ(Group().Context.Status, Status::Over);
	EXPECT_FALSE(Group().CheckHasPopup(nullptr));
}

TEST_F(GroupLeaderboardManagerTest, ALoginMovesThePlayersRowToTheSocialKey) {
	Members(20);
	Start();
	Group().CheckHasPopup(nullptr);
	Group().Context.Score = 4;
	UserInfo::Instance().SetFacebookId("1234");
	Group().OnLogin();
	int plain = 0, linked = 0;
	for (const auto& row : Group().LeaderBoardList) {
		plain += row.Id == "me-1";
		linked += row.Id == "fb_1234";
	}
	EXPECT_EQ(plain, 0);
	EXPECT_EQ(linked, 1);
	EXPECT_EQ(cloud.saved.back().Id, "fb_1234");
	EXPECT_EQ(cloud.scoreWrites.back(), std::make_pair(std::string("fb_1234"), 4));
	UserInfo::Instance().SetFacebookId("");
}

} // namespace
} // namespace Gridwell
