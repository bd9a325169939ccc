/*
 * Runs the group tournament from its opening to its prize through the real cloud client, with a
 * local server answering. The device clock ends the window and moves the status from Started to
 * Completed; a network time at or past the end then moves it to Over and pays the coins. Worker
 * tasks, the main-thread dispatcher and the timers advance when a test calls Settle, so a result
 * is to be read after it. Coins and prize popups arrive through hooks that only count them, which
 * makes a double payment visible.
 */
#include "GroupRun.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/tasks/TaskManager.h"
#include "online/cloud/FireBaseHelper.h"
#include "online/cloud/FireBaseManager.h"
#include "online/cloud/IGroupLeaderboardCloud.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/base/WallClock.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/BackendSdk.h"
#include "platform/threading/Task.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameViewHooks.h"
#include "progression/hooks/ProgressionHooks.h"
#include "progression/tournament/GroupLeaderboardManager.h"
#include "tests/support/TestCloudServer.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace Gridwell {
namespace {

namespace fs = std::filesystem;
using Engine::DateTime;
using QuillTest::TestCloudServer;
using Service = TestCloudServer::Service;
using Status = GroupLeaderBoardStatus;
using Loading = GroupLeaderboardManager::LoadingStatus;

const DateTime START(2026, 5, 4, 10, 0, 0, 0, Engine::DateTimeKind::Utc);

// The certificate is made once per process and shared by the tests. SetUp gives the same one to
// the server, as trusted, and to the client, as its key file, so the two have to match.
const QuillTest::TestCertificate& Certificate() {
	static const QuillTest::TestCertificate certificate = QuillTest::TestCertificate::Make("vintorakle");
	return certificate;
}

// The tournament against the real cloud client and the local server, with the timer service in a
// headless frame loop and the device clock and the network time both held by the test.
class GroupLeaderboardCloudTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-group-cloud-");
		fs::remove_all(folder);
		fs::create_directories(folder / "cloud");
		Engine::Device::SetPersistentDataPath(folder);
		Engine::WallClock::SetSource([this] { return DateTime(now.load(), Engine::DateTimeKind::Utc); });
		Pelkan::InvokeOnMainThread::Instance();
		Engine::GameObject::Create("TaskManager")->AddComponent<Pelkan::TimeTask::TaskManager>();
		server.TrustCertificate(Certificate(), server.TokenUrl());
		// The cloud singletons outlive a test, so they are reset before they receive the addresses
		// of this fixture's own server.
		Pelkan::Tools::FireBaseHelper::Instance().ResetForTests();
		Engine::BackendSdk::Instance().ResetForTests();
		Pelkan::Tools::FireBaseConfig config;
		config.ProjectId = "quillmoor";
		config.ServiceAccountEmail = "game@quillmoor.test";
		config.Scope = "db";
		config.CertificatePassword = Certificate().Password;
		config.LocalStorageFolder = (folder / "cloud").string();
		config.CerFileBytes = Certificate().Pkcs12;
		config.DatabaseUrl = server.DatabaseUrl();
		config.TokenUrl = server.TokenUrl();
		config.RemoteConfigUrl = server.ConfigUrl();
		config.StorageUrl = server.StorageUrl();
		// A stalled answer gives up quickly.
		config.DatabaseTimeOutSeconds = 1;
		FireBaseManager::Instance().Initial(config);
		IGroupLeaderboardCloud::SetCurrent(&FireBaseManager::Instance());
		// The hook answers at once with whatever networkTime holds when it is asked; an empty
		// value stands for a failed request.
		ProgressionHooks::GetInternetTime = [this](std::function<void(std::optional<DateTime>)> done) {
			done(networkTime);
		};
		GameViewHooks::GiveCoins = [this](int coins, bool, bool) { credited += coins; };
		ProgressionHooks::ShowGroupPrize = [this](const std::vector<std::pair<std::string, int>>&, int,
		                                          const std::string&, const std::string&) { ++popups; };
		SeedGroupPlayer();
		NewGroupRun();
	}
	// Pending work is finished first, while the server and the hooks it may still call exist. The
	// hooks and the clock source capture this fixture, so they are cleared before it is destroyed.
	void TearDown() override {
		Settle();
		NewGroupRun();
		ClearGroupHooks();
		Pelkan::Tools::FireBaseHelper::Instance().ResetForTests();
		Engine::BackendSdk::Instance().ResetForTests();
		Engine::WallClock::Reset();
		fs::remove_all(folder);
	}

	static GroupLeaderboardManager& Group() { return GroupLeaderboardManager::Instance(); }
	void Start() {
		// A fixed seed makes the manager's random choices the same in every run.
		Group().SeedRandom(3);
		Group().Initial({22, 72, 50, 30});
		Settle();
	}
	void Restart() {
		// The save must come before NewGroupRun, since the new run starts from what was stored.
		Pelkan::SaveManager::Instance().Save();
		NewGroupRun();
		Start();
	}
	// Lets the workers finish and the dispatcher and the timer service run what they handed back.
	void Settle() {
		// Finished work may hand back a callback that starts further work, so one pass is not
		// enough. Each round first waits for the workers and then steps a frame for what they
		// returned.
		for (int i = 0; i < 4; ++i) {
			Engine::Task::WaitAllForTests();
			app.Step(0.6);
		}
	}
	// Users and scores are two separate nodes joined by the member id. Scores rise by one from
	// firstScore, so twelve members have 50 to 61. Start days cycle through 1, 2 and 3 May, all
	// before START, which gives older and newer members.
	void Members(int count, int firstScore = 50) {
		nlohmann::json users = nlohmann::json::object();
		nlohmann::json scores = nlohmann::json::object();
		for (int i = 0; i < count; ++i) {
			const std::string id = "m" + std::to_string(i);
			users[id] = {{"Id", id},
			             {"Name", "Member " + std::to_string(i)},
			             {"Image", ""},
			             {"StartTime", "2026-05-0" + std::to_string(1 + i % 3) + " 10:00:00"}};
			scores[id] = firstScore + i;
		}
		server.SetNode("GroupLeaderboard/NewUser/Users", users);
		server.SetNode("GroupLeaderboard/NewUser/Data", scores);
	}
	// Opened and ranking on a board of twelve members, ten rivals and the player.
	void RunToStarted(int myScore) {
		Members(12);
		Start();
		Group().CheckHasPopup(nullptr);
		Settle();
		auto level = std::make_shared<ActiveLevel>(GameCategory::Crush, PlayMode::Normal);
		level->levelSaveData = std::make_shared<LevelSaveData>(nlohmann::ordered_json::object());
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, true));
		Settle();
		// The score is written after the last Settle, so it replaces whatever the finished level
		// may have added.
		Group().Context.Score = myScore;
	}
	void SetClock(const DateTime& time) { now = time.Ticks(); }

	fs::path folder;
	std::atomic<int64_t> now{START.Ticks()};
	TestCloudServer server;
	Engine::App app{Engine::App::Options{.headless = true}};
	std::optional<DateTime> networkTime;
	int credited = 0;
	int popups = 0;
};

