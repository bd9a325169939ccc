/*
 * Plays the tournament leaderboard end to end: its begin popup, scoring by found words, the board,
 * the cup, the prize and the picture shown in the player's row. Each test runs the game in child
 * processes through InChild and brings what was seen back as JSON, which the parent then checks.
 * Inside a child the order is fixed: hold the wall clock, start and fill the local server, then
 * launch, because the launch options refer to that server. Children of one test share its folder,
 * so a later child relaunches on what an earlier one saved. Time comes from two places the tests
 * move apart on purpose: the held wall clock and the server's date header.
 */
#include "CloudPlay.h"
#include "GridPlay.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "app/ServiceLoader.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/ObjPool.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Format.h"
#include "platform/base/WallClock.h"
#include "platform/device/AtomicFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/SocialPanels.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/threading/Task.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "play/grid/GridHandler.h"
#include "play/guide/GuidPopup.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "progression/profile/EditProfilePopup.h"
#include "progression/profile/InnerHeadImageItemUI.h"
#include "progression/tournament/GroupLeaderBoardPopup.h"
#include "progression/tournament/GroupLeaderboardBeginPopup.h"
#include "progression/tournament/GroupLeaderboardButton.h"
#include "progression/tournament/GroupLeaderboardManager.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using Engine::DateTime;
using QuillTest::CellsOf;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::ShownPopup;
using QuillTest::Swipe;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

// The run lasts 72 hours from here, so a run started at this time ends on 2026-05-07 at 10:00:00
// UTC, the end the tests expect.
const DateTime START(2026, 5, 4, 10, 0, 0, 0, Engine::DateTimeKind::Utc);

// Kept outside the test's folder, to be looked at.
fs::path Shot(const std::string& name) {
	return QuillTest::KeptShot("quill-social-shots", name);
}

// The whole game against the local cloud stand-in, its UTC clock held by the test.
class TournamentPlayTest : public QuillTest::CloudLaunchTest {
protected:
	TournamentPlayTest() : CloudLaunchTest("quill-tournament-") {}

	// A server that trusts the packaged certificate, with 60 members in the group.
	void Serve(TestCloudServer& server) {
		// The certificate has to be trusted before the game connects, so this comes first and
		// Serve itself is called before the launch.
		QuillTest::TrustPackagedCertificate(server, Package());
		Json users = Json::object();
		Json scores = Json::object();
		// Member i scores 3 * (60 - i): m0 leads with 180 and m59 closes with 3, so no two members
		// tie. The pictures cycle through nine names: i = 8 gives Head_09 and i = 9 starts again
		// at Head_01.
		for (int i = 0; i < 60; ++i) {
			const std::string id = "m" + std::to_string(i);
			users[id] = {{"Id", id},
			             {"Name", "Member " + std::to_string(i)},
			             {"Image", "Inner:Head_0" + std::to_string(1 + i % 9)},
			             {"StartTime", Engine::Format::DateTimeText(START.AddHours(-i))}};
			scores[id] = 3 * (60 - i);
		}
		// Members and scores are two separate nodes keyed by the same ids. Tests can therefore
		// empty, refill or read one without the other.
		server.SetNode("GroupLeaderboard/NewUser/Users", users);
		server.SetNode("GroupLeaderboard/NewUser/Data", scores);
	}

	// The returned options keep a reference to the server inside beforeCompose, so the server must
	// outlive the launch. The tests declare the server first for that reason.
	Launch::Options Options(TestCloudServer& server) {
		Launch::Options options;
		options.packageFolder = Package().string();
		options.beforeCompose = [&server] {
			QuillTest::UseCloud(server);
			ConfigHelper& config = ConfigHelper::Instance();
			config.RemoteConfigUrl = server.ConfigUrl();
			config.NetTimeUrl = server.TimeUrl();
			config.SocialGraphUrl = server.GraphUrl();
			// A fixed seed makes the manager's random choices repeat from run to run, so the
			// expected ranks and row counts hold.
			GroupLeaderboardManager::Instance().SeedRandom(11);
		};
		return options;
	}

	// Sets the level and the flags, then runs a frame, and repeats for up to 60 frames until the
	// level is found in place after a frame. Start-up may replace the user data while it loads,
	// and a single write could be lost. If the level already matches on entry, neither the level
	// nor the flags are touched.
	static void StartAt(Launch& launch, int passedLevel, bool nicknameGuideSeen = true) {
		for (int frame = 0; frame < 60 && UserInfo::Instance().PassedLevel() != passedLevel; ++frame) {
			UserInfo::Instance().SetPassedLevel(passedLevel);
			UserInfo::Instance().SetRemoveAds(true);
			// The feature tips would be asked first at this level; they have been seen.
			UserInfo::Instance().GuidContext().HasTipPlayQuotes = true;
			UserInfo::Instance().GuidContext().HasTipPlayDailupuzzle = true;
			UserInfo::Instance().GuidContext().HasTipChangeTheme = true;
			// The board's first showing introduces the nickname over it; these plays are about the run.
			UserInfo::Instance().GuidContext().HasDisplayLeaderboard = nicknameGuideSeen;
			// Dates the last daily reward at START, the time the held clock reads, so the reward
			// counts as taken for that day.
			UserInfo::Instance().SetLastGetDailyRewardDate(START);
			launch.Frame();
		}
	}

