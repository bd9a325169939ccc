/*
 * Runs the game in a child process against a local cloud server and checks what happens when the
 * server's record of the player differs from the device's. In each test the child seeds the
 * server, launches the game, reaches Home, taps through the comparison and returns its
 * observations as one JSON object, on which the parent then asserts. The game's state sits in
 * singletons such as UserInfo, PopupManager and GameController, so every case gets its own process
 * and device folder. Request counts mean something only after ClearRequests, which therefore comes
 * just before the taps being measured.
 */
#include "progression/social/SynchronizePopup.h"

#include "CloudPlay.h"
#include "PlayKit.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "data/profile/UserInfo.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "online/cloud/FireBaseManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

// The whole game against the local cloud stand-in, whose record of the player is ahead of the device:
// Home offers the choice, the player taps through it, and the chosen progress is kept and uploaded.
class SynchronizePopupTest : public QuillTest::CloudLaunchTest {
protected:
	SynchronizePopupTest() : CloudLaunchTest("quill-sync-") {}

	// Options of a launch against the server, which trusts the package's certificate from now on.
	Launch::Options Online(TestCloudServer& server) {
		QuillTest::TrustPackagedCertificate(server, Package());
		Launch::Options options;
		options.packageFolder = Package().string();
		// The hook holds the server by reference, so the server must outlive the launch; the tests
		// declare it before the Launch, which makes it the later of the two to be destroyed.
		options.beforeCompose = [&server] {
			QuillTest::WithoutTournament();
			QuillTest::UseCloud(server);
		};
		return options;
	}
};

// The clean-run check.
std::vector<std::string> Problems(const QuillTest::Launch& launch) {
	// An empty result means the run had no unexpected problem; the tests compare it with an empty
	// array and print whatever is left.
	return QuillTest::UnexpectedProblems(launch.Problems());
}

// Looks a button up by the name of its scene object, not by its field, so the tap lists can be
// plain strings. A name matching none of the four gives nullptr, which callers hand straight to
// Tap, so the lists must use exact names.
Engine::GameObject* ButtonOf(SynchronizePopup& popup, const std::string& name) {
	KvButton* buttons[] = {popup.cloudButton, popup.localButton, popup.confirmButton, popup.chooseButton};
	for (KvButton* button : buttons)
		if (button->gameObject()->Name() == name)
			return button->gameObject();
	return nullptr;
}

// A play that goes into a level needs the shipped content beside the certificate in the package folder.
void LinkShippedContent(const fs::path& package) {
	// A child process skips this, so only the parent writes links into the package folder.
	if (QuillTest::InChildProcess())
		return;
	// Without the variable, the content is looked for in "resources" under the working directory.
	// Entries already in the package keep their place, and link targets are made absolute because
	// a relative one would be resolved from the link's own folder.
	const char* resources = std::getenv("QUILLMOOR_RESOURCES");
	for (const auto& entry : fs::directory_iterator(resources ? resources : "resources"))
		if (!fs::exists(package / entry.path().filename()))
			fs::create_symlink(fs::absolute(entry.path()), package / entry.path().filename());
}

// Counts the queue entries for one popup id. A popup on screen is still in the queue, so 1
// together with "shown" means offered once, and 2 would mean a duplicate offer.
int Queued(const std::string& id) {
	int count = 0;
	for (const auto& request : Pelkan::PopupManager::Instance()->_PopupQueues)
		count += request->PopupId == id;
	return count;
}

bool Highlighted(const Engine::Text* text) {
	return text->color() == SynchronizeItem::HIGHLIGHT_COLOR;
}

// Home on a device at level 80 with 500 coins, its own offers seen, after the cloud answered; the comparison.
SynchronizePopup* ReachHome(Launch& launch) {
	// The device's values are written once the profile is loaded and before Home is reached, so
	// the comparison is made against 80 and 500 rather than against a new player's figures.
	QuillTest::RunUntilProfileLoaded(launch);
	UserInfo& user = UserInfo::Instance();
	user.SetPassedLevel(80);
	user.SetCoins(500);
	user.SetRateStar(4);
	user.SetRemoveAds(true);
	// The day's chests would come first at Home and hold the queue until claimed.
	QuillTest::SkipDailyChests();
	QuillTest::SkipHomeGuides();
	launch.RunUntilHome();
	launch.Settle(5);
	// The popup object can be fetched whether or not it is showing, so a returned pointer proves
	// no offer; callers check IsActive. The same object is used again each time the choice
	// reappears, which lets tests keep the pointer.
	return static_cast<SynchronizePopup*>(Pelkan::PopupManager::Instance()->GetPopupById("SynchronizePopup"));
}

