/*
 * Plays whole launches around the game screen: starting a level from Home and going back, saving
 * while one source throws, choosing a view for each kind of game, the popup that leads back to the
 * levels, and a merge with the cloud. Each play runs inside InChild and returns JSON, which the
 * test then checks. The helpers at the top read the live screen, the event log and the stored
 * save, so apart from KeepShot they are called during the play. Values that the next step would
 * change are copied into the JSON first.
 */
#include "CloudPlay.h"
#include "Launch.h"
#include "PlayKit.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "core/themes/KvText.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "play/view/BackToCrushGameTipPopup.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "play/view/LevelBeginHint.h"
#include "progression/social/SynchronizePopup.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

class GameScreenTest : public QuillTest::LaunchTest {
protected:
	GameScreenTest() : LaunchTest("quill-game-screen-") {}
};

// QUILL_SHOT_DIR keeps a test's screenshot for a look.
void KeepShot(const std::filesystem::path& shot) {
	// Does nothing unless the variable is set. The copy throws if the shot is missing, so callers
	// first assert that it was written. Overwriting lets the same folder serve run after run.
	if (const char* dir = std::getenv("QUILL_SHOT_DIR"))
		std::filesystem::copy_file(shot, std::filesystem::path(dir) / shot.filename(),
		                           std::filesystem::copy_options::overwrite_existing);
}

// A press and release on the centre of an object, through the input path the app reads.
void Tap(Launch& launch, Engine::GameObject* object) {
	// Corners 0 and 2 are opposite each other, so their mean is the centre whatever the object's
	// pivot. A frame runs between press and release so that the app meets them one after the
	// other.
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	const Engine::Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
	QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, centre);
	launch.Frame();
	QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, centre);
	launch.Frame();
}

// The cast is unchecked: the screen named "Game" has to be a GamePage.
GamePage* Page() {
	return static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
}

// Keeps the parameters of category 4 events in the order of the launch's list, so back() is the
// latest start and the size tells how many there were.
Json StartPlays(const Launch& launch) {
	Json found = Json::array();
	for (const auto& event : launch.Events())
		if (event["category"] == 4)
			found.push_back(event["parameters"]);
	return found;
}

// The game record as the clear copy of the last save holds it.
Json SavedGameRecord() {
	// Parsing without exceptions turns broken text into a value that is not an object, and a
	// missing preference reads as "{}". Both end as null below.
	Json saved = Json::parse(Engine::PreferenceStore::GetString("Game_Full_Data", "{}"), nullptr, false);
	if (!saved.is_object() || !saved.contains("save_data_grid"))
		return Json();
	const Json& record = saved["save_data_grid"];
	// The record may be stored as an object or as JSON text inside a string; either way the caller
	// gets it parsed.
	return record.is_string() ? Json::parse(record.get<std::string>(), nullptr, false) : record;
}

// A null or broken record gives no keys, so comparing it with the sources' keys fails without
// throwing here.
Json KeysOf(const Json& record) {
	Json keys = Json::array();
	if (record.is_object())
		for (const auto& [key, value] : record.items())
			keys.push_back(key);
	return keys;
}

// The union of the keys every registered source gives now.
Json SourceKeys() {
	Json keys = Json::array();
	// Keys are appended without removing repeats. A key given by two sources would appear twice
	// here but once in the saved record, so the comparison also catches sources that overwrite
	// each other.
	for (IGamePlay* source : GameController::Instance()->Games) {
		const nlohmann::ordered_json data = source->GetSaveData();
		for (auto entry = data.begin(); entry != data.end(); ++entry)
			keys.push_back(entry.key());
	}
	return keys;
}

// The error lines of a launch.
Json ErrorLines(const Launch& launch) {
	Json errors = Json::array();
	for (const std::string& line : launch.Lines())
		if (line.find("[ERROR]") != std::string::npos)
			errors.push_back(line);
	return errors;
}