	// Closes whatever popup stands in front until the wanted one shows.
	static Pelkan::Popup* CloseUntil(Launch& launch, const std::string& id) {
		// Makes up to eight rounds of half a second, about four seconds of game time. The wanted
		// popup is looked for first in each round, so it is returned open and never closed here.
		// The result is null when it does not show in time, and callers have to check for that.
		for (int round = 0; round < 8; ++round) {
			if (Pelkan::Popup* wanted = ShownPopup(id))
				return wanted;
			auto* popups = Pelkan::PopupManager::Instance();
			if (popups->HasActivePopup()) {
				// Just these three are closed, and only through their own close button. Another
				// popup in front is left alone and the rounds merely wait for it.
				for (const char* other : {"DailyRewardPopup", "GuidPopup", "SettingPopup"})
					if (Pelkan::Popup* shown = ShownPopup(other); shown && shown->closeButton)
						launch.Tap(shown->closeButton);
			}
			launch.Settle(0.5);
		}
		return ShownPopup(id);
	}

	// The request is served by a frame, so one is run at once; otherwise the picture would show a
	// later state than the one the test is at.
	static void Screenshot(Launch& launch, const std::string& name) {
		launch.App().RequestScreenshot(Shot(name).string());
		launch.Frame();
	}

	// The first completion of a new main-game level after the opening starts the ranking.
	static void BeginRanking(Launch& launch) {
		// No grid is played. A hand-made level with empty save data goes out on the event bus as
		// completed, and the true marks the first completion. The settle afterwards gives the
		// manager time to join the group and load the board.
		auto level = std::make_shared<ActiveLevel>(GameCategory::Crush, PlayMode::Normal);
		level->levelSaveData = std::make_shared<LevelSaveData>(nlohmann::ordered_json::object());
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, true));
		launch.Settle(1);
	}

	// A player past level 22 reaches Home, closes the tournament's begin popup and starts the ranking.
	static void RankFromHome(Launch& launch) {
		// The level must be set before Home is reached, since Home is where the begin popup is
		// offered. If that popup does not show, the ranking is started all the same.
		StartAt(launch, 22);
		launch.RunUntilHome();
		launch.Settle(2);
		if (auto* begin = CloseUntil(launch, "GroupLeaderboardBeginPopup"))
			launch.Tap(begin->closeButton);
		BeginRanking(launch);
	}

	// The result is used without a null check by OpenBoard and the board test, so call this only
	// once the Home screen exists.
	static HomePage* Home() { return static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home")); }

	// Home's button opens the board.
	static GroupLeaderBoardPopup* OpenBoard(Launch& launch) {
		// Needs Home in front with nothing covering the button. Returns null when the board has
		// not shown after half a second.
		launch.Tap(Home()->groupLeaderboardButton->gameObject());
		launch.Settle(0.5);
		return static_cast<GroupLeaderBoardPopup*>(ShownPopup("GroupLeaderboardPopup"));
	}

	// Copies the lines into JSON because a child's findings travel back to the parent in that
	// form. An empty array means nothing unexpected was logged.
	static Json UnexpectedLines(Launch& launch) {
		Json lines = Json::array();
		for (const auto& line : QuillTest::UnexpectedProblems(launch.Problems()))
			lines.push_back(line);
		return lines;
	}

	// The wall clock reads the test's time.
	void HoldTheWallClock() {
		// The source reads the field on each call, so storing a new value in it moves the game's
		// time at once. It is set inside each child, as the launch there runs in that process.
		Engine::WallClock::SetSource([this] { return DateTime(now.load(), Engine::DateTimeKind::Utc); });
	}

	// Held as UTC ticks. It is atomic so that another thread can read the clock while the test
	// moves it.
	std::atomic<int64_t> now{START.Ticks()};
};