// Follows each path through the popup to its confirmation, then checks the device, the server and
// the log together. The third case goes back from the confirmation and picks the other side, so
// the first pick must leave no trace.
TEST_F(SynchronizePopupTest, TheConfirmedChoiceIsAppliedAndUploaded) {
	struct Case {
		const char* name;
		std::vector<std::string> taps;
		bool cloudKept;
	};
	const Case cases[] = {
	    {"cloud", {"CloudButton", "ConfirmButton"}, true},
	    {"local", {"LocalButton", "ConfirmButton"}, false},
	    {"cloud, back, then local", {"CloudButton", "ChooseButton", "LocalButton", "ConfirmButton"}, false},
	};
	for (const Case& c : cases) {
		Json seen = InChild([&] {
			TestCloudServer server;
			// The cloud leads in levels, 120 to 80, but has just 30 coins, fewer than the device.
			// The highlights therefore have to split: level on the cloud card, coins on the local
			// one.
			server.SetNode("UserInfo/player-1", {{"Name", "Ann"}, {"PassedLevel", 120}, {"Coins", 30}});
			// Each case starts from a fresh device.
			Launch launch(folder / c.name, Online(server));
			QuillTest::RunUntilProfileLoaded(launch);
			UserInfo& user = UserInfo::Instance();
			user.SetPassedLevel(80);
			QuillTest::SkipDailyChests();
			QuillTest::SkipHomeGuides();
			// This test does not set the coins, so the device's own balance is noted before Home
			// runs and serves as the expected value when the local record is kept.
			const int localCoins = user.Coins();
			launch.RunUntilHome();
			launch.Settle(5);
			auto* popups = Pelkan::PopupManager::Instance();
			auto* popup = static_cast<SynchronizePopup*>(popups->GetPopupById("SynchronizePopup"));
			const bool offered = popups->CheckPopupIsActive("SynchronizePopup");
			const bool pendingBefore = GameController::Instance()->HasDataWaitSynchronize;
			// The cards are read before any tap, while both sides are still on offer.
			const Json cards = {{"cloudLevel", Highlighted(popup->cloudItem->levelNum)},
			                    {"localLevel", Highlighted(popup->localItem->levelNum)},
			                    {"cloudCoins", Highlighted(popup->cloudItem->coinNum)},
			                    {"localCoins", Highlighted(popup->localItem->coinNum)},
			                    {"cloudLevelText", popup->cloudItem->levelNum->text()}};
			// Rereading the daily puzzle can be judged only if it was already set up for the
			// network's current date; NetDate may be empty and is tested before use.
			const bool dailyReady = CrushGameDailyPuzzleHandler::Instance().IsInitialized() && user.NetDate &&
			                        user.NetDate->Date() == CrushGameDailyPuzzleHandler::Instance().CurrentDate().Date();
			// Marks the end of the log so far, so that start-up's own initialisation lines are not
			// counted as a reread.
			const size_t linesBefore = launch.Lines().size();
			server.ClearRequests();
			std::string question;
			for (const std::string& name : c.taps) {
				// The question is read just before confirming, when it names the final pick and
				// the popup is still open. For the back-and-forth case that is the local side.
				if (name == "ConfirmButton")
					question = popup->sourceText->text();
				launch.Tap(ButtonOf(*popup, name));
				launch.Settle(0.5);
			}
			launch.Settle(2);
			// Counts only writes to this player's record since the requests were cleared; exactly
			// one is expected whichever side is kept.
			const int uploads = QuillTest::DatabasePatches(server, "/UserInfo/player-1.json");
			int dailyReadAgain = 0;
			const std::vector<std::string> lines = launch.Lines();
			for (size_t i = linesBefore; i < lines.size(); ++i)
				dailyReadAgain += lines[i].find("重新初始化") != std::string::npos;
			return Json{{"offered", offered},
			            {"dailyReady", dailyReady},
			            {"dailyReadAgain", dailyReadAgain},
			            {"pendingBefore", pendingBefore},
			            {"cards", cards},
			            {"question", question},
			            {"closed", !popups->CheckPopupIsActive("SynchronizePopup")},
			            {"pending", GameController::Instance()->HasDataWaitSynchronize},
			            {"level", user.PassedLevel()},
			            {"coins", user.Coins()},
			            {"localCoins", localCoins},
			            {"uploads", uploads},
			            {"cloudLevel", server.Node("UserInfo/player-1").value("PassedLevel", -1)},
			            {"toast", launch.Logged("Synchronous data success")},
			            {"levelFilesChecked", launch.Logged("没有达到下载关卡数据条件")}};
		});
		// A fatal assertion leaves the whole test, so later cases do not run after it; the EXPECT
		// checks below let the loop go on.
		ASSERT_FALSE(seen.contains("died")) << c.name << seen.dump();
		ASSERT_TRUE(seen["offered"].get<bool>()) << c.name;
		EXPECT_TRUE(seen["pendingBefore"].get<bool>()) << c.name;
		EXPECT_TRUE(seen["cards"]["cloudLevel"].get<bool>()) << c.name;
		EXPECT_FALSE(seen["cards"]["localLevel"].get<bool>()) << c.name;
		EXPECT_FALSE(seen["cards"]["cloudCoins"].get<bool>()) << c.name;
		EXPECT_TRUE(seen["cards"]["localCoins"].get<bool>()) << c.name;
		// The card shows the level to play next, so 120 passed levels read as 121.
		EXPECT_EQ(seen["cards"]["cloudLevelText"], "121") << c.name;
		// The brackets make the match require the side's name as the content of a markup tag, not
		// merely somewhere in the sentence.
		EXPECT_NE(seen["question"].get<std::string>().find(c.cloudKept ? ">CLOUD<" : ">LOCAL<"), std::string::npos)
		    << c.name << seen["question"];
		EXPECT_TRUE(seen["closed"].get<bool>()) << c.name;
		EXPECT_FALSE(seen["pending"].get<bool>()) << c.name;
		EXPECT_EQ(seen["level"], c.cloudKept ? 120 : 80) << c.name;
		EXPECT_EQ(seen["coins"], c.cloudKept ? 30 : seen["localCoins"].get<int>()) << c.name;
		EXPECT_EQ(seen["uploads"], 1) << c.name;
		// Keeping the local record lowers the server's level from 120 to 80: the upload follows
		// the player's choice, not the higher progress. A missing field would read as -1 and fail
		// both cases.
		EXPECT_EQ(seen["cloudLevel"], c.cloudKept ? 120 : 80) << c.name;
		EXPECT_EQ(seen["toast"], c.cloudKept) << c.name;
		// The cloud's record merged, today's daily puzzle is read again from it.
		ASSERT_TRUE(seen["dailyReady"].get<bool>()) << c.name;
		EXPECT_EQ(seen["dailyReadAgain"], c.cloudKept ? 1 : 0) << c.name;
		// A first launch checks no chapter files at start-up; the cloud's progress asks for the check.
		EXPECT_EQ(seen["levelFilesChecked"], c.cloudKept) << c.name;
	}
}