TEST_F(GameScreenTest, HomesPlayStartsTheNextLevelAndBackKeepsItForTheSave) {
	// Named outside the play because the picture is written inside it and copied after it.
	const auto shot = folder / "game.png";
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		Tap(launch, home->playButton->gameObject());
		launch.Settle(0.6);
		GamePage* page = Page();
		CrushGame* view = page->crushGame;
		// The request needs a frame to be carried out before LastScreenshotWritten is asked.
		launch.App().RequestScreenshot(shot.string());
		launch.Frame();
		// Collected before the back button is tapped, since going back sets the view's state to
		// None.
		Json inGame{{"screen", launch.CurrentScreen()},
		            {"normalInPlay", GameController::Instance()->GamePlay == &CrushGameNormalHandler::Instance()},
		            {"active", page->_ActiveGame == view},
		            {"banner", view->levelBeginHintContainer->gameObject()->ActiveInHierarchy()},
		            {"hint", view->levelBeginHintContainer->beginHintText->Text()},
		            {"state", static_cast<int>(view->GameState())},
		            {"starts", StartPlays(launch)},
		            {"shot", launch.App().LastScreenshotWritten()}};
		Tap(launch, view->backBtn->gameObject());
		launch.Settle(0.5);
		// Saved by hand so that the stored record and the keys the sources give below belong to
		// the same moment.
		Pelkan::SaveManager::Instance().Save();
		const Json record = SavedGameRecord();
		return Json{{"inGame", inGame},
		            {"screen", launch.CurrentScreen()},
		            {"state", static_cast<int>(view->GameState())},
		            {"keys", KeysOf(record)},
		            {"sourceKeys", SourceKeys()},
		            {"kept", record.value("LastedLevelId", 0)},
		            {"errors", ErrorLines(launch)}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	const Json& inGame = seen["inGame"];
	EXPECT_EQ(inGame["screen"], "Game");
	EXPECT_TRUE(inGame["normalInPlay"].get<bool>());
	EXPECT_TRUE(inGame["active"].get<bool>());
	EXPECT_TRUE(inGame["banner"].get<bool>()) << "the level-begin banner shows the hint";
	EXPECT_FALSE(inGame["hint"].get<std::string>().empty());
	EXPECT_EQ(inGame["state"], static_cast<int>(GameState::Playing));
	ASSERT_EQ(inGame["starts"].size(), 1u);
	Json start = inGame["starts"][0];
	// The frame rate differs from run to run, so it is taken out before the exact comparison.
	start.erase("FPS");
	EXPECT_EQ(start, (Json{{"Level", "1"}, {"Source", "Home"}, {"FirstPlay", "True"}, {"Times", "1"}}));
	ASSERT_TRUE(inGame["shot"].get<bool>());
	KeepShot(shot);

	EXPECT_EQ(seen["screen"], "Home");
	EXPECT_EQ(seen["state"], static_cast<int>(GameState::None));
	EXPECT_EQ(seen["kept"], 1) << "the unfinished level is kept for the save";
	// Sorted on both sides, because the saved record lists its keys by name and the sources give
	// theirs in their own order.
	std::vector<std::string> keys = seen["keys"], sourceKeys = seen["sourceKeys"];
	std::sort(keys.begin(), keys.end());
	std::sort(sourceKeys.begin(), sourceKeys.end());
	EXPECT_EQ(keys, sourceKeys) << "exactly the union of the sources' keys";
	EXPECT_EQ(seen["errors"], Json::array()) << "a clean run logs no error";
}

// A source whose save data fails, standing in the daily source's place.
class ThrowingSource : public CrushGameNormalHandler {
public:
	// Reports the daily mode, so it passes for the daily source while inheriting the rest from the
	// normal one.
	PlayMode Mode() const override { return PlayMode::DailyChallenge; }
	nlohmann::ordered_json GetSaveData() override { throw std::runtime_error("disk says no"); }
};

TEST_F(GameScreenTest, AThrowingSourceKeepsItsOldKeysAndTheOtherRecords) {
	// The first launch writes a complete record into the folder. The second starts from it, so
	// there are old daily keys to keep when the source fails.
	Json first = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1);
		// Sets the daily source to today before the save, so its part of the record is filled for
		// the date in play.
		CrushGameDailyPuzzleHandler::Instance().InitialDate(Engine::DateTime::Today());
		Pelkan::SaveManager::Instance().Save();
		return Json{{"record", SavedGameRecord()}};
	});
	ASSERT_FALSE(first.contains("died")) << first.dump();
	Json second = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1);
		ThrowingSource throwing;
		// The list holds plain pointers, so the replacement must stay alive while it is listed.
		GameController::Instance()->Games[1] = &throwing;
		UserInfo::Instance().SetPassedLevel(7);
		QuillTest::SkipHomeGuides();
		Pelkan::SaveManager::Instance().Save();
		Json saved = Json::parse(Engine::PreferenceStore::GetString("Game_Full_Data", "{}"), nullptr, false);
		// Put back before the play ends: throwing is destroyed before launch, and a save during
		// shutdown would otherwise reach a dead object.
		GameController::Instance()->Games[1] = &CrushGameDailyPuzzleHandler::Instance();
		// The profile may sit in the save as an object or as text inside a string. Dumped, the
		// second form has its quotes escaped, so both spellings of "PassedLevel":7 are searched
		// for.
		return Json{{"record", SavedGameRecord()},
		            {"profileSaved", saved.contains("UserInfo")},
		            {"passed", saved.dump().find("\"PassedLevel\":7") != std::string::npos ||
		                           saved.dump().find("PassedLevel\\\":7") != std::string::npos},
		            {"reported", launch.Logged("保存关卡数据失败")}};
	});
	ASSERT_FALSE(second.contains("died")) << second.dump();
	EXPECT_TRUE(second["reported"].get<bool>());
	EXPECT_TRUE(second["profileSaved"].get<bool>());
	EXPECT_TRUE(second["passed"].get<bool>()) << "the other records are written";
	// Goes by the first launch's keys. A key lost in the second save reads as null and fails,
	// while new keys are allowed.
	for (const auto& [key, value] : first["record"].items())
		EXPECT_EQ(second["record"].value(key, Json()), value) << key;
}