// The first child plays a whole run and the second relaunches on its save. The status is followed
// as a number: 1 while the begin popup is offered, 2 once the ranking has started, 3 when the wall
// clock is past the end but the network time is not, and 4 when the prize has been paid.
TEST_F(TournamentPlayTest, FromLevelTwentyTwoARunOpensScoresRanksAndPaysItsPrizeOnceAfterTheNetworkTimeConfirms) {
	Json seen = InChild([&] {
		HoldTheWallClock();
		TestCloudServer server;
		Serve(server);
		Launch launch(folder, Options(server));
		StartAt(launch, 22);
		launch.RunUntilHome();
		launch.Settle(3);
		GroupLeaderboardManager& group = GroupLeaderboardManager::Instance();
		Json result;
		auto* begin = static_cast<GroupLeaderboardBeginPopup*>(CloseUntil(launch, "GroupLeaderboardBeginPopup"));
		result["beginShown"] = begin != nullptr;
		result["playCaption"] = begin ? begin->playButtonText->text() : "";
		result["status"] = static_cast<int>(group.Context.Status);
		Screenshot(launch, "tournament-begin.png");
		if (begin)
			launch.Tap(begin->closeButton);
		launch.Settle(0.5);

		// Words of a new main-game level score, and its first completion starts the ranking.
		auto level = std::make_shared<ActiveLevel>(GameCategory::Crush, PlayMode::Normal);
		// The level carries empty save data, so the words below need not belong to a real grid;
		// they reach the manager as events and not as swipes.
		level->levelSaveData = std::make_shared<LevelSaveData>(nlohmann::ordered_json::object());
		auto& bus = Pelkan::EventManager::Instance();
		// Each word is worth one point, so three words make a score of 3. They are sent before the
		// completion that starts the ranking, which shows that points found earlier are kept and
		// sent along with it.
		for (const char* word : {"OWL", "WREN", "KITE"})
			bus.SendEvent(Pelkan::EventId::FoundLevelWord(), Engine::MakeArgs(std::string(word), level));
		bus.SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, true));
		// The score and the membership are written to the server over the network, so the nodes
		// are read only after this wait.
		launch.Settle(2);
		result["score"] = group.Context.Score;
		result["started"] = static_cast<int>(group.Context.Status);
		result["scoreSent"] = server.Node("GroupLeaderboard/NewUser/Data/player-1");
		result["membership"] = server.Node("GroupLeaderboard/NewUser/Users/player-1");

		// Home's button opens the board.
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		result["buttonShown"] = home->groupLeaderboardButton->gameObject()->ActiveInHierarchy();
		launch.Tap(home->groupLeaderboardButton->gameObject());
		launch.Settle(2);
		auto* board = static_cast<GroupLeaderBoardPopup*>(CloseUntil(launch, "GroupLeaderboardPopup"));
		result["boardShown"] = board != nullptr;
		// Views and data are counted apart: the popup's rows and the manager's list. Both come to
		// 50 although the group has 60 members and the player, because the list is cut.
		result["rows"] = board ? board->Items().size() : 0;
		result["boardRows"] = group.LeaderBoardList.size();
		Screenshot(launch, "tournament-board.png");
		if (board)
			launch.Tap(board->closeButton);
		launch.Settle(0.5);

		// The window ends; the prize waits for the network time to pass the end too.
		const DateTime end = group.Context.EndTime;
		// 5000 is far above the best member's 180, so the player ends first and the prize is the
		// 2000 coins expected below.
		group.Context.Score = 5000;
		now = end.AddSeconds(1).Ticks();
		// The network time now reads an hour before START while the wall clock is a second past
		// the end. The run may count as completed on that, but no coins may be paid.
		server.SetDateHeader("Mon, 04 May 2026 09:00:00 GMT");
		const int coins = UserInfo::Instance().Coins();
		launch.Settle(3);
		result["completedWhileNetworkBehind"] = static_cast<int>(group.Context.Status);
		result["coinsWhileBehind"] = UserInfo::Instance().Coins() - coins;
		result["end"] = Engine::Format::DateTimeText(end);
		// One minute past the end, so the network time now agrees with the wall clock.
		server.SetDateHeader("Thu, 07 May 2026 10:01:00 GMT");
		// Dates the last refresh 72 hours back, so the renewal asked for next is not taken for a
		// recent one and the network time is looked at again.
		group.Context.LasRenewTime = START;
		group.RenewData();
		launch.Settle(3);
		result["final"] = static_cast<int>(group.Context.Status);
		result["coinsGained"] = UserInfo::Instance().Coins() - coins;
		result["prizeShown"] = CloseUntil(launch, "GroupLeaderboardRewardPopup") != nullptr;
		Screenshot(launch, "tournament-prize.png");
		result["problems"] = launch.Problems();
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["beginShown"].get<bool>()) << seen.dump();
	EXPECT_EQ(seen["playCaption"], "LEVEL 23");
	EXPECT_EQ(seen["status"], 1);
	EXPECT_EQ(seen["membership"]["StartTime"], "2026-05-04 10:00:00") << seen.dump();
	EXPECT_EQ(seen["score"], 3);
	EXPECT_EQ(seen["started"], 2);
	EXPECT_EQ(seen["scoreSent"], 3);
	EXPECT_TRUE(seen["buttonShown"].get<bool>());
	EXPECT_TRUE(seen["boardShown"].get<bool>());
	EXPECT_EQ(seen["rows"], 50);
	EXPECT_EQ(seen["boardRows"], 50);
	EXPECT_EQ(seen["end"], "2026-05-07 10:00:00");
	EXPECT_EQ(seen["completedWhileNetworkBehind"], 3);
	EXPECT_EQ(seen["coinsWhileBehind"], 0);
	EXPECT_EQ(seen["final"], 4);
	EXPECT_EQ(seen["coinsGained"], 2000);
	EXPECT_TRUE(seen["prizeShown"].get<bool>());
	for (const auto& line : seen["problems"]) {
		// Three kinds of lines are tolerated: the notice that the time looks wrong, which the
		// disagreeing clocks above bring about, lines that start with the audio prefix, and a
		// missing default catalogue.
		const std::string text = line.get<std::string>();
		const bool expected = text.find("检测到时间存在问题") != std::string::npos || text.find("Audio:") == 0 ||
		                      text.find("No default catalogue") != std::string::npos;
		EXPECT_TRUE(expected) << text;
	}

	// A relaunch finds the run over and pays nothing more.
	Json again = InChild([&] {
		// The first child moved its own copy of the clock, so here it still reads START. Adding 80
		// hours gives 2026-05-07 18:00, eight hours past the end, when an unpaid run would be due
		// for its prize.
		Engine::WallClock::SetSource([this] {
			return DateTime(now.load() + Engine::TimeSpan::FromHours(80).Ticks(), Engine::DateTimeKind::Utc);
		});
		TestCloudServer server;
		Serve(server);
		Launch launch(folder, Options(server));
		launch.RunUntilHome();
		const int coins = UserInfo::Instance().Coins();
		launch.Settle(3);
		return Json{{"status", static_cast<int>(GroupLeaderboardManager::Instance().Context.Status)},
		            {"coinsGained", UserInfo::Instance().Coins() - coins},
		            {"prizeShown", ShownPopup("GroupLeaderboardRewardPopup") != nullptr}};
	});
	ASSERT_FALSE(again.contains("died")) << again.dump();
	EXPECT_EQ(again["status"], 4);
	EXPECT_EQ(again["coinsGained"], 0);
	EXPECT_FALSE(again["prizeShown"].get<bool>());
}

