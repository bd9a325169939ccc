#include "GridPlay.h"
#include "Launch.h"
#include "app/HomePage.h"
#include "app/ServiceLoader.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/ObjPool.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Format.h"
#include "platform/base/WallClock.h"
#include "platform/device/AtomicFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/SocialPanels.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/ui/Text.h"
#include "play/grid/GridHandler.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "progression/tournament/GroupLeaderBoardPopup.h"
#include "progression/tournament/GroupLeaderboardBeginPopup.h"
#include "progression/tournament/GroupLeaderboardButton.h"
#include "progression/tournament/GroupLeaderboardManager.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using Engine::DateTime;
using QuillTest::CellsOf;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::Swipe;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

const DateTime START(2026, 5, 4, 10, 0, 0, 0, Engine::DateTimeKind::Utc);

// Kept outside the test's folder, to be looked at.
fs::path Shot(const std::string& name) {
	const auto shots = fs::temp_directory_path() / "quill-social-shots";
	fs::create_directories(shots);
	return shots / name;
}

Pelkan::Popup* ShownPopup(const std::string& id) {
	Pelkan::Popup* popup = Pelkan::PopupManager::Instance()->GetPopupById(id);
	return popup && popup->gameObject()->ActiveInHierarchy() ? popup : nullptr;
}

// The whole game against the local cloud stand-in, its UTC clock held by the test.
class TournamentPlayTest : public QuillTest::LaunchTest {
protected:
	TournamentPlayTest() : LaunchTest("quill-tournament-") {}

	void SetUp() override {
		LaunchTest::SetUp();
		if (QuillTest::InChildProcess())
			return;
		fs::create_directories(folder / "package" / "cloud");
		const auto certificate = QuillTest::TestCertificate::Make(ConfigHelper::Instance().CertificatePassword);
		Engine::WriteFileAtomic(folder / "package" / "fbi.p12",
		                        std::string(certificate.Pkcs12.begin(), certificate.Pkcs12.end()));
	}

	// A server that trusts the packaged certificate, with 60 members in the group.
	void Serve(TestCloudServer& server) {
		auto bytes = Engine::ReadFile(folder / "package" / "fbi.p12").value_or("");
		QuillTest::TestCertificate packaged{Engine::Bytes(bytes.begin(), bytes.end()),
		                                    ConfigHelper::Instance().CertificatePassword};
		server.TrustCertificate(packaged, server.TokenUrl());
		Json users = Json::object();
		Json scores = Json::object();
		for (int i = 0; i < 60; ++i) {
			const std::string id = "m" + std::to_string(i);
			users[id] = {{"Id", id},
			             {"Name", "Member " + std::to_string(i)},
			             {"Image", "Inner:Head_0" + std::to_string(1 + i % 9)},
			             {"StartTime", Engine::Format::DateTimeText(START.AddHours(-i))}};
			scores[id] = 3 * (60 - i);
		}
		server.SetNode("GroupLeaderboard/NewUser/Users", users);
		server.SetNode("GroupLeaderboard/NewUser/Data", scores);
	}

	Launch::Options Options(TestCloudServer& server) {
		Launch::Options options;
		options.packageFolder = (folder / "package").string();
		options.beforeCompose = [&server] {
			ConfigHelper& config = ConfigHelper::Instance();
			config.FirebaseDatabaseUrl = server.DatabaseUrl();
			config.OAuthTokenUrl = server.TokenUrl();
			config.RemoteConfigUrl = server.ConfigUrl();
			config.FireBaseServiceAccount = "game@quillmoor.test";
			config.NetTimeUrl = server.TimeUrl();
			config.SocialGraphUrl = server.GraphUrl();
			ServiceLoader::AdvertiserIdSource = [] { return std::string("player-1"); };
			GroupLeaderboardManager::Instance().SeedRandom(11);
		};
		return options;
	}

	static void StartAt(Launch& launch, int passedLevel) {
		for (int frame = 0; frame < 60 && UserInfo::Instance().PassedLevel() != passedLevel; ++frame) {
			UserInfo::Instance().SetPassedLevel(passedLevel);
			UserInfo::Instance().SetRemoveAds(true);
			// The feature tips would be asked first at this level; they have been seen.
			UserInfo::Instance().GuidContext().HasTipPlayQuotes = true;
			UserInfo::Instance().GuidContext().HasTipPlayDailupuzzle = true;
			UserInfo::Instance().GuidContext().HasTipChangeTheme = true;
			// The board's first showing introduces the nickname over it; these plays are about the run.
			UserInfo::Instance().GuidContext().HasDisplayLeaderboard = true;
			UserInfo::Instance().SetLastGetDailyRewardDate(START);
			launch.Frame();
		}
	}

	// Closes whatever popup stands in front until the wanted one shows.
	static Pelkan::Popup* CloseUntil(Launch& launch, const std::string& id) {
		for (int round = 0; round < 8; ++round) {
			if (Pelkan::Popup* wanted = ShownPopup(id))
				return wanted;
			auto* popups = Pelkan::PopupManager::Instance();
			if (popups->HasActivePopup()) {
				for (const char* other : {"DailyRewardPopup", "GuidPopup", "SettingPopup"})
					if (Pelkan::Popup* shown = ShownPopup(other); shown && shown->closeButton)
						launch.Tap(shown->closeButton);
			}
			launch.Settle(0.5);
		}
		return ShownPopup(id);
	}