TEST_F(GroupLeaderboardCloudTest, TheWindowEndsOnTheDeviceClockAndPaysOnlyOnceTheNetworkTimeConfirms) {
	// Both offsets are measured from the end of the window, negative meaning before it, so device
	// and network can disagree in either direction.
	struct Case {
		const char* name;
		double deviceFromEnd;                 // seconds
		std::optional<double> networkFromEnd; // seconds; none: no network time
		Status expected;
		int coins;
		const char* logged;
	};
	// The end itself counts as reached for the network: 0 seconds pays, -1 does not. In the first
	// case the network is already at the end, but the device is a second short, so nothing
	// happens. With the device a day ahead and the network an hour behind the end, the window
	// closes without paying.
	const Case cases[] = {
	    {"a second before the end", -1, 0, Status::Started, 0, nullptr},
	    {"just after, the network a second behind", 1, -1, Status::Completed, 0, "检测到时间存在问题"},
	    {"the network exactly at the end", 1, 0, Status::Over, 2000, "分组排行榜结束,获得奖励:Coin:2000"},
	    {"the network past the end", 1, 60, Status::Over, 2000, nullptr},
	    {"no network time", 1, std::nullopt, Status::Completed, 0, "获取网络时间失败"},
	    {"the device a day ahead of the network", 86400, -3600, Status::Completed, 0, "检测到时间存在问题"},
	};
	for (const Case& c : cases) {
		SetClock(START);
		credited = popups = 0;
		RunToStarted(5000);
		const DateTime end = Group().Context.EndTime;
		// A second start meanwhile: the window still ends once.
		Restart();
		Engine::Console::Capture console;
		// The network time is set before the clock moves, because the timer that fires during
		// Settle asks for it straight away.
		networkTime = c.networkFromEnd ? std::optional(end.AddSeconds(*c.networkFromEnd)) : std::nullopt;
		SetClock(end.AddSeconds(c.deviceFromEnd));
		Settle();
		EXPECT_EQ(Group().Context.Status, c.expected) << c.name;
		EXPECT_EQ(credited, c.coins) << c.name;
		EXPECT_EQ(popups, c.coins ? 1 : 0) << c.name;
		EXPECT_EQ(console.Count("排行榜计时结束"), c.deviceFromEnd > 0 ? 1u : 0u) << c.name;
		if (c.logged) {
			EXPECT_TRUE(console.Contains(c.logged)) << c.name;
		}

		if (c.expected == Status::Completed) {
			// The local clock moved back before the end, and a restart: still waiting, and the
			// network's word pays at the next refresh, once.
			SetClock(end.AddSeconds(-3600));
			Restart();
			EXPECT_EQ(Group().Context.Status, Status::Completed) << c.name;
			networkTime = end.AddSeconds(5);
			// Putting the last refresh back to START makes the data old enough for CheckNeedRenew
			// to load it again. The device clock is an hour before the end here, so the payment
			// rests on the network time.
			Group().Context.LasRenewTime = START;
			Group().CheckNeedRenew();
			Settle();
			EXPECT_EQ(Group().Context.Status, Status::Over) << c.name;
			EXPECT_EQ(credited, 2000) << c.name;
		}
		if (Group().Context.Status == Status::Over) {
			// With the status at Over, neither a restart nor another refresh may credit the coins
			// or show the popup again.
			Restart();
			Group().RenewData();
			Settle();
			EXPECT_EQ(credited, 2000) << c.name << ": paid once";
			EXPECT_EQ(popups, 1) << c.name;
		}
		// The emptied state is saved as well, otherwise the next case would load this tournament
		// from the disk instead of opening a new one.
		Group().Context = GroupLeaderboardContext{};
		Group().LeaderBoardList.clear();
		Pelkan::SaveManager::Instance().Save();
		NewGroupRun();
	}
}

