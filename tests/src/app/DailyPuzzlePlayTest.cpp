#include "DateSite.h"
#include "GridPlay.h"
#include "Launch.h"
#include "PlayKit.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/controls/ProgressBar.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvText.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "modes/daily/ComplexDailyPuzzleButton.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "modes/daily/DailyPuzzleButton.h"
#include "modes/daily/DailyPuzzleItem.h"
#include "modes/daily/DailyPuzzleMainPopup.h"
#include "platform/base/Format.h"
#include "platform/base/WallClock.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/board/BoardData.h"
#include "play/game/GameRecords.h"
#include "play/grid/GridHandler.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "progression/complete/LevelCompletePage.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::CellsOf;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::Shoot;
using QuillTest::Swipe;

// A time site on 127.0.0.1 whose date header says 23:30 GMT on 27 December; the device sits eight hours
// ahead, so the player's day is the 28th.
class TimeSite : public QuillTest::DateSite {
public:
	TimeSite() : DateSite("Sun, 27 Dec 2026 23:30:00 GMT") {}
};

const Engine::DateTime TODAY(2026, 12, 28);

// The daily puzzle through the composed game: Home's button, today's level, the calendar with its
// milestones, a past day bought with coins and what a restart keeps.
class DailyPuzzlePlayTest : public QuillTest::LaunchTest {
protected:
	DailyPuzzlePlayTest() : LaunchTest("quill-daily-play-") {}

	static Launch::Options Options(const TimeSite& site) {
		::setenv("TZ", "CST-8", 1);
		::tzset();
		Engine::WallClock::SetSource(
		    [] { return Engine::DateTime(2026, 12, 27, 23, 30, 0, 0, Engine::DateTimeKind::Utc); });
		Launch::Options options;
		const std::string url = site.Url();
		options.beforeCompose = [url] { ConfigHelper::Instance().NetTimeUrl = url; };
		return options;
	}

	static HomePage* Home() { return static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home")); }
	static DailyPuzzleMainPopup* Calendar() {
		return static_cast<DailyPuzzleMainPopup*>(
		    Pelkan::PopupManager::Instance()->GetPopupById("DailyPuzzleMainPopup"));
	}
	// The errors of a launch and the warnings of the daily puzzle's own classes; the popups other features
	// have not built yet, the piggy bank without its product and the offline cloud are left out.
	static Json Problems(const Launch& launch) {
		Json found = Json::array();
		for (const std::string& line : launch.Problems()) {
			const bool missingPopup =
			    line.find("[PopupManager]") != std::string::npos &&
			    (line.find("[GuidPopup]") != std::string::npos || line.find("[DailyRewardPopup]") != std::string::npos);
			const bool noPiggyProduct = line.find("[PiggyBankManager] 无有效商品") != std::string::npos;
			const bool ours = line.find("[DailyPuzzle") != std::string::npos ||
			                  line.find("[CrushGameDailyPuzzleHandler]") != std::string::npos ||
			                  line.find("[HomePage]") != std::string::npos;
			if ((line.find("[ERROR]") != std::string::npos && !missingPopup && !noPiggyProduct) || ours)
				found.push_back(line);
		}
		return found;
	}
	static bool Shown(Engine::GameObject* object) { return object && object->ActiveInHierarchy(); }

	static Json ButtonState(DailyPuzzleButton* button) {
		return Json{{"shown", Shown(button->gameObject())},
		            {"day", button->dayText->Text()},
		            {"lit", Shown(button->lightStar)},
		            {"badge", Shown(button->newIcon)}};
	}

	static Json GameState(Launch& launch) {
		GameController* controller = GameController::Instance();
		auto level = controller && controller->GamePlay ? controller->GamePlay->CurrentActiveLevel() : nullptr;
		return Json{
		    {"screen", launch.CurrentScreen()},
		    {"daily", controller && controller->GamePlay && controller->GamePlay->Mode() == PlayMode::DailyChallenge},
		    {"level", level ? level->CurrentLevelNumber() : 0}};
	}

	static CrushGame* GameView() {
		return static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"))->crushGame;
	}
	// The board and the found words of a level.
	static Json Kept(const ActiveLevel& level) {
		const LevelSaveData& state = *level.levelSaveData;
		return Json{{"found", state.foundLevelWords}, {"board", state.boardData ? state.boardData->Serialize() : ""}};
	}
	// Swipes the level's whole words one after another until it is completed.
	static void PlayToTheEnd(Launch& launch, ActiveLevel& level) {
		for (int guard = 0; guard < 20 && !level.IsCompleted(); ++guard) {
			const auto& words = level.levelSaveData->SelectableWords;
			if (words.empty()) {
				launch.Settle(1.5);
				continue;
			}
			Swipe(launch, *GameView()->gridHandler, CellsOf(words.front()));
			launch.Settle(1.2);
		}
		launch.Settle(3);
	}

	// Follows the level-complete page of a daily level, which moves on by itself as its Next does, until
	// Home is current; answers the caption its Next showed.
	static std::string ThroughThePage(Launch& launch) {
		auto* page =
		    static_cast<LevelCompletePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("LevelCompletePage"));
		std::string caption;
		for (int i = 0; i < 120 && launch.CurrentScreen() != "Home"; ++i) {
			if (launch.CurrentScreen() == "LevelCompletePage")
				caption = page->playNextButton->Text();
			launch.Frame();
			launch.Frame();
		}
		return caption;
	}