TEST_F(GameScreenTest, EachCategoryAndModeFindsItsViewAndSourceOrIsSentHome) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1);
		GamePage* page = Page();
		auto& daily = CrushGameDailyPuzzleHandler::Instance();
		daily.InitialDate(Engine::DateTime::Today());
		struct Case {
			const char* name;
			std::optional<GameParameters> parameters;
		};
		// The names are the keys used by the expectations below. The modes and categories cast
		// from 7 and 9 try values no view answers to, and "none" opens the screen with no
		// arguments at all.
		const Case cases[] = {
		    {"crush", GameParameters{}},
		    {"daily", GameParameters{GameCategory::Crush, PlayMode::DailyChallenge, nullptr, "Home"}},
		    {"crushOther", GameParameters{GameCategory::Crush, static_cast<PlayMode>(7), nullptr, "Home"}},
		    {"cross", GameParameters{GameCategory::Cross, PlayMode::Normal, nullptr, "Home"}},
		    {"connect", GameParameters{GameCategory::Connect, PlayMode::Normal, nullptr, "Home"}},
		    {"quotes", GameParameters{GameCategory::Quotes, PlayMode::Normal, nullptr, "Home"}},
		    {"unknown", GameParameters{static_cast<GameCategory>(9), PlayMode::Normal, nullptr, "Home"}},
		    {"none", std::nullopt},
		};
		Json rows = Json::object();
		for (const Case& c : cases) {
			// The starts add up over the whole launch, so each case compares with the number
			// before it.
			const size_t startsBefore = StartPlays(launch).size();
			Engine::Args input;
			if (c.parameters)
				input = Engine::MakeArgs(std::make_shared<GameParameters>(*c.parameters));
			Pelkan::ScreenManager::Instance()->ForceShow("Game", input);
			// The screen and the source in play are read before any frame runs, ahead of the
			// settling in which a refused player is sent home.
			const std::string during = launch.CurrentScreen();
			IGamePlay* inPlay = GameController::Instance()->GamePlay;
			launch.Settle(0.1);
			// An empty view name means that the page has no active game; "other" would be a view
			// the test does not expect.
			rows[c.name] = {{"view", page->_ActiveGame == page->crushGame    ? "crush"
			                         : page->_ActiveGame == page->quotesGame ? "quotes"
			                         : page->_ActiveGame                     ? "other"
			                                                                 : ""},
			                {"source", inPlay == &CrushGameNormalHandler::Instance() ? "normal"
			                           : inPlay == &daily                            ? "daily"
			                           : inPlay == &QuotesGameHandler::Instance()    ? "quotes"
			                                                                         : "other"},
			                {"during", during},
			                {"after", launch.CurrentScreen()},
			                {"started", StartPlays(launch).size() > startsBefore}};
			// Returning to Home makes each case open the game from the same place.
			Pelkan::ScreenManager::Instance()->Show("Home");
			launch.Settle(0.1);
		}
		return Json{{"rows", rows}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	const Json& rows = seen["rows"];
	EXPECT_EQ(rows["crush"]["view"], "crush");
	EXPECT_EQ(rows["crush"]["source"], "normal");
	EXPECT_EQ(rows["crush"]["after"], "Game");
	EXPECT_EQ(rows["daily"]["view"], "crush");
	EXPECT_EQ(rows["daily"]["source"], "daily");
	EXPECT_EQ(rows["daily"]["after"], "Game");
	EXPECT_EQ(rows["quotes"]["view"], "quotes");
	EXPECT_EQ(rows["quotes"]["source"], "quotes");
	EXPECT_EQ(rows["quotes"]["after"], "Game");
	EXPECT_TRUE(rows["quotes"]["started"].get<bool>());
	// "crushOther" follows daily and "unknown" follows quotes, both of which had a view. An empty
	// view here thus also shows that the earlier one was let go.
	for (const char* refused : {"crushOther", "cross", "connect", "unknown", "none"}) {
		EXPECT_EQ(rows[refused]["view"], "") << refused;
		EXPECT_FALSE(rows[refused]["started"].get<bool>()) << refused;
		EXPECT_EQ(rows[refused]["after"], "Home") << refused << ": the player is sent home";
	}
}