TEST_F(GroupLeaderboardCloudTest, AServerThatErrsOrStallsLosesNothingAndALaterGoodRefreshPays) {
	RunToStarted(5000);
	const DateTime end = Group().Context.EndTime;
	// The network time is already past the end, so the failing server is all that holds the
	// payment back.
	networkTime = end.AddSeconds(10);
	// The window ends while the server is failing: the refresh that should pay errs.
	server.SetBehaviour(Service::Database, {.FailStatus = 500});
	SetClock(end.AddSeconds(1));
	Settle();
	// The device clock alone closes the window, so the status reaches Completed even though the
	// refresh failed.
	ASSERT_EQ(Group().Context.Status, Status::Completed);
	// This is a copy, so the later comparisons run against the rows as they were before the failed
	// refreshes.
	const auto rows = Group().LeaderBoardList;
	// Twelve members, ten rivals and the player make 23 rows.
	ASSERT_EQ(rows.size(), 23u);

	struct Case {
		const char* name;
		TestCloudServer::Behaviour behaviour;
	};
	// Each case breaks the answer in another way: by status, by content, by length and by time.
	// The delay of 2500 milliseconds exceeds the client's time-out of 1 second.
	for (const Case& c :
	     {Case{"an error status", {.FailStatus = 503}}, Case{"a body that is not JSON", {.Garbage = true}},
	      Case{"a cut body", {.CutShort = true}}, Case{"an answer past the time-out", {.DelayMilliseconds = 2500}}}) {
		server.SetBehaviour(Service::Database, c.behaviour);
		Engine::Console::Capture console;
		Group().RenewData();
		Settle();
		// A failed refresh has to end in Error; a status left at loading would mean that the
		// failure was never reported back.
		EXPECT_EQ(Group().LoadDataStatus, Loading::Error) << c.name << ": never left loading";
		EXPECT_TRUE(console.Contains("从后台加载用户分数失败")) << c.name;
		EXPECT_EQ(Group().Context.Status, Status::Completed) << c.name;
		EXPECT_EQ(Group().Context.Score, 5000) << c.name;
		ASSERT_EQ(Group().LeaderBoardList.size(), rows.size()) << c.name;
		for (size_t i = 0; i < rows.size(); ++i)
			EXPECT_EQ(Group().LeaderBoardList[i].Score, rows[i].Score) << c.name << " " << rows[i].Id;
		EXPECT_EQ(credited, 0) << c.name;
	}
	// Kept through a restart too.
	server.SetBehaviour(Service::Database, {.FailStatus = 500});
	// The server still fails during this restart, so the status and the rows can only come from
	// the save.
	Restart();
	EXPECT_EQ(Group().Context.Status, Status::Completed);
	EXPECT_EQ(Group().LeaderBoardList.size(), rows.size());

	server.SetBehaviour(Service::Database, {});
	// The first good answer settles the waiting prize at once, and the five failed refreshes
	// before it add no second payment or popup.
	Group().RenewData();
	Settle();
	EXPECT_EQ(Group().Context.Status, Status::Over);
	EXPECT_EQ(credited, 2000);
	EXPECT_EQ(popups, 1);
}