	static Json SavedGameRecord() {
		Json saved = Json::parse(Engine::PreferenceStore::GetString("Game_Full_Data", "{}"), nullptr, false);
		if (!saved.is_object() || !saved.contains("save_data_grid"))
			return Json();
		const Json& record = saved["save_data_grid"];
		return record.is_string() ? Json::parse(record.get<std::string>(), nullptr, false) : record;
	}
};

TEST_F(DailyPuzzlePlayTest, FromHomesButtonThroughTheCalendarToAPaidPastDayAndARestart) {
	const int todayKey = CrushGameDailyPuzzleHandler::GetKey(TODAY);
	const int pastKey = CrushGameDailyPuzzleHandler::GetKey(TODAY.AddDays(-2));
	const int boughtKey = CrushGameDailyPuzzleHandler::GetKey(TODAY.AddDays(-3));

	// Level 35 hides the button; 36 shows it once the date is in.
	Json first = InChild([&] {
		TimeSite site;
		Launch launch(folder, Options(site));
		launch.RunUntilHome();
		launch.Settle(1.5);
		const bool hiddenAtStart = !Shown(Home()->dailyPuzzleButton->gameObject());
		UserInfo::Instance().SetPassedLevel(36);
		QuillTest::SkipDailyChests();
		UserInfo::Instance().SetRemoveAds(true);
		// The quotes mode and the themes were introduced at their own levels; Home introduces the daily
		// button next.
		UserInfo::Instance().GuidContext().HasTipPlayQuotes = true;
		UserInfo::Instance().GuidContext().HasTipChangeTheme = true;
		Pelkan::SaveManager::Instance().Save();
		return Json{{"hiddenAtStart", hiddenAtStart}, {"problems", Problems(launch)}};
	});
	ASSERT_FALSE(first.contains("died")) << first.dump();
	EXPECT_TRUE(first["hiddenAtStart"].get<bool>());

	Json play = InChild([&] {
		TimeSite site;
		Launch launch(folder, Options(site));
		launch.RunUntilHome();
		launch.Settle(1.5);
		HomePage* home = Home();
		Json button = ButtonState(home->dailyPuzzleButton);
		const bool shot = Shoot(launch, folder / "daily-home.png");
		launch.Tap(home->dailyPuzzleButton->gameObject());
		launch.Settle(1.5);
		Json game = GameState(launch);
		// Leaving the level keeps it, and two days of the month are then marked done for the calendar.
		Pelkan::ScreenManager::Instance()->Show("Home");
		launch.Settle(1);
		auto& history = UserInfo::Instance().GameContext().DailyPuzzleHistory();
		history.insert(todayKey);
		history.insert(pastKey);
		Pelkan::SaveManager::Instance().Save();
		return Json{{"button", button},
		            {"shot", shot},
		            {"game", game},
		            {"first", UserInfo::Instance().GameContext().FirstDailypuzzleLevelNumber()},
		            {"passed", UserInfo::Instance().PassedLevel()},
		            {"problems", Problems(launch)}};
	});
	ASSERT_FALSE(play.contains("died")) << play.dump();
	EXPECT_EQ(play["button"], (Json{{"shown", true}, {"day", "28"}, {"lit", false}, {"badge", true}}));
	EXPECT_TRUE(play["shot"].get<bool>());
	EXPECT_EQ(play["game"], (Json{{"screen", "Game"}, {"daily", true}, {"level", todayKey}}));
	EXPECT_EQ(play["first"], todayKey);
	EXPECT_EQ(play["passed"], 36);
	EXPECT_EQ(play["problems"], Json::array());

	// Never shown before, the calendar pays the first milestone the month has reached, once.
	Json calendar = InChild([&] {
		TimeSite site;
		Launch launch(folder, Options(site));
		launch.RunUntilHome();
		launch.Settle(1.5);
		HomePage* home = Home();
		Json button = ButtonState(home->dailyPuzzleButton);
		const int coins = UserInfo::Instance().Coins();
		launch.Tap(home->dailyPuzzleButton->gameObject());
		launch.Settle(6);
		DailyPuzzleMainPopup* popup = Calendar();
		Json cells = Json::object();
		for (int day : {25, 26, 27, 28})
			cells[std::to_string(day)] = popup->_Items.at(day)->StartNum;
		const bool shot = Shoot(launch, folder / "daily-calendar.png");
		Json paid = Json{{"coins", UserInfo::Instance().Coins() - coins},
		                 {"record", SavedGameRecord().value("DailyPuzzlePaidMilestones", Json())},
		                 {"milestone1", Shown(popup->rewards[0]->getedIcon)},
		                 {"milestone2", Shown(popup->rewards[1]->getedIcon)}};
		Json looks = Json::array();
		auto look = [&](int day) {
			launch.Tap(popup->_Items.at(day)->gameObject());
			launch.Settle(0.4);
			looks.push_back({day,
			                 Shown(popup->playDailyPuzzleButton->gameObject())
			                     ? static_cast<int>(popup->playDailyPuzzleButton->Status())
			                     : -1,
			                 Shown(popup->playButton->gameObject()) ? popup->playButton->Text()->Text() : ""});
		};
		look(26);
		look(25);
		const int beforeBuy = UserInfo::Instance().Coins();
		launch.Tap(popup->playDailyPuzzleButton->gameObject());
		launch.Settle(4);
		Json bought = GameState(launch);
		const int spent = beforeBuy - UserInfo::Instance().Coins();
		// One word found, then back out of the bought day with the game's back button: the calendar comes
		// up and offers the day free for the rest of the run.
		CrushGame* view = GameView();
		std::shared_ptr<ActiveLevel> level = GameController::Instance()->GamePlay->CurrentActiveLevel();
		Swipe(launch, *view->gridHandler, CellsOf(level->levelSaveData->SelectableWords.front()));
		launch.Settle(1.2);
		Json kept = Kept(*level);
		launch.Tap(view->backButton);
		launch.Settle(1.5);
		const bool calendarAfterBack = Shown(popup->gameObject());
		look(25);
		launch.Tap(popup->closeButton);
		launch.Settle(1);
		Json homeAfter = ButtonState(home->dailyPuzzleButton);
		return Json{{"button", button},
		            {"title", popup->titleText->Text()},
		            {"cells", cells},
		            {"shot", shot},
		            {"paid", paid},
		            {"looks", looks},
		            {"bought", bought},
		            {"spent", spent},
		            {"homeAfter", homeAfter},
		            {"kept", kept},
		            {"calendarAfterBack", calendarAfterBack},
		            {"coins", UserInfo::Instance().Coins()},
		            {"problems", Problems(launch)}};
	});
	ASSERT_FALSE(calendar.contains("died")) << calendar.dump();
	EXPECT_EQ(calendar["button"], (Json{{"shown", true}, {"day", "28"}, {"lit", true}, {"badge", false}}));
	EXPECT_EQ(calendar["title"], "Dec 2026");
	EXPECT_EQ(calendar["cells"], (Json{{"25", -1}, {"26", 1}, {"27", -1}, {"28", 1}}));
	EXPECT_TRUE(calendar["shot"].get<bool>());
	EXPECT_EQ(calendar["paid"]["coins"], 15);
	EXPECT_EQ(calendar["paid"]["record"], (Json{{"Month", "2026-12"}, {"Paid", {1}}}));
	EXPECT_TRUE(calendar["paid"]["milestone1"].get<bool>());
	EXPECT_FALSE(calendar["paid"]["milestone2"].get<bool>());
	// A completed day offers the next regular level; an open past day costs coins, then is free.
	EXPECT_EQ(calendar["looks"], (Json{{26, -1, "LEVEL 37"}, {25, 1, ""}, {25, 0, ""}}));
	EXPECT_EQ(calendar["bought"], (Json{{"screen", "Game"}, {"daily", true}, {"level", boughtKey}}));
	EXPECT_EQ(calendar["spent"], 25);
	EXPECT_TRUE(calendar["calendarAfterBack"].get<bool>());
	EXPECT_EQ(calendar["kept"]["found"].size(), 1u);
	// With today done, Home offers the unfinished day of this month.
	EXPECT_EQ(calendar["homeAfter"], (Json{{"shown", true}, {"day", "25"}, {"lit", false}, {"badge", true}}));
	EXPECT_EQ(calendar["problems"], Json::array());

	// A restart keeps the coins, the history and the paid milestone, and brings back the unfinished day.
	Json restart = InChild([&] {
		TimeSite site;
		Launch launch(folder, Options(site));
		launch.RunUntilHome();
		launch.Settle(1.5);
		const int coins = UserInfo::Instance().Coins();
		Pelkan::PopupManager::Instance()->Insert("DailyPuzzleMainPopup");
		launch.Settle(4);
		const auto& history = UserInfo::Instance().GameContext().DailyPuzzleHistory();
		Json button = ButtonState(Home()->dailyPuzzleButton);
		launch.Tap(Calendar()->closeButton);
		launch.Settle(1);
		launch.Tap(Home()->dailyPuzzleButton->gameObject());
		launch.Settle(4);
		Json game = GameState(launch);
		std::shared_ptr<ActiveLevel> level = GameController::Instance()->GamePlay->CurrentActiveLevel();
		Json kept = Kept(*level);
		PlayToTheEnd(launch, *level);
		const std::string next = ThroughThePage(launch);
		launch.Settle(6);
		return Json{{"coins", coins},
		            {"paidAgain", UserInfo::Instance().Coins() - coins},
		            {"history", Json(std::vector<int>(history.begin(), history.end()))},
		            {"button", button},
		            {"game", game},
		            {"kept", kept},
		            {"completed", level->IsCompleted()},
		            {"boughtStar", Calendar()->_Items.at(25)->StartNum},
		            {"next", next},
		            {"problems", Problems(launch)}};
	});
	ASSERT_FALSE(restart.contains("died")) << restart.dump();
	EXPECT_EQ(restart["coins"], calendar["coins"]);
	EXPECT_EQ(restart["paidAgain"], 0);
	EXPECT_EQ(restart["history"], (Json{boughtKey, pastKey, todayKey}));
	EXPECT_EQ(restart["button"]["day"], "25");
	EXPECT_EQ(restart["game"], (Json{{"screen", "Game"}, {"daily", true}, {"level", boughtKey}}));
	EXPECT_EQ(restart["kept"], calendar["kept"]) << "the board and the found word come back";
	EXPECT_TRUE(restart["completed"].get<bool>());
	EXPECT_EQ(restart["next"], "NEXT");
	EXPECT_EQ(restart["boughtStar"], 1);
	EXPECT_EQ(restart["problems"], Json::array());
}