// Closing the comparison applies nothing and uploads nothing; Home offers it again the next time it deals
// its popups, and a second answer of the cloud while the choice is up offers no second popup.
TEST_F(SynchronizePopupTest, AChoiceClosedUnconfirmedKeepsWaitingAndIsOfferedOnce) {
	// This test enters a level, so the content must be linked before the child launches the game.
	LinkShippedContent(Package());
	Json seen = InChild([&] {
		TestCloudServer server;
		server.SetNode("UserInfo/player-1",
		               {{"Name", "Ann"}, {"PassedLevel", 120}, {"Coins", 300}, {"GameScore", 900}});
		Launch launch(folder / "device", Online(server));
		SynchronizePopup* popup = ReachHome(launch);
		UserInfo& user = UserInfo::Instance();
		auto queued = [] { return Queued("SynchronizePopup"); };
		Json result{{"offered", popup->IsActive}};
		// Gathers the parameters of each offer event so far. With no offer the key is never
		// created, and the parent's size check then sees 0 and stops.
		for (const Json& event : launch.Events())
			if (event["sub"] == "TipSynchronizedData")
				result["parameters"].push_back(event["parameters"]);
		// Screenshots are taken only when the variable names a folder; the extra frame runs before
		// the popup is touched.
		if (const char* keep = std::getenv("QUILL_SHOT_DIR")) {
			launch.App().RequestScreenshot((fs::path(keep) / "cloud-comparison.png").string());
			launch.Frame();
		}

		// Asks the cloud for the record again while the choice is open, then allows time for the
		// answer; the queue must still hold one entry.
		FireBaseManager::Instance().CheckMyInfo();
		launch.Settle(3);
		result["whileUp"] = {{"queued", queued()}, {"shown", popup->IsActive}};

		server.ClearRequests();
		launch.Tap(popup->closeButton);
		launch.Settle(1);
		// Taken before play goes on, so the count covers only the closing of the popup.
		const int uploads = QuillTest::DatabasePatches(server);
		result["closed"] = {{"shown", popup->IsActive},
		                    {"pending", GameController::Instance()->HasDataWaitSynchronize},
		                    {"level", user.PassedLevel()},
		                    {"coins", user.Coins()},
		                    {"uploads", uploads}};

		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		launch.Tap(home->playButton->gameObject());
		launch.Settle(3);
		auto* game = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
		result["played"] = launch.CurrentScreen();
		// The level start offers the waiting choice too; closed again, it keeps waiting.
		result["atLevelStart"] = {{"shown", popup->IsActive}, {"queued", queued()}};
		launch.Tap(popup->closeButton);
		launch.Settle(1);
		result["closedInGame"] = {{"shown", popup->IsActive},
		                          {"pending", GameController::Instance()->HasDataWaitSynchronize}};
		// Leaving the level returns to Home, which deals its popups again and so has to bring the
		// waiting choice back.
		launch.Tap(game->crushGame->backButton);
		launch.Settle(3);
		result["again"] = {{"screen", launch.CurrentScreen()}, {"shown", popup->IsActive}, {"queued", queued()}};
		// Collected last, so problems from the whole run are included.
		result["problems"] = Problems(launch);
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_TRUE(seen["offered"].get<bool>()) << seen.dump();
	ASSERT_EQ(seen["parameters"].size(), 1u) << seen["parameters"];
	EXPECT_EQ(seen["parameters"][0]["Cloud"], "Level:120|QuotesLevel:0|Score:900|Coin:300");
	// The first 26 characters end inside the word "Score", which leaves the device's score
	// unchecked because the test never sets it; the coins are matched separately.
	EXPECT_EQ(seen["parameters"][0]["Local"].get<std::string>().substr(0, 26), "Level:80|QuotesLevel:0|Sco");
	EXPECT_NE(seen["parameters"][0]["Local"].get<std::string>().find("|Coin:500"), std::string::npos);
	EXPECT_EQ(seen["whileUp"], Json({{"queued", 1}, {"shown", true}}));
	EXPECT_EQ(seen["closed"],
	          Json({{"shown", false}, {"pending", true}, {"level", 80}, {"coins", 500}, {"uploads", 0}}));
	EXPECT_EQ(seen["played"], "Game");
	EXPECT_EQ(seen["atLevelStart"], Json({{"shown", true}, {"queued", 1}}));
	EXPECT_EQ(seen["closedInGame"], Json({{"shown", false}, {"pending", true}}));
	EXPECT_EQ(seen["again"], Json({{"screen", "Home"}, {"shown", true}, {"queued", 1}}));
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"];
}

// Closed unconfirmed at Home, the choice is offered by the next level start, once; the record kept there
// is applied and uploaded, and neither Home nor the next level start offers it again.
TEST_F(SynchronizePopupTest, TheLevelStartOffersTheWaitingChoiceOnceAndKeepsEitherRecord) {
	LinkShippedContent(Package());
	struct Case {
		const char* name;
		const char* side;
		bool cloudKept;
	};
	// Both sides are tried because the level already open is affected differently by each record.
	const Case cases[] = {{"cloud", "CloudButton", true}, {"local", "LocalButton", false}};
	for (const Case& c : cases) {
		Json seen = InChild([&] {
			TestCloudServer server;
			server.SetNode("UserInfo/player-1", {{"Name", "Ann"}, {"PassedLevel", 120}, {"Coins", 300}});
			Launch launch(folder / c.name, Online(server));
			SynchronizePopup* popup = ReachHome(launch);
			UserInfo& user = UserInfo::Instance();
			Json result{{"atHome", popup->IsActive}};
			launch.Tap(popup->closeButton);
			launch.Settle(1);

			auto* screens = Pelkan::ScreenManager::Instance();
			auto* home = static_cast<HomePage*>(screens->GetScreenById("Home"));
			// Both pages are fetched while Home is showing and stay usable across the screen
			// changes below.
			auto* game = static_cast<GamePage*>(screens->GetScreenById("Game"));
			launch.Tap(home->playButton->gameObject());
			launch.Settle(3);
			result["levelStart"] = {
			    {"screen", launch.CurrentScreen()}, {"shown", popup->IsActive}, {"queued", Queued("SynchronizePopup")}};
			if (const char* keep = std::getenv("QUILL_SHOT_DIR")) {
				launch.App().RequestScreenshot((fs::path(keep) / "level-start-cloud-choice.png").string());
				launch.Frame();
			}
			server.ClearRequests();
			launch.Tap(ButtonOf(*popup, c.side));
			// The confirm button belongs to the step after picking a side, so the popup gets half
			// a second to move on.
			launch.Settle(0.5);
			launch.Tap(ButtonOf(*popup, "ConfirmButton"));
			launch.Settle(2);
			const int uploads = QuillTest::DatabasePatches(server, "/UserInfo/player-1.json");
			// There may be no active level, which counts as not completed. The level was opened
			// with 80 passed: keeping the cloud's 120 puts it behind the player and marks it
			// completed, while keeping 80 leaves it open.
			std::shared_ptr<ActiveLevel> level = GameController::Instance()->CurrentActiveLevel();
			result["kept"] = {{"shown", popup->IsActive},
			                  {"pending", GameController::Instance()->HasDataWaitSynchronize},
			                  {"level", user.PassedLevel()},
			                  {"coins", user.Coins()},
			                  {"uploads", uploads},
			                  {"cloudLevel", server.Node("UserInfo/player-1").value("PassedLevel", -1)},
			                  {"levelCompleted", level && level->IsCompleted()}};

			launch.Tap(game->crushGame->backButton);
			launch.Settle(3);
			result["home"] = {
			    {"screen", launch.CurrentScreen()}, {"shown", popup->IsActive}, {"queued", Queued("SynchronizePopup")}};
			// A second start within the same run shows that the answered choice is gone for good,
			// not just hidden until the next level.
			launch.Tap(home->playButton->gameObject());
			launch.Settle(3);
			result["nextStart"] = {
			    {"screen", launch.CurrentScreen()}, {"shown", popup->IsActive}, {"queued", Queued("SynchronizePopup")}};
			int offers = 0;
			// Adds one for each matching event over the whole run, including the offer at Home
			// that was closed unanswered.
			for (const Json& event : launch.Events())
				offers += event["sub"] == "TipSynchronizedData";
			result["offers"] = offers;
			result["problems"] = Problems(launch);
			return result;
		});
		ASSERT_FALSE(seen.contains("died")) << c.name << seen.dump();
		EXPECT_TRUE(seen["atHome"].get<bool>()) << c.name;
		EXPECT_EQ(seen["levelStart"], Json({{"screen", "Game"}, {"shown", true}, {"queued", 1}})) << c.name;
		// The local figures, 80 and 500, are those set by ReachHome; the cloud's, 120 and 300,
		// come from the seeded record.
		EXPECT_EQ(seen["kept"], Json({{"shown", false},
		                              {"pending", false},
		                              {"level", c.cloudKept ? 120 : 80},
		                              {"coins", c.cloudKept ? 300 : 500},
		                              {"uploads", 1},
		                              {"cloudLevel", c.cloudKept ? 120 : 80},
		                              {"levelCompleted", c.cloudKept}}))
		    << c.name;
		EXPECT_EQ(seen["home"], Json({{"screen", "Home"}, {"shown", false}, {"queued", 0}})) << c.name;
		EXPECT_EQ(seen["nextStart"], Json({{"screen", "Game"}, {"shown", false}, {"queued", 0}})) << c.name;
		// Home's offer and the level start's: one show each.
		EXPECT_EQ(seen["offers"], 2) << c.name;
		EXPECT_EQ(seen["problems"], Json::array()) << c.name << seen["problems"];
	}
}

} // namespace
} // namespace Gridwell