TEST_F(GroupLeaderboardCloudTest, LyingAnswersAreReadAsNothingAndNeverGrowTheBoard) {
	// 70 members: only the 39 newest come on the board, however many the server claims.
	Members(70);
	// None of these four is a usable score: a negative number, one more than a 32-bit int can
	// hold, a number written as text, and an object.
	server.SetNode("GroupLeaderboard/NewUser/Data/m0", -40);
	server.SetNode("GroupLeaderboard/NewUser/Data/m1", 2147483648LL);
	server.SetNode("GroupLeaderboard/NewUser/Data/m2", "99999");
	server.SetNode("GroupLeaderboard/NewUser/Data/m3", nlohmann::json::object({{"score", 7}}));
	// A record whose start is no time at all, and one that is no record.
	server.SetNode("GroupLeaderboard/NewUser/Users/bad", {{"Id", "bad"}, {"Name", "Bad"}, {"StartTime", "yesterday"}});
	server.SetNode("GroupLeaderboard/NewUser/Users/junk", 12);
	Start();
	Group().CheckHasPopup(nullptr);
	Settle();
	EXPECT_EQ(Group().LoadDataStatus, Loading::LoadCompleted);
	const auto& board = Group().LeaderBoardList;
	// The 39 members, ten rivals and the player fill the board to exactly 50.
	EXPECT_EQ(board.size(), 50u);
	for (const auto& row : board) {
		// Honest members score from 50 to 119 here. The value 2147483648 cut to 32 bits would turn
		// negative and fail the first check; kept whole, or with the text 99999 read as a number,
		// it would fail the second.
		EXPECT_GE(row.Score, 0) << row.Id;
		EXPECT_LT(row.Score, 1000) << row.Id << ": a lie kept off";
		EXPECT_GE(row.Rank, 1);
		EXPECT_LE(row.Rank, 50);
	}
	// The player's own rank is kept apart from the rows, so it is checked against the same limits.
	EXPECT_GE(Group().Context.MyRank, 1);
	EXPECT_LE(Group().Context.MyRank, 50);
}

} // namespace
} // namespace Gridwell