TEST_F(GameScreenTest, TheBackToGamePopupRunsItsActionThenOpensTheNextNormalLevel) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1);
		auto* popups = Pelkan::PopupManager::Instance();
		auto* tip = static_cast<BackToCrushGameTipPopup*>(popups->GetPopupById("BackToCrushGameTipPopup"));
		Json rows = Json::array();
		struct Case {
			Engine::Args input;
			bool withAction;
		};
		std::string screenWhenRun;
		int runs = 0;
		// Declared as std::function and not left as a lambda, whose unnamed type the popup could
		// not ask for when it reads its arguments.
		std::function<void()> action = [&] {
			++runs;
			screenWhenRun = launch.CurrentScreen();
		};
		// The first case has all three arguments. The second has text where the action belongs,
		// which must be skipped while the message is still read. The third has none and must leave
		// the message empty.
		const Case cases[] = {
		    {Engine::MakeArgs(action, std::string("All done"), true), true},
		    {Engine::MakeArgs(std::string("not an action"), std::string("Play on"), false), false},
		    {{}, false},
		};
		for (const Case& c : cases) {
			// The action is shared by the cases, so its traces are cleared before each one.
			runs = 0;
			screenWhenRun.clear();
			popups->Show("BackToCrushGameTipPopup", c.input);
			launch.Settle(0.5);
			// The texts and icons are read while the popup is up; the tap below closes it.
			Json row{{"head", tip->headText->text()},
			         {"message", tip->describeText->text()},
			         {"normalIcon", tip->normalIcon->ActiveSelf()},
			         {"allIcon", tip->completeAllLevelsIcon->ActiveSelf()}};
			Tap(launch, tip->playButton);
			launch.Settle(0.5);
			row["runs"] = runs;
			row["screenWhenRun"] = screenWhenRun;
			row["screen"] = launch.CurrentScreen();
			// The latest start belongs to this case, and its source must be the popup, not Home.
			row["source"] = StartPlays(launch).back()["Source"];
			row["closed"] = !popups->CheckPopupIsActive("BackToCrushGameTipPopup");
			rows.push_back(row);
			Pelkan::ScreenManager::Instance()->Show("Home");
			launch.Settle(0.3);
		}
		return Json{{"rows", rows}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	const Json& rows = seen["rows"];
	// The true flag brings the congratulation and the all-levels icon; false brings "BACK TO
	// LEVEL" and the normal icon.
	EXPECT_EQ(rows[0]["head"], "CONGRATULATIONS");
	EXPECT_FALSE(rows[0]["normalIcon"].get<bool>());
	EXPECT_TRUE(rows[0]["allIcon"].get<bool>());
	EXPECT_EQ(rows[0]["message"], "All done");
	EXPECT_EQ(rows[0]["runs"], 1);
	EXPECT_EQ(rows[0]["screenWhenRun"], "Home") << "the action runs before the game opens";
	EXPECT_EQ(rows[1]["head"], "BACK TO LEVEL");
	EXPECT_TRUE(rows[1]["normalIcon"].get<bool>());
	EXPECT_EQ(rows[1]["runs"], 0);
	EXPECT_EQ(rows[2]["message"], "");
	for (const Json& row : rows) {
		EXPECT_EQ(row["screen"], "Game");
		EXPECT_EQ(row["source"], "BackToCrushGameTipPopup");
		EXPECT_TRUE(row["closed"].get<bool>());
	}
}