// The milestones are decided from the month's completed days and the saved record of those paid: a day
// completed through the level-complete page's event runs the animation and pays at its end, a calendar
// shown later pays what is owed at once, and nothing is paid twice.
TEST_F(DailyPuzzlePlayTest, MilestonesPayFromTheMonthsDaysOnceEach) {
	Json seen = InChild([&] {
		TimeSite site;
		Launch launch(folder, Options(site));
		launch.RunUntilHome();
		launch.Settle(1.5);
		UserInfo& user = UserInfo::Instance();
		user.SetRemoveAds(true);
		auto& daily = CrushGameDailyPuzzleHandler::Instance();
		daily.InitialDate(TODAY);
		auto& history = user.GameContext().DailyPuzzleHistory();
		auto popups = Pelkan::PopupManager::Instance();
		Json steps = Json::array();
		// Each step completes the given days of December, then shows the calendar as the level-complete
		// page's Next does (with its completion event when the last day is today) and lets it finish.
		auto step = [&](std::vector<int> days, bool completedToday) {
			for (int day : days)
				history.insert(CrushGameDailyPuzzleHandler::GetKey(Engine::DateTime(2026, 12, day)));
			const int coins = user.Coins();
			if (completedToday)
				Pelkan::EventManager::Instance().SendEvent("DailyPuzzleCompleted");
			popups->Insert("DailyPuzzleMainPopup");
			launch.Settle(1.2);
			const std::string during = Calendar()->ScoreText->Text();
			// Until the animation has given touches back and the reward popups have closed.
			auto busy = [&] {
				auto* group = Calendar()->gameObject()->GetComponent<Engine::CanvasGroup>();
				return !group->interactable || Shown(popups->GetPopupById("CollectRewardPopup")->gameObject()) ||
				       Shown(popups->GetPopupById("ToolsContainerPopup")->gameObject());
			};
			for (int i = 0; i < 40 && busy(); ++i)
				launch.Settle(0.25);
			Json record = SavedGameRecord().value("DailyPuzzlePaidMilestones", Json());
			steps.push_back(
			    {{"paid", user.Coins() - coins},
			     {"during", during},
			     {"score", Calendar()->ScoreText->Text()},
			     {"bar",
			      std::round(static_cast<double>(Calendar()->progressBar->fillImage->fillAmount()) * 1000) / 1000},
			     {"record", record.value("Paid", Json::array())},
			     {"calendarShown", Shown(Calendar()->gameObject())}});
			launch.Tap(Calendar()->closeButton);
			launch.Settle(0.6);
		};
		step({1, 2, 3}, false);
		step({4}, false);
		step({28}, true);
		step({5}, false);
		user.HasPurchaseVip = true;
		step({6, 7, 8, 9}, false);
		// An open past day: the ad look below the price, the coin look from it; with no ad ready the ad
		// look only says so.
		Json looks = Json::array();
		popups->Insert("DailyPuzzleMainPopup");
		launch.Settle(1);
		for (int coins : {24, 25}) {
			user.SetCoins(coins);
			launch.Tap(Calendar()->_Items.at(12)->gameObject());
			launch.Tap(Calendar()->_Items.at(11)->gameObject());
			launch.Settle(0.4);
			looks.push_back(static_cast<int>(Calendar()->playDailyPuzzleButton->Status()));
		}
		user.SetCoins(24);
		launch.Tap(Calendar()->_Items.at(12)->gameObject());
		launch.Tap(Calendar()->_Items.at(11)->gameObject());
		launch.Settle(0.4);
		launch.Tap(Calendar()->playDailyPuzzleButton->gameObject());
		launch.Settle(0.5);
		return Json{{"steps", steps},
		            {"looks", looks},
		            {"adToast", launch.Logged("Reward Ad is loading...")},
		            {"afterAd", launch.CurrentScreen()},
		            {"coinsAfterAd", user.Coins()},
		            {"problems", Problems(launch)}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	const Json& steps = seen["steps"];
	ASSERT_EQ(steps.size(), 5u) << seen.dump();
	EXPECT_EQ(steps[0]["paid"], 15);
	EXPECT_EQ(steps[0]["record"], (Json{1}));
	EXPECT_EQ(steps[1]["paid"], 0);
	EXPECT_EQ(steps[1]["bar"], 0.225);
	// Today's completion, the 5th day, counts on from 4 in the animation and pays 75 at its end.
	EXPECT_EQ(steps[2]["during"], "4");
	EXPECT_EQ(steps[2]["score"], "5");
	EXPECT_EQ(steps[2]["bar"], 0.28);
	EXPECT_EQ(steps[2]["paid"], 75);
	EXPECT_EQ(steps[2]["record"], (Json{1, 5}));
	EXPECT_EQ(steps[3]["paid"], 0);
	// Doubled for the VIP.
	EXPECT_EQ(steps[4]["paid"], 200);
	EXPECT_EQ(steps[4]["record"], (Json{1, 5, 10}));
	EXPECT_EQ(steps[4]["bar"], 0.5);
	EXPECT_EQ(seen["looks"], (Json{2, 1}));
	EXPECT_TRUE(seen["adToast"].get<bool>());
	EXPECT_EQ(seen["afterAd"], "Home");
	EXPECT_EQ(seen["coinsAfterAd"], 24);
	EXPECT_EQ(seen["problems"], Json::array());
}

// Today's daily level swiped to its end through the grid, then the calendar's completion animation.
TEST_F(DailyPuzzlePlayTest, TodaysLevelSwipedToItsEndLightsItsDayAndPaysTheFirstMilestone) {
	Json seeded = InChild([&] {
		TimeSite site;
		Launch launch(folder, Options(site));
		launch.RunUntilHome();
		launch.Settle(1);
		UserInfo::Instance().SetPassedLevel(36);
		QuillTest::SkipDailyChests();
		UserInfo::Instance().SetRemoveAds(true);
		// The quotes mode and the themes were introduced at their own levels; Home introduces the daily
		// button next.
		UserInfo::Instance().GuidContext().HasTipPlayQuotes = true;
		UserInfo::Instance().GuidContext().HasTipChangeTheme = true;
		Pelkan::SaveManager::Instance().Save();
		return Json{{"passed", UserInfo::Instance().PassedLevel()}};
	});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	const int todayKey = CrushGameDailyPuzzleHandler::GetKey(TODAY);

	Json seen = InChild([&] {
		TimeSite site;
		Launch launch(folder, Options(site));
		launch.RunUntilHome();
		launch.Settle(1.5);
		bool completedSent = false;
		// The first daily puzzle's tutorial has a play of its own; here the level is played without it.
		UserInfo::Instance().GuidContext().HasPlayDailyPuzzle = true;
		Pelkan::EventManager::Instance().RegisterEventHandler(
		    "DailyPuzzleCompleted", [&completedSent](const Engine::Args&) { completedSent = true; });
		launch.Tap(Home()->dailyPuzzleButton->gameObject());
		launch.Settle(4);
		auto* page = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
		CrushGame* view = page->crushGame;
		std::shared_ptr<ActiveLevel> level = GameController::Instance()->GamePlay->CurrentActiveLevel();
		Json opened{
		    {"level", level ? level->CurrentLevelNumber() : 0},
		    {"topBar", view->topBarLevelText ? view->topBarLevelText->text() : ""},
		    {"hintShown", view->levelHintText && Shown(view->levelHintText->gameObject()->Parent())},
		    {"levelOneWords",
		     level && level->levelData->Words == CrushGameDailyPuzzleHandler::Instance().LevelDictionary.at(1)->Words}};
		if (level)
			PlayToTheEnd(launch, *level);
		const auto& history = UserInfo::Instance().GameContext().DailyPuzzleHistory();
		Json finished{{"completed", level && level->IsCompleted()},
		              {"passed", UserInfo::Instance().PassedLevel()},
		              {"history", Json(std::vector<int>(history.begin(), history.end()))},
		              {"completedSent", completedSent}};
		// Next after a daily level: Home with the calendar first.
		const int coins = UserInfo::Instance().Coins();
		const std::string next = ThroughThePage(launch);
		launch.Settle(1.2);
		DailyPuzzleMainPopup* calendar = Calendar();
		const std::string during = calendar->ScoreText->Text();
		auto* group = calendar->gameObject()->GetComponent<Engine::CanvasGroup>();
		auto* popups = Pelkan::PopupManager::Instance();
		// The first milestone's star, its count and its reward, watched frame by frame while the animation
		// runs (a bounded count of frames: it lasts about six seconds).
		Engine::GameObject* star = calendar->starObjs[0];
		auto* count = star->GetComponentInChildren<Engine::Text>();
		Engine::Transform* picture = star->GetChild(0)->GetTransform();
		Engine::GameObject* reward = calendar->rewards[0]->gameObject();
		Engine::GameObject* check = calendar->rewards[0]->getedIcon;
		const float labelY = calendar->animDes->GetTransform()->LocalPosition().y;
		Json steps{{"countOut", false},    {"checkBeforeCountOut", false}, {"flipped", false},  {"starGrown", false},
		           {"rewardGrown", false}, {"checkZooming", false},        {"labelRose", false}};
		bool shotDuring = false;
		const auto busy = [&] {
			return !group->interactable || Shown(popups->GetPopupById("CollectRewardPopup")->gameObject()) ||
			       Shown(popups->GetPopupById("ToolsContainerPopup")->gameObject());
		};
		for (int frame = 0; frame < 900 && busy(); ++frame) {
			if (count->color().a < 0.05f && !steps["countOut"].get<bool>()) {
				steps["countOut"] = true;
				steps["checkBeforeCountOut"] = Shown(check);
			}
			if (picture->LocalScale().x < 0)
				steps["flipped"] = true;
			if (star->GetTransform()->LocalScale().x > 1.9f)
				steps["starGrown"] = true;
			if (reward->GetTransform()->LocalScale().x > 1.15f)
				steps["rewardGrown"] = true;
			if (Shown(check) && check->GetTransform()->LocalScale().x < 0.9f)
				steps["checkZooming"] = true;
			if (Shown(calendar->animDes) && calendar->animDes->GetTransform()->LocalPosition().y > labelY + 25)
				steps["labelRose"] = true;
			if (!shotDuring && picture->LocalScale().x < 0) {
				shotDuring = Shoot(launch, QuillTest::KeptShot("quill-daily-shots", "calendar-milestone-flip.png"));
				continue;
			}
			launch.Frame();
		}
		launch.Settle(0.5);
		const bool shotAfter = Shoot(launch, QuillTest::KeptShot("quill-daily-shots", "calendar-after-milestone.png"));
		Json ended{{"check", Shown(check)},
		           {"checkAlpha", check->GetComponent<Engine::Image>()->color().a},
		           {"checkScale", check->GetTransform()->LocalScale().x},
		           {"countAlpha", count->color().a},
		           {"starScale", star->GetTransform()->LocalScale().x},
		           {"pictureScale", picture->LocalScale().x},
		           {"rewardScale", reward->GetTransform()->LocalScale().x},
		           {"label", Shown(calendar->animDes)},
		           {"labelBack", calendar->animDes->GetTransform()->LocalPosition().y == labelY},
		           {"shots", shotDuring && shotAfter}};
		Json animated{
		    {"screen", launch.CurrentScreen()},
		    {"star", calendar->_Items.at(TODAY.Day())->StartNum},
		    {"during", during},
		    {"score", calendar->ScoreText->Text()},
		    {"bar", std::round(static_cast<double>(calendar->progressBar->fillImage->fillAmount()) * 1000) / 1000},
		    {"paid", UserInfo::Instance().Coins() - coins},
		    {"record", SavedGameRecord().value("DailyPuzzlePaidMilestones", Json())}};
		return Json{
		    {"opened", opened}, {"finished", finished},        {"next", next}, {"animated", animated}, {"steps", steps},
		    {"ended", ended},   {"problems", Problems(launch)}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["opened"]["level"], todayKey);
	EXPECT_EQ(seen["opened"]["topBar"], "28 Dec");
	EXPECT_FALSE(seen["opened"]["hintShown"].get<bool>());
	EXPECT_TRUE(seen["opened"]["levelOneWords"].get<bool>()) << "the first daily ever is daily level 1";
	EXPECT_TRUE(seen["finished"]["completed"].get<bool>()) << seen.dump();
	EXPECT_EQ(seen["finished"]["passed"], 36);
	EXPECT_EQ(seen["finished"]["history"], (Json{todayKey}));
	EXPECT_TRUE(seen["finished"]["completedSent"].get<bool>());
	EXPECT_EQ(seen["next"], "NEXT");
	EXPECT_EQ(seen["animated"]["screen"], "Home");
	EXPECT_EQ(seen["animated"]["star"], 1);
	EXPECT_EQ(seen["animated"]["during"], "0");
	EXPECT_EQ(seen["animated"]["score"], "1");
	EXPECT_EQ(seen["animated"]["bar"], 0.06);
	EXPECT_EQ(seen["animated"]["paid"], 15);
	EXPECT_EQ(seen["animated"]["record"], (Json{{"Month", "2026-12"}, {"Paid", {1}}}));
	// The milestone's steps in their order, then everything back at rest.
	EXPECT_EQ(seen["steps"], (Json{{"countOut", true},
	                               {"checkBeforeCountOut", false},
	                               {"flipped", true},
	                               {"starGrown", true},
	                               {"rewardGrown", true},
	                               {"checkZooming", true},
	                               {"labelRose", true}}));
	EXPECT_EQ(seen["ended"], (Json{{"check", true},
	                               {"checkAlpha", 1.0},
	                               {"checkScale", 1.0},
	                               {"countAlpha", 1.0},
	                               {"starScale", 1.0},
	                               {"pictureScale", 1.0},
	                               {"rewardScale", 1.0},
	                               {"label", false},
	                               {"labelBack", true},
	                               {"shots", true}}));
	EXPECT_EQ(seen["problems"], Json::array()) << seen.dump();
}

} // namespace
} // namespace Gridwell