// Follows one found word from the swipe to the cup: the score rises at once, a star flies, and the
// cup counts it on landing. Then the list is edited by hand so that the next two words move the
// player by known steps.
TEST_F(TournamentPlayTest, TheBeginPopupsPlayOpensTheNextLevelWhereAFoundWordScoresOnTheCup) {
	Json seen = InChild([&] {
		HoldTheWallClock();
		TestCloudServer server;
		Serve(server);
		Launch launch(folder, Options(server));
		StartAt(launch, 22);
		launch.RunUntilHome();
		launch.Settle(3);
		Json result;
		auto* begin = static_cast<GroupLeaderboardBeginPopup*>(CloseUntil(launch, "GroupLeaderboardBeginPopup"));
		result["beginShown"] = begin != nullptr;
		if (!begin)
			return result;
		launch.Tap(begin->playButton->gameObject());
		// The cup comes with the screen, before the board's entry.
		launch.Settle(0.5);
		// Looked at after half a second, before the entry animation is over, to tell a cup that
		// comes with the screen from one that appears later.
		auto* cupAtShow = Engine::Scene::Active()->FindObjectOfType<GroupLeaderboardCupButton>();
		result["cupAtShow"] = cupAtShow && cupAtShow->gameObject()->ActiveInHierarchy();
		launch.Settle(3);
		result["offers"] = QuillTest::CloseLevelStartOffers(launch);
		auto* page = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
		CrushGame* view = page ? page->crushGame : nullptr;
		result["screen"] = launch.CurrentScreen();
		std::shared_ptr<ActiveLevel> level = view ? view->CurrentLevel() : nullptr;
		result["level"] = level ? level->CurrentLevelNumber() : 0;
		auto* cup = Engine::Scene::Active()->FindObjectOfType<GroupLeaderboardCupButton>();
		result["cupShown"] = cup && cup->gameObject()->ActiveInHierarchy();
		// Front is used for each swipe in this test: a found word leaves the list, so the next
		// front is a new word.
		if (level && !level->levelSaveData->SelectableWords.empty()) {
			Swipe(launch, *view->gridHandler, CellsOf(level->levelSaveData->SelectableWords.front()));
			// The point is credited at once; the cup counts it when the word's star lands, 1 s later.
			launch.Settle(0.8);
			result["inFlight"] = {GroupLeaderboardManager::Instance().Context.Score, cup ? cup->AnimCount() : -1};
			// A marker that is out of the pool is a star in flight, so exactly one is expected for
			// the one word.
			int stars = 0;
			if (view->questStarPool)
				for (const auto& marker : view->questStarPool->poolObjects)
					stars += marker && !marker->isInPool;
			result["stars"] = stars;
			launch.App().RequestScreenshot(Shot("tournament-cup-star.png").string());
			launch.Frame();
			// Together with the 0.8 s above this makes 1.5 s since the swipe, past the landing at
			// 1 s, so the cup's count must now equal the score.
			launch.Settle(0.7);
		}
		result["score"] = GroupLeaderboardManager::Instance().Context.Score;
		result["cupScore"] = cup ? cup->AnimCount() : -1;
		result["rank"] = GroupLeaderboardManager::Instance().Context.MyRank;
		result["rows"] = GroupLeaderboardManager::Instance().LeaderBoardList.size();
		result["cupRank"] = cup ? cup->rankText->text() : "";

		launch.App().RequestScreenshot(Shot("tournament-cup.png").string());
		launch.Frame();

		// Rank changes flash on the cup as the stars land: up from 5 to 3 past two rows tied with the
		// player, then down one when a row below was raised in between.
		GroupLeaderboardManager& group = GroupLeaderboardManager::Instance();
		// Waits up to six seconds for the list to finish loading. A load that ended later would
		// replace the rows edited below.
		for (int wait = 0; wait < 12 && group.LoadDataStatus != GroupLeaderboardManager::LoadingStatus::LoadCompleted;
		     ++wait)
			launch.Settle(0.5);
		auto& rows = group.LeaderBoardList;
		const std::string key = UserInfoEx::GetKey(UserInfo::Instance());
		const int mine = group.Context.Score;
		group.Mine();
		// Moves the player's row to the end and keeps the others in order. The loop below stops
		// one short of the end, so it changes the rivals' scores and leaves the player's alone.
		std::stable_partition(rows.begin(), rows.end(),
		                      [&](const GroupLeaderBoardEntity& row) { return row.Id != key; });
		// The scores become 100, 99, then two equal to the player's, then -1 for the rest. Ties
		// stand above the player, so the rank is 5. One more point passes both tied rows and gives
		// rank 3, shown as +2.
		for (size_t i = 0; i + 1 < rows.size(); ++i)
			rows[i].Score = i == 0 ? 100 : i == 1 ? 99 : i < 4 ? mine : -1;
		auto swipeNext = [&] {
			// Without a word to swipe, a text comes back that matches no expected tip, so the
			// check fails with a readable reason and nothing is dereferenced.
			if (!cup || !level || level->levelSaveData->SelectableWords.empty())
				return std::string("no word");
			Swipe(launch, *view->gridHandler, CellsOf(level->levelSaveData->SelectableWords.front()));
			launch.Settle(1.5);
			return cup->rankChangeText->text();
		};
		// Brings the cup up to date with the edited rows first, so the change shown by the next
		// word is counted from rank 5 and not from the rank the cloud's rows gave.
		if (cup)
			cup->Renew();
		result["rankBefore"] = group.Context.MyRank;
		result["tipUp"] = swipeNext();
		result["rankUp"] = group.Context.MyRank;
		for (auto& row : rows)
			if (row.Id != key && row.Score == mine) {
				// With mine at 1, the player has 2 after the first extra word and will have 3
				// after the next. The raised row gets 4, stays ahead of that, and pushes the
				// player from rank 3 to 4, shown as -1. One row is enough, hence the break.
				row.Score = mine + 3;
				break;
			}
		result["tipDown"] = swipeNext();
		result["rankDown"] = group.Context.MyRank;
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["beginShown"].get<bool>()) << seen.dump();
	EXPECT_EQ(seen["screen"], "Game");
	// The level after the 22 already passed.
	EXPECT_EQ(seen["level"], 23);
	EXPECT_EQ(seen["offers"], Json::array({"GiftPackagePopup"}));
	EXPECT_TRUE(seen["cupShown"].get<bool>());
	EXPECT_TRUE(seen["cupAtShow"].get<bool>()) << "the cup shows with the game screen";
	EXPECT_EQ(seen["score"], 1);
	EXPECT_EQ(seen["cupScore"], 1);
	EXPECT_EQ(seen["inFlight"], Json({1, 0})) << "the cup waits for its star";
	EXPECT_EQ(seen["stars"], 1);
	// The rank depends on the loaded rows, so no fixed number is expected; the cup's text has to
	// agree with the manager.
	EXPECT_EQ(seen["cupRank"], std::to_string(seen["rank"].get<int>())) << seen.dump();
	EXPECT_EQ(seen["rankBefore"], 5);
	EXPECT_EQ(seen["tipUp"], "+2");
	EXPECT_EQ(seen["rankUp"], 3);
	EXPECT_EQ(seen["tipDown"], "-1");
	EXPECT_EQ(seen["rankDown"], 4);
}

// The prize is credited and the run ended in one saved step before its popup shows: a kill while the
// network time is on its way pays at the relaunch, a kill right after the save pays nothing more.
TEST_F(TournamentPlayTest, AKillJustBeforeOrJustAfterThePrizesSavePaysItExactlyOnce) {
	// Four launches share one folder: the first saves a started run with a winning score, the
	// second is killed before the prize, the third right after it, and the fourth counts the
	// coins. The 72 hours match the length of the run.
	const DateTime end = START.AddHours(72);
	Json seeded = InChild([&] {
		HoldTheWallClock();
		TestCloudServer server;
		Serve(server);
		Launch launch(folder, Options(server));
		RankFromHome(launch);
		GroupLeaderboardManager& group = GroupLeaderboardManager::Instance();
		// The winning score is written straight into the context, so the prize is the first
		// place's 2000 coins.
		group.Context.Score = 5000;
		group.Context.HasPopup = true;
		QuillTest::SkipDailyChests();
		// The next launch knows only what is on disk, so the edited run has to be saved before
		// this child ends.
		Pelkan::SaveManager::Instance().Save();
		return Json{{"status", static_cast<int>(group.Context.Status)},
		            {"rows", group.LeaderBoardList.size()},
		            {"coins", UserInfo::Instance().Coins()}};
	});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	// The later steps mean nothing unless a ranking is under way with a full board, so these
	// checks stop the test at once.
	ASSERT_EQ(seeded["status"], 2) << seeded.dump();
	ASSERT_EQ(seeded["rows"], 50);
	// Set in the parent this time, so the three children that follow all start one second past the
	// end.
	now = end.AddSeconds(1).Ticks();

	// The window has ended: the start refreshes the board and asks for the network time; stop before
	// it answers.
	Json before = InChild([&] {
		HoldTheWallClock();
		TestCloudServer server;
		Serve(server);
		server.SetDateHeader("Thu, 07 May 2026 10:01:00 GMT");
		// The time service takes the request and holds its answer, which keeps the run between
		// ended and paid for as long as the test needs.
		server.SetBehaviour(TestCloudServer::Service::Time, {.Held = true});
		Launch launch(folder, Options(server));
		// The start-up's parsing on the pool comes first; the wait lets it finish however busy the machine.
		QuillTest::RunUntil(launch, 10, [&] { return launch.Logged("正在获取网络时间检测排行榜是否结束"); });
		// Both are checked, the logged request for the network time and the completed status, so
		// the kill falls after the end was noticed and before the payment. The signal leaves no
		// chance for a save on the way out.
		if (launch.Logged("正在获取网络时间检测排行榜是否结束") &&
		    GroupLeaderboardManager::Instance().Context.Status == GroupLeaderBoardStatus::Completed)
			std::raise(SIGKILL);
		return Json{{"error", "never waited for the network time"},
		            {"status", static_cast<int>(GroupLeaderboardManager::Instance().Context.Status)}};
	});
	// Here a killed child is the wanted outcome; a child that returned normally never reached the
	// moment to be tested.
	ASSERT_TRUE(before.contains("died")) << before.dump();

	// The relaunch pays; stop on the frame the run ends, before the popup could be seen.
	Json after = InChild([&] {
		HoldTheWallClock();
		TestCloudServer server;
		Serve(server);
		server.SetDateHeader("Thu, 07 May 2026 10:01:00 GMT");
		Launch launch(folder, Options(server));
		GroupLeaderboardManager& group = GroupLeaderboardManager::Instance();
		// The end waits on the network time, asked on a pool thread: its answer comes within frames counted
		// after the pool has run, however slow the machine.
		for (int frame = 0; frame < 600 && group.Context.Status != GroupLeaderBoardStatus::Over; ++frame) {
			// Frames alone may run faster than the pool thread that asks for the time. Waiting for
			// the pool on each tenth frame makes the 600 frames a limit on game progress and not
			// on the machine's speed.
			if (frame % 10 == 0)
				Engine::Task::WaitAllForTests();
			launch.Frame();
		}
		if (group.Context.Status == GroupLeaderBoardStatus::Over) {
			// A killed child returns no JSON, so the coins it held go through a file in the shared
			// folder, written before the signal.
			Engine::WriteFileAtomic(folder / "paid.json", Json{{"coins", UserInfo::Instance().Coins()}}.dump());
			std::raise(SIGKILL);
		}
		return Json{{"error", "never paid"}, {"status", static_cast<int>(group.Context.Status)}};
	});
	ASSERT_TRUE(after.contains("died")) << after.dump();

	Json last = InChild([&] {
		HoldTheWallClock();
		TestCloudServer server;
		Serve(server);
		// The network time is past the end here too, so a run that had not been saved as over
		// would be paid a second time.
		server.SetDateHeader("Thu, 07 May 2026 10:02:00 GMT");
		Launch launch(folder, Options(server));
		launch.RunUntilHome();
		launch.Settle(3);
		// A missing or broken file does not throw here; it leaves the coins absent, and the
		// comparison in the parent then fails with the dump.
		Json paid = Json::parse(Engine::ReadFile(folder / "paid.json").value_or("{}"), nullptr, false);
		return Json{{"status", static_cast<int>(GroupLeaderboardManager::Instance().Context.Status)},
		            {"coins", UserInfo::Instance().Coins()},
		            {"paid", paid},
		            {"prizeShown", ShownPopup("GroupLeaderboardRewardPopup") != nullptr},
		            {"problems", UnexpectedLines(launch)}};
	});
	ASSERT_FALSE(last.contains("died")) << last.dump();
	const int seededCoins = seeded["coins"].get<int>();
	// The first check shows that the killed launch had credited the prize, the second that the
	// credit was saved and not repeated: seeded plus 2000 in both, not plus 4000.
	EXPECT_EQ(last["paid"]["coins"], seededCoins + 2000) << last.dump();
	EXPECT_EQ(last["coins"], seededCoins + 2000);
	EXPECT_EQ(last["status"], 4);
	EXPECT_FALSE(last["prizeShown"].get<bool>());
	EXPECT_EQ(last["problems"], Json::array());
}

// The board as the player sees it: alone at first (the group has nobody else yet), then filled from the
// cloud; prizes by rank, long names cut, rows refilled or rebuilt, the loading masks by board size, the
// nickname guide once, and the window ending while the board is open.
TEST_F(TournamentPlayTest, TheBoardPopupShowsWhatTheCloudHasAndFollowsTheRunToItsPrize) {
	Json seen = InChild([&] {
		HoldTheWallClock();
		TestCloudServer server;
		Serve(server);
		// The filled nodes are kept aside and removed before the launch, so the group starts
		// empty; they are put back later to fill the board.
		const Json members = server.Node("GroupLeaderboard/NewUser/Users");
		const Json scores = server.Node("GroupLeaderboard/NewUser/Data");
		server.SetNode("GroupLeaderboard/NewUser/Users", nullptr);
		server.SetNode("GroupLeaderboard/NewUser/Data", nullptr);
		Launch launch(folder, Options(server));
		StartAt(launch, 22, false);
		launch.RunUntilHome();
		launch.Settle(2);
		GroupLeaderboardManager& group = GroupLeaderboardManager::Instance();
		Json result;
		if (auto* begin = CloseUntil(launch, "GroupLeaderboardBeginPopup"))
			launch.Tap(begin->closeButton);
		BeginRanking(launch);

		// Alone: the refresh fails, the board shows what it has and no mask stays.
		GroupLeaderBoardPopup* board = OpenBoard(launch);
		launch.Settle(1.5);
		auto* guide = ShownPopup("GuidPopup");
		result["guideFirst"] = guide != nullptr;
		// The guide is passed by tapping the copied element it shows. That may open the profile
		// editor over the board, which is closed next if it is there.
		if (guide)
			launch.Tap(static_cast<GuidPopup*>(guide)->Copy());
		launch.Settle(0.5);
		if (Pelkan::Popup* editor = ShownPopup("EditProfilePopup"); editor && editor->closeButton)
			launch.Tap(editor->closeButton);
		launch.Settle(0.5);
		board = static_cast<GroupLeaderBoardPopup*>(ShownPopup("GroupLeaderboardPopup"));
		result["aloneShown"] = board != nullptr;
		if (!board)
			return result;
		// Status 3 is the load error. The board still lists what the manager has locally, ten
		// virtual rivals and the player, which makes 11 views.
		result["aloneStatus"] = static_cast<int>(group.LoadDataStatus);
		result["aloneViews"] = board->Items().size();
		result["aloneMasks"] = board->FullMaskShown() || board->SmallMaskShown();
		launch.Tap(board->closeButton);
		launch.Settle(0.5);

		// The group fills; the next opening reloads the members, without the guide again.
		server.SetNode("GroupLeaderboard/NewUser/Users", members);
		server.SetNode("GroupLeaderboard/NewUser/Data", scores);
		// One letter more than the 45 that are shown, the smallest case in which the cut can be
		// seen.
		server.SetNode("GroupLeaderboard/NewUser/Users/m0/Name", std::string(46, 'Q'));
		// Level with m20, who has 3 * 40, so the player has a place well inside the 50 rows.
		group.Context.Score = 120;
		board = OpenBoard(launch);
		launch.Settle(2);
		result["guideAgain"] = ShownPopup("GuidPopup") != nullptr;
		if (!board)
			return result;
		result["rows"] = board->Items().size();
		// The index is the rank less one, so 1, 6 and 10 read ranks 2, 7 and 11. Ranks 2 and 7
		// show 1000 and 200 coins with different pictures. Rank 11 has its reward hidden, so its
		// coins are empty and the image key is left out.
		auto prize = [&](size_t index) {
			GroupLeaderBoardItemUI* row = board->Items().at(index);
			const bool shown = row->rewardContainer->ActiveSelf();
			Json cell{{"rank", row->rankNumText->text()}, {"coins", shown ? row->coinText->text() : ""}};
			if (shown)
				cell["image"] = row->rewardImage->sprite() == board->rewardSprites[0] ? 0 : 1;
			return cell;
		};
		result["rank2"] = prize(1);
		result["rank7"] = prize(6);
		result["rank11"] = prize(10);
		for (auto* row : board->Items())
			if (row->DataId() == "m0")
				result["longName"] = row->nameText->text();
		// Keeps the row pointers, not their texts. Finding the same pointers in the same order at
		// the next opening proves that the rows were filled again and not rebuilt.
		const std::vector<GroupLeaderBoardItemUI*> views = board->Items();
		launch.Tap(board->closeButton);
		launch.Settle(0.5);
		board = OpenBoard(launch);
		result["refilled"] = board && board->Items() == views;
		launch.Tap(board->closeButton);
		launch.Settle(0.5);

		// While a refresh runs: more than ten rows show at once under the small indicator; ten or fewer
		// wait under the full mask until it ends.
		for (size_t kept : {10u, 9u}) {
			// Leaves the virtual rivals only, then cuts them to the wanted number; the min keeps
			// resize from adding blank rows. Opening the board adds the player's row again, so
			// keeping 10 gives 11 rows, just over the limit of ten, and keeping 9 gives 10, just
			// within it.
			auto& rows = group.LeaderBoardList;
			std::erase_if(rows, [](const GroupLeaderBoardEntity& row) { return !row.IsVirtual; });
			rows.resize(std::min(rows.size(), kept));
			// An old refresh time makes the opening start a new refresh, without which neither
			// mask would show.
			group.Context.LasRenewTime = START.AddHours(-1);
			// The member list is held back until the opening has been looked at.
			server.SetBehaviour(TestCloudServer::Service::Database, {.Held = true});
			// Tapped directly and followed by a single frame, because OpenBoard would let half a
			// second pass and the state wanted is that of the opening.
			launch.Tap(Home()->groupLeaderboardButton->gameObject());
			launch.Frame();
			board = static_cast<GroupLeaderBoardPopup*>(ShownPopup("GroupLeaderboardPopup"));
			if (!board)
				return result;
			const std::string key = std::to_string(kept);
			result["loading" + key] = {{"small", board->SmallMaskShown()}, {"full", board->FullMaskShown()}};
			// With the full mask up the list is not compared, so the key is recorded for the small
			// indicator's case only, as the expected objects below have it.
			if (kept == 10)
				result["loading" + key]["list"] = board->ListShown() ? board->Items().size() : 0;
			// Lifts the hold so the refresh can end; both masks must then be gone and the list
			// complete.
			server.SetBehaviour(TestCloudServer::Service::Database, {});
			launch.Settle(3);
			result["loaded" + key] = {{"small", board->SmallMaskShown()},
			                          {"full", board->FullMaskShown()},
			                          {"list", board->ListShown() ? board->Items().size() : 0}};
			// The board stays open after the second round, as the end of the run is to be seen on
			// it.
			if (kept == 9)
				break;
			launch.Tap(board->closeButton);
			launch.Settle(0.5);
		}

		// The window ends while the board is open: it shows the final rank and the prize follows.
		group.Context.Score = 5000;
		const int coins = UserInfo::Instance().Coins();
		// The network time is moved before the wall clock, so the check set off by the end finds
		// it already confirmed and the prize can follow without another refresh.
		server.SetDateHeader("Thu, 07 May 2026 10:01:00 GMT");
		now = group.Context.EndTime.AddSeconds(1).Ticks();
		launch.Settle(3);
		result["overRank"] = board->rankText->text();
		result["overStatus"] = static_cast<int>(group.Context.Status);
		result["overCoins"] = UserInfo::Instance().Coins() - coins;
		// The prize may have taken the board's place already, so the close button is tapped only
		// while the board still shows.
		if (ShownPopup("GroupLeaderboardPopup"))
			launch.Tap(board->closeButton);
		launch.Settle(1);
		result["prizeShown"] = CloseUntil(launch, "GroupLeaderboardRewardPopup") != nullptr;
		// A group without other members is no board: its refreshes fail with an error line.
		Json problems = Json::array();
		for (const auto& line : UnexpectedLines(launch))
			if (line.get<std::string>().find("从后台加载用户分数失败") == std::string::npos)
				problems.push_back(line);
		result["problems"] = problems;
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["guideFirst"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["aloneShown"].get<bool>());
	EXPECT_EQ(seen["aloneStatus"], 3) << "Error";
	EXPECT_EQ(seen["aloneViews"], 11) << "the rivals and the player";
	EXPECT_FALSE(seen["aloneMasks"].get<bool>());
	EXPECT_FALSE(seen["guideAgain"].get<bool>());
	EXPECT_EQ(seen["rows"], 50);
	EXPECT_EQ(seen["rank2"], Json({{"rank", "2"}, {"coins", "1000"}, {"image", 0}}));
	EXPECT_EQ(seen["rank7"], Json({{"rank", "7"}, {"coins", "200"}, {"image", 1}}));
	EXPECT_EQ(seen["rank11"], Json({{"rank", "11"}, {"coins", ""}}));
	EXPECT_EQ(seen["longName"], std::string(45, 'Q'));
	EXPECT_TRUE(seen["refilled"].get<bool>());
	// Eleven rows are listed while the member list is still held back, which shows that the board
	// did not wait for it.
	EXPECT_EQ(seen["loading10"], Json({{"small", true}, {"full", false}, {"list", 11}}));
	EXPECT_EQ(seen["loaded10"]["small"], false);
	EXPECT_EQ(seen["loading9"], Json({{"small", false}, {"full", true}}));
	EXPECT_EQ(seen["loaded9"], Json({{"small", false}, {"full", false}, {"list", 50}}));
	EXPECT_EQ(seen["overStatus"], 4);
	EXPECT_EQ(seen["overRank"], "1");
	EXPECT_EQ(seen["overCoins"], 2000);
	EXPECT_TRUE(seen["prizeShown"].get<bool>());
	EXPECT_EQ(seen["problems"], Json::array());
}

// The player changes the picture from the board: the player's row of the board shows the new one at once.
TEST_F(TournamentPlayTest, APictureChangedFromTheBoardShowsInThePlayersRow) {
	// Reads the picture in three places after the change: the profile, the player's row in the
	// list, and the board's separate view of the player. All three must agree.
	Json seen = InChild([&] {
		HoldTheWallClock();
		TestCloudServer server;
		Serve(server);
		Launch launch(folder, Options(server));
		RankFromHome(launch);
		GroupLeaderBoardPopup* board = OpenBoard(launch);
		launch.Settle(2);
		if (!board)
			return Json{{"error", "no board"}};
		const std::string key = UserInfoEx::GetKey(UserInfo::Instance());
		// Finds the row by the player's key and reads the image it was filled with. It looks
		// through the current views on each call, so it also works after the rows were refilled.
		// Null means the player has no row.
		auto myRow = [&]() -> Json {
			for (GroupLeaderBoardItemUI* row : board->Items())
				if (row->DataId() == key)
					return row->DataImage();
			return nullptr;
		};
		Json result{{"before", myRow()}};
		launch.Tap(board->myImage->gameObject());
		launch.Settle(0.8);
		auto* editor = static_cast<EditProfilePopup*>(ShownPopup("EditProfilePopup"));
		if (!editor)
			return Json{{"error", "no editor"}, {"seen", result}};
		// Takes the first picture whose name does not occur in the current one, so the choice is a
		// real change whatever picture the player started with.
		for (const auto& [name, item] : editor->Images())
			if (result["before"].is_string() && result["before"].get<std::string>().find(name) == std::string::npos) {
				launch.Tap(item->gameObject());
				break;
			}
		launch.Settle(0.3);
		// The editor takes a picture only with a name.
		launch.Tap(editor->inputText->gameObject());
		// Sends the name as one text event per letter. The event is zeroed first, so the byte
		// after the letter ends the string.
		for (char c : std::string("Quill")) {
			SDL_Event event{};
			event.type = SDL_TEXTINPUT;
			event.text.text[0] = c;
			Engine::Input::FeedSdlEvent(event);
		}
		// Lets the field take in the queued letters before the confirm button is tapped.
		launch.Frame();
		launch.Tap(editor->confirmButton->gameObject());
		launch.Settle(1.5);
		result["editorClosed"] = ShownPopup("EditProfilePopup") == nullptr;
		result["chosen"] = UserInfo::Instance().HeadImage();
		result["after"] = myRow();
		result["mine"] = board->mine->DataImage();
		return result;
	});
	ASSERT_FALSE(seen.contains("error")) << seen.dump();
	EXPECT_TRUE(seen["editorClosed"].get<bool>()) << seen.dump();
	// Guards the two checks below: if no new picture had been chosen, the rows would match without
	// anything having been updated.
	EXPECT_NE(seen["chosen"], seen["before"]) << seen.dump();
	EXPECT_EQ(seen["after"], seen["chosen"]) << seen.dump();
	EXPECT_EQ(seen["mine"], seen["chosen"]) << seen.dump();
}

} // namespace
} // namespace Gridwell