// The cloud stand-in holds the player further on; the player keeps the cloud's record at Home's choice.
class GameScreenCloudTest : public QuillTest::CloudLaunchTest {
protected:
	GameScreenCloudTest() : CloudLaunchTest("quill-game-screen-cloud-") {}
};

TEST_F(GameScreenCloudTest, ACloudMergeReachesEveryHandlerAfterThePlaceholderViews) {
	Json seen = InChild([&] {
		// Declared before the launch, so it is destroyed after it and can answer until the launch
		// has shut down.
		QuillTest::TestCloudServer server;
		// The cloud has 120 passed levels and the local profile gets 80 below. The two must differ
		// for the player to have a choice, and 120 at the end shows which record won.
		server.SetNode("UserInfo/player-1", {{"Name", "Ann"}, {"PassedLevel", 120}, {"Coins", 30}});
		// Has to come before the launch is built from the package folder, so the certificate is
		// there from the start.
		QuillTest::TrustPackagedCertificate(server, Package());
		Launch::Options options;
		options.packageFolder = Package().string();
		options.beforeCompose = [&server] {
			QuillTest::WithoutTournament();
			QuillTest::UseCloud(server);
		};
		Launch launch(folder / "data", options);
		// The profile is loaded first so that loading cannot overwrite the 80 set next, and Home
		// is reached afterwards so that the comparison with the cloud sees it.
		QuillTest::RunUntilProfileLoaded(launch);
		UserInfo::Instance().SetPassedLevel(80);
		QuillTest::SkipDailyChests();
		QuillTest::SkipHomeGuides();
		launch.RunUntilHome();
		// Registered after every view of the scene, so it runs only when none of them broke the merge.
		bool reached = false;
		Pelkan::EventManager::Instance().RegisterEventHandler(
		    Pelkan::EventId::SynchronizedData(),
		    Engine::Delegate<const Engine::Args&>(
		        std::function<void(const Engine::Args&)>([&reached](const Engine::Args&) { reached = true; })));
		auto* popups = Pelkan::PopupManager::Instance();
		auto* popup = static_cast<SynchronizePopup*>(popups->GetPopupById("SynchronizePopup"));
		// Waits for the popup up to the limit of 8 and keeps the outcome. The taps follow either
		// way, and the assertion on "offered" tells a missing popup from a failed merge.
		const bool offered =
		    QuillTest::RunUntil(launch, 8, [popups] { return popups->CheckPopupIsActive("SynchronizePopup"); });
		// Taps once the popup has come in.
		launch.Settle(1);
		launch.Tap(popup->cloudButton->gameObject());
		launch.Settle(0.5);
		// The first tap picks the cloud's record and this one confirms the choice.
		launch.Tap(popup->confirmButton->gameObject());
		// The result is not needed, since reached is reported itself; the wait just gives the
		// merge time to pass through the handlers.
		QuillTest::RunUntil(launch, 3, [&reached] { return reached; });
		return Json{{"views", Page()->_GameList.size()},
		            {"offered", offered},
		            {"reached", reached},
		            {"level", UserInfo::Instance().PassedLevel()},
		            {"problems", QuillTest::UnexpectedProblems(launch.Problems())}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["views"], 4) << "the scene carries the two placeholders besides the word-search and quotes views";
	ASSERT_TRUE(seen["offered"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["reached"].get<bool>());
	EXPECT_EQ(seen["level"], 120);
	EXPECT_EQ(seen["problems"], Json::array());
}

} // namespace
} // namespace Gridwell