	static void Screenshot(Launch& launch, const std::string& name) {
		launch.App().RequestScreenshot(Shot(name).string());
		launch.Frame();
	}

	std::atomic<int64_t> now{START.Ticks()};
};

TEST_F(TournamentPlayTest, FromLevelTwentyTwoARunOpensScoresRanksAndPaysItsPrizeOnceAfterTheNetworkTimeConfirms) {
	Json seen = InChild([&] {
		Engine::WallClock::SetSource([this] { return DateTime(now.load(), Engine::DateTimeKind::Utc); });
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
		level->levelSaveData = std::make_shared<LevelSaveData>(nlohmann::ordered_json::object());
		auto& bus = Pelkan::EventManager::Instance();
		for (const char* word : {"OWL", "WREN", "KITE"})
			bus.SendEvent(Pelkan::EventId::FoundLevelWord(), Engine::MakeArgs(std::string(word), level));
		bus.SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, true));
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
		result["rows"] = board ? board->Items().size() : 0;
		result["boardRows"] = group.LeaderBoardList.size();
		Screenshot(launch, "tournament-board.png");
		if (board)
			launch.Tap(board->closeButton);
		launch.Settle(0.5);

		// The window ends; the prize waits for the network time to pass the end too.
		const DateTime end = group.Context.EndTime;
		group.Context.Score = 5000;
		now = end.AddSeconds(1).Ticks();
		server.SetDateHeader("Mon, 04 May 2026 09:00:00 GMT");
		const int coins = UserInfo::Instance().Coins();
		launch.Settle(3);
		result["completedWhileNetworkBehind"] = static_cast<int>(group.Context.Status);
		result["coinsWhileBehind"] = UserInfo::Instance().Coins() - coins;
		result["end"] = Engine::Format::DateTimeText(end);
		server.SetDateHeader("Thu, 07 May 2026 10:01:00 GMT");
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
		const std::string text = line.get<std::string>();
		const bool expected = text.find("检测到时间存在问题") != std::string::npos || text.find("Audio:") == 0 ||
		                      text.find("No default catalogue") != std::string::npos;
		EXPECT_TRUE(expected) << text;
	}

	// A relaunch finds the run over and pays nothing more.
	Json again = InChild([&] {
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

TEST_F(TournamentPlayTest, TheBeginPopupsPlayOpensTheNextLevelWhereAFoundWordScoresOnTheCup) {
	Json seen = InChild([&] {
		Engine::WallClock::SetSource([this] { return DateTime(now.load(), Engine::DateTimeKind::Utc); });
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
		launch.Settle(3.5);
		auto* page = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
		CrushGame* view = page ? page->crushGame : nullptr;
		result["screen"] = launch.CurrentScreen();
		std::shared_ptr<ActiveLevel> level = view ? view->CurrentLevel() : nullptr;
		result["level"] = level ? level->CurrentLevelNumber() : 0;
		auto* cup = Engine::Scene::Active()->FindObjectOfType<GroupLeaderboardCupButton>();
		result["cupShown"] = cup && cup->gameObject()->ActiveInHierarchy();
		if (level && !level->levelSaveData->SelectableWords.empty()) {
			Swipe(launch, *view->gridHandler, CellsOf(level->levelSaveData->SelectableWords.front()));
			// The point is credited at once; the cup counts it when the word's star lands, 1 s later.
			launch.Settle(0.8);
			result["inFlight"] = {GroupLeaderboardManager::Instance().Context.Score, cup ? cup->AnimCount() : -1};
			int stars = 0;
			if (view->questStarPool)
				for (const auto& marker : view->questStarPool->poolObjects)
					stars += marker && !marker->isInPool;
			result["stars"] = stars;
			launch.App().RequestScreenshot(Shot("tournament-cup-star.png").string());
			launch.Frame();
			launch.Settle(0.7);
		}
		result["score"] = GroupLeaderboardManager::Instance().Context.Score;
		result["cupScore"] = cup ? cup->AnimCount() : -1;
		result["rank"] = GroupLeaderboardManager::Instance().Context.MyRank;
		result["rows"] = GroupLeaderboardManager::Instance().LeaderBoardList.size();
		result["cupRank"] = cup ? cup->rankText->text() : "";

		launch.App().RequestScreenshot(Shot("tournament-cup.png").string());
		launch.Frame();
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["beginShown"].get<bool>()) << seen.dump();
	EXPECT_EQ(seen["screen"], "Game");
	EXPECT_EQ(seen["level"], 23);
	EXPECT_TRUE(seen["cupShown"].get<bool>());
	EXPECT_EQ(seen["score"], 1);
	EXPECT_EQ(seen["cupScore"], 1);
	EXPECT_EQ(seen["inFlight"], Json({1, 0})) << "the cup waits for its star";
	EXPECT_EQ(seen["stars"], 1);
	EXPECT_EQ(seen["cupRank"], std::to_string(seen["rank"].get<int>())) << seen.dump();
}

} // namespace
} // namespace Gridwell
