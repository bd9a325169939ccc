/*
 * Drives the chapter map and the theme chooser of a running game with fed mouse events and checks
 * what the player would see. Each run happens inside InChild: it composes a Launch, taps and
 * settles, gathers its findings as Json, and the test body then asserts on that Json. The runs of
 * one test share only the fixture's folder, which carries the saved profile from one launch to the
 * next and the screenshots from a run to the pixel checks. SeedProfile therefore has to come
 * before the run that relies on its level. Inside a run, time must be settled after a tap before
 * the new state is read, except where the immediate effect is the point.
 */
#include "GridPlay.h"
#include "Launch.h"
#include "PlayKit.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/controls/ProgressBar.h"
#include "core/framework/EventManager.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/ThemeManager.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "modes/maps/CategoryButton.h"
#include "modes/maps/LevelListItem.h"
#include "modes/maps/LevelMapPopup.h"
#include "modes/maps/MapButon.h"
#include "modes/maps/PackListItem.h"
#include "modes/maps/ThemeListItem.h"
#include "modes/maps/ThemePopup.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/grid/GridCell.h"
#include "play/grid/GridHandler.h"
#include "play/grid/GridLetterTile.h"
#include "play/sources/ActiveLevel.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "progression/complete/LevelCompletePage.h"
#include "tests/support/HeadlessUi.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::CellsOf;
using QuillTest::Centre;
using QuillTest::InChild;
using QuillTest::Px;
using QuillTest::Launch;
using QuillTest::Shoot;
using QuillTest::Swipe;
using QuillTest::TapCentre;

// Plays of the chapter map and the theme chooser through the composed game, tapped where the player
// would tap them.
class MapsPlayTest : public QuillTest::LaunchTest {
protected:
	MapsPlayTest() : LaunchTest("quill-maps-play-") {}

	// A first launch that leaves a saved profile at the passed level.
	void SeedProfile(int passed) {
		// Works through the game's own profile and save code, so the next launch over the same
		// folder loads the result like any returning player's. With 40 passed levels, level 41
		// becomes the current one.
		Json seeded = InChild([&] {
			Launch launch(folder, QuillTest::WithoutTournamentOptions());
			launch.RunUntilHome();
			launch.Settle(1);
			UserInfo::Instance().SetPassedLevel(passed);
			// Rated already, so a category's first level opens without the rating prompt over it.
			UserInfo::Instance().SetRateStar(5);
			QuillTest::SkipDailyChests();
			QuillTest::SkipHomeGuides();
			// Interstitials follow the wall clock, so a slow run (a sanitizer build) would get one over the
			// map; with ads removed every run sees the same screens.
			UserInfo::Instance().SetRemoveAds(true);
			// The save follows the last setter, so the written profile holds all of them.
			Pelkan::SaveManager::Instance().Save();
			return Json{{"passed", UserInfo::Instance().PassedLevel()}};
		});
		// A gtest ASSERT leaves only the function it stands in and needs that function to return
		// void, so the seeded level is checked here and not returned.
		ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	}

	// Press, evenly spaced motions with a frame after each, then release. Fewer steps over the
	// same distance make a faster drag: 1200 units in 4 steps move 300 a frame. The steps have to
	// be at least 1 for the pointer to move before it is released.
	static void Drag(Launch& launch, Engine::Vector2 from, Engine::Vector2 to, int steps) {
		QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, from);
		launch.Frame();
		for (int i = 1; i <= steps; ++i) {
			// The cast keeps the fraction: in whole numbers i / steps would be 0 until the last
			// step, and the drag would be a single jump.
			QuillTest::FeedMouse(SDL_MOUSEMOTION, from + (to - from) * (static_cast<float>(i) / steps));
			launch.Frame();
		}
		QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, to);
		launch.Frame();
	}

	// The pixel at a screen point (y up) of a screenshot, as red, green, blue.
	static std::vector<int> PixelAt(const std::filesystem::path& file, Json point) {
		// A picture that cannot be loaded gives an empty vector, so callers check for three values
		// before they index the result. The point has to lie inside the picture.
		SDL_Surface* loaded = IMG_Load(file.string().c_str());
		if (!loaded)
			return {};
		// Converting first fixes the layout whatever the file held: on a little-endian machine
		// this format lies in memory as red, green, blue, alpha, one byte each.
		SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
		SDL_FreeSurface(loaded);
		const int x = static_cast<int>(point["x"].get<float>());
		// Screen points count from the bottom and picture rows from the top. In a picture 1920
		// high, y 900 is row 1919 - 900 = 1019, and y 0 is the last row.
		const int y = image->h - 1 - static_cast<int>(point["y"].get<float>());
		// Rows are stepped by pitch, their length in bytes, which can be more than width times
		// four.
		const auto* pixel = static_cast<const uint8_t*>(image->pixels) + y * image->pitch + x * 4;
		std::vector<int> rgb{pixel[0], pixel[1], pixel[2]};
		SDL_FreeSurface(image);
		return rgb;
	}

	// Json lets a point found inside a run travel back with the other findings, to be looked up in
	// the screenshot afterwards.
	static Json Point(Engine::Vector2 at) { return Json{{"x", at.x}, {"y", at.y}}; }

	// Two points of the game screen a theme restyles: the backdrop beside the board and a grid tile's rim.
	static Json ThemedPoints() {
		// Needs the game screen with its board laid out. When no cell holds a tile the result has
		// no "tile" entry, which the test asserts on before it reads the pixel.
		Json points;
		points["backdrop"] = Point({30 * Px(), 900 * Px()});
		// Both loops test for the entry, so the search ends at the first cell with a tile instead
		// of overwriting it with later ones.
		for (int row = 0; row < 12 && !points.contains("tile"); ++row)
			for (int col = 0; col < 12 && !points.contains("tile"); ++col)
				if (GridCell* cell = GameView()->gridHandler->CellAt(row, col); cell && cell->letterTile) {
					// Corners 0 and 2 are opposite ones, bottom left and top right. For a tile
					// from x 100 to 200 the sampled point is at x 106, halfway up.
					Engine::Vector3 corners[4];
					Engine::RectTransform::Of(cell->letterTile->gameObject())->GetWorldCorners(corners);
					// Just inside the rim, clear of the letter plate.
					points["tile"] = Point(
					    {corners[0].x + (corners[2].x - corners[0].x) * 0.06f, (corners[0].y + corners[2].y) / 2});
				}
		return points;
	}

	// Lists the level starts in the order they were logged, each as level and source. Its length
	// also serves as a clock: it tells whether a start came before or after some other event.
	static Json StartPlays(const Launch& launch) {
		Json found = Json::array();
		for (const auto& event : launch.Events())
			if (event["category"] == 4)
				found.push_back({event["parameters"]["Level"], event["parameters"]["Source"]});
		return found;
	}

	// Looked up afresh on each call and dereferenced at once, so it may be called only after the
	// "Game" screen is registered.
	static CrushGame* GameView() {
		return static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"))->crushGame;
	}

	// Drags the map's list up until the object is inside its view, as the player scrolls to a row.
	static void ScrollIntoView(Launch& launch, Engine::GameObject* object) {
		// The view's corners are read once, but the object's centre on each pass, since the list
		// moves under it. Only rows below the view are fetched; one already 100 units above the
		// lower edge causes no drag.
		Engine::Vector3 view[4];
		Engine::RectTransform::Of(Map()->scrollRect->gameObject())->GetWorldCorners(view);
		const Engine::Vector2 centre{(view[0].x + view[2].x) / 2, (view[0].y + view[2].y) / 2};
		for (int i = 0; i < 10 && Centre(object).y < view[0].y + 100 * Px(); ++i) {
			// Aims 300 units above the lower edge, at most 600 a drag. A row 700 below the edge
			// needs 1000: the first drag brings it to about 100 below, and the second lifts it the
			// other 400.
			const float lift = std::min(600 * Px(), view[0].y + 300 * Px() - Centre(object).y);
			Drag(launch, centre, centre + Engine::Vector2{0, lift}, 8);
			launch.Settle(0.6);
		}
	}

	static HomePage* Home() { return static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home")); }

	// The popup's id is "LevelMapPage", the same text that level starts from the map give as their
	// source.
	static LevelMapPopup* Map() {
		return static_cast<LevelMapPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("LevelMapPage"));
	}

	// Only rows that currently hold a view can be asked, so null means that the list is not built
	// yet, that no chapter is open, or that the open one is scrolled out of sight.
	static PackListItem* Expanded() {
		if (!Map()->expandableListHandler)
			return nullptr;
		for (auto& row : Map()->expandableListHandler->_ListItems)
			if (row.Content && row.Content->IsExpanded)
				return static_cast<PackListItem*>(row.Content);
		return nullptr;
	}

	// Given as text so that "none" cannot be mistaken for a tab; the test compares it with TabOf
	// turned into text.
	static std::string SelectedTab(const PackListItem* chapter) {
		for (size_t i = 0; i < chapter->categoryButtons.size(); ++i)
			if (chapter->categoryButtons[i]->IsSelected)
				return std::to_string(i);
		return "none";
	}

	// The row of a level of the open chapter; the first row when it is not listed.
	static LevelListItem* Row(const PackListItem* chapter, int number) {
		// Needs at least one listed row, because the fallback takes the front of the list.
		for (LevelListItem* row : chapter->_LevelList)
			if (row->levelData->GameLevelNumber == number)
				return row;
		return chapter->_LevelList.front();
	}

	// The tab of the category holding a level, or the first whose levels all come after it.
	static int TabOf(const PackListItem* chapter, int number, bool after = false) {
		// With categories 33-40, 41-48 and 49-56, level 41 gives tab 1, and with after set it
		// gives tab 2. Without a match the answer is tab 0. A category must hold at least one
		// level, as its first and last are read.
		const auto& categories = chapter->Data->CategoryInfos;
		for (size_t i = 0; i < categories.size(); ++i) {
			const int first = categories[i].LevelDatas.front().GameLevelNumber;
			const int last = categories[i].LevelDatas.back().GameLevelNumber;
			if (after ? first > number : first <= number && number <= last)
				return static_cast<int>(i);
		}
		return 0;
	}

	// The rows the tab of a level lists, with the border on the given one.
	static Json ExpectedRows(const PackListItem* chapter, int number, int bordered) {
		// Built from the level data and not from the views, in the format of Rows, so the two
		// compare directly: "41B" is level 41 with the border, "42" a row without. A bordered
		// level outside the tab leaves all rows plain.
		Json rows = Json::array();
		for (const LevelData& level :
		     chapter->Data->CategoryInfos[static_cast<size_t>(TabOf(chapter, number))].LevelDatas)
			rows.push_back(std::to_string(level.GameLevelNumber) + (level.GameLevelNumber == bordered ? "B" : ""));
		return rows;
	}

	// Reads what the row views show, including whether the border is switched on, and so is the
	// observed side of ExpectedRows.
	static Json Rows(const PackListItem* chapter) {
		Json rows = Json::array();
		for (const LevelListItem* row : chapter->_LevelList)
			rows.push_back(row->levelNumberText->text() + (row->activeLevelBorder->ActiveSelf() ? "B" : ""));
		return rows;
	}
};

// One long run, because later steps rest on earlier ones: the map from Home, locked taps, level 41
// picked and played, 42 by Next, a replay of 12 from the map, then a fling through the list.
// Findings are stored as they occur, since the state they describe is gone by the end.
TEST_F(MapsPlayTest, HomesMapButtonOpensTheMapAtOnceOnTheCurrentChapterAndLockedEntriesIgnoreTaps) {
	SeedProfile(40);
	Json seen = InChild([&] {
		// The quests start at 40 and their in-game button takes the map's place; this play is the map's.
		Launch::Options options;
		// This run sets its own hook in place of WithoutTournamentOptions, so the hook has to
		// switch off the tournament as well as the quests.
		options.beforeCompose = [] {
			QuillTest::WithoutTournament();
			ConfigHelper::Instance().EnableQuests = false;
		};
		Launch launch(folder, options);
		launch.RunUntilHome();
		launch.Settle(2);
		Json result;
		result["mapButton"] = dynamic_cast<MapButon*>(Home()->mapButon) != nullptr;
		// Read before the first tap: the list already exists behind an inactive popup, which is
		// what lets the tap show it without a wait.
		result["builtHidden"] = Map()->_HasInitialPopup && !Map()->gameObject()->ActiveSelf();
		TapCentre(launch, Home()->mapButon->gameObject());
		// At once: the frame of the tap already shows the list, without the loading mask.
		result["openAtOnce"] = Pelkan::PopupManager::Instance()->CheckPopupIsActive("LevelMapPage");
		result["maskShown"] = Map()->loadingMaskContainer->ActiveSelf();
		launch.Settle(0.5);
		PackListItem* chapter = Expanded();
		if (!chapter)
			return Json{{"died", true}, {"error", "no chapter open"}};
		result["chapter"] = chapter->Index;
		result["range"] = chapter->levelRangeText->text();
		result["shot"] = Shoot(launch, folder / "map.png");
		// Left of the chapter names: the open header's and a folded one's face.
		result["openHeader"] = Point(Centre(chapter->button->gameObject()) + Engine::Vector2{-420 * Px(), 0});
		if (PackListItem* first = static_cast<PackListItem*>(Map()->expandableListHandler->_ListItems[0].Content))
			result["foldedHeader"] = Point(Centre(first->button->gameObject()) + Engine::Vector2{-420 * Px(), 0});
		result["rows"] = Rows(chapter);
		result["expectedRows"] = ExpectedRows(chapter, 41, 41);
		result["tab"] = SelectedTab(chapter);
		result["expectedTab"] = std::to_string(TabOf(chapter, 41));

		// Level 42 is one past the current level, and the tab is the first whose levels all come
		// after 41. Neither tap may change the tab, the rows or the screen.
		TapCentre(launch, Row(chapter, 42)->gameObject());
		TapCentre(launch, chapter->categoryButtons[static_cast<size_t>(TabOf(chapter, 41, true))]->gameObject());
		launch.Settle(0.3);
		result["afterLockedTaps"] = {SelectedTab(chapter), Rows(chapter), launch.CurrentScreen()};

		// The current level starts on "Game" from the map.
		TapCentre(launch, Row(chapter, 41)->gameObject());
		launch.Settle(1);
		result["afterPick"] = {launch.CurrentScreen(),
		                       Pelkan::PopupManager::Instance()->CheckPopupIsActive("LevelMapPage"),
		                       StartPlays(launch)};
		// Closes the offers that came up with the level start, before the board is needed for
		// swipes, and keeps their names for the check.
		result["offers"] = QuillTest::CloseLevelStartOffers(launch);

		// From the game screen: chapter 1's header, its third tab, level 12. The running level is told to stop
		// before "Game" shows again with the replay.
		Json order = Json::array();
		// The handler notes the screen and the number of starts at the moment of the event. Two
		// starts, 41 and 42, mean that the start of 12 is not logged yet. It is registered before
		// 41 is played, so an extra stop on the way to 42 would show up in the expected list too.
		Pelkan::EventManager::Instance().RegisterEventHandler(
		    "StopGamePlayPageRenewUI",
		    Engine::Delegate<const Engine::Args&>(std::function<void(const Engine::Args&)>([&](const Engine::Args&) {
			    order.push_back({"stop", launch.CurrentScreen(), StartPlays(launch).size()});
		    })));
		// Level 41 played to its end by swipes: Next opens level 42, and the game screen's map button shows 42 as
		// the current level.
		ActiveLevel& level = *GameController::Instance()->CurrentActiveLevel();
		// The guard bounds the loop, so a level that never completes shows as a wrong "afterNext"
		// and not as a hang.
		for (int guard = 0; guard < 20 && !level.IsCompleted(); ++guard) {
			const auto& words = level.levelSaveData->SelectableWords;
			// An unfinished level can have no selectable word for a while; the pass is then spent
			// waiting, and the list is read again on the next one.
			if (words.empty()) {
				launch.Settle(1.5);
				continue;
			}
			Swipe(launch, *GameView()->gridHandler, CellsOf(words.front()));
			launch.Settle(1.2);
		}
		auto* page =
		    static_cast<LevelCompletePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("LevelCompletePage"));
		// Next has to be both shown and interactable before the tap. After 600 frames the tap is
		// made anyway, and "afterNext" tells whether it worked.
		for (int frame = 0;
		     frame < 600 && !(page->playNextButton->ActiveSelf() && page->playNextButton->Interactable()); ++frame)
			launch.Frame();
		launch.Tap(page->playNextButton->gameObject());
		launch.Settle(1.5);
		// The active level is fetched again, because the reference above was taken for level 41.
		result["afterNext"] = {launch.CurrentScreen(),
		                       GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber()};
		TapCentre(launch, GameView()->mapButton);
		launch.Settle(0.5);
		// Without an open chapter the entry is left out, and the test asserts that it is there
		// before comparing.
		if (PackListItem* current = Expanded()) {
			result["rowsAfter41"] = Rows(current);
			result["expectedAfter41"] = ExpectedRows(current, 42, 42);
		}
		// A row has a view only while in sight, and the header needs one to be tapped. The map
		// opens on the second chapter, so the first is expected to be visible.
		PackListItem* first = static_cast<PackListItem*>(Map()->expandableListHandler->_ListItems[0].Content);
		if (!first)
			return Json{{"died", true}, {"error", "chapter 1 not in sight"}};
		TapCentre(launch, first->button->gameObject());
		launch.Settle(0.5);
		TapCentre(launch, first->categoryButtons[static_cast<size_t>(TabOf(first, 12))]->gameObject());
		launch.Settle(0.3);
		// Searched by the shown number and not with Row, whose fallback to the first row would
		// quietly start another level.
		LevelListItem* twelve = nullptr;
		for (LevelListItem* row : first->_LevelList)
			if (row->levelNumberText->text() == "12")
				twelve = row;
		if (!twelve)
			return Json{{"died", true}, {"error", "level 12 not listed"}, {"rows", Rows(first)}};
		ScrollIntoView(launch, twelve->gameObject());
		TapCentre(launch, twelve->gameObject());
		launch.Settle(1);
		order.push_back({"starts", StartPlays(launch)});
		result["replay"] = order;
		result["replayScreen"] = launch.CurrentScreen();
		// The game screen's own map button, in the cup's place while no tournament counts the level.
		result["gameMapButton"] = GameView()->mapButton->ActiveInHierarchy();
		TapCentre(launch, GameView()->mapButton);
		launch.Settle(0.5);
		result["mapFromGame"] = Map()->IsActive;
		TapCentre(launch, Map()->closeButton);
		launch.Settle(0.5);
		TapCentre(launch, GameView()->backBtn->gameObject());
		launch.Settle(1);
		result["backHome"] = launch.CurrentScreen();

		// A fling down the whole list and back: only rows in sight hold views.
		TapCentre(launch, Home()->mapButon->gameObject());
		launch.Settle(0.5);
		// Kept for a pointer comparison after the fling, so the open chapter has to come back open
		// and in the same view object.
		PackListItem* open = Expanded();
		Engine::GameObject* view = Map()->scrollRect->gameObject();
		const Engine::Vector2 centre = Centre(view);
		// An upward drag of 1200 units carries the list towards its end. The loop stops once the
		// last row has a view, or after 40 drags, and "lastShown" tells the two apart.
		for (int i = 0; i < 40 && !Map()->expandableListHandler->_ListItems.back().Content; ++i) {
			Drag(launch, centre + Engine::Vector2{0, -600 * Px()}, centre + Engine::Vector2{0, 600 * Px()}, 4);
			launch.Settle(0.2);
		}
		result["lastShown"] = Map()->expandableListHandler->_ListItems.back().Content != nullptr;
		// Taken at the far end, after rows have come and gone, where views that were not reused
		// would have piled up.
		result["viewsAtEnd"] = Map()->expandableListHandler->_ItemPool->poolObjects.size();
		for (int i = 0; i < 40 && !Map()->expandableListHandler->_ListItems.front().Content; ++i) {
			Drag(launch, centre + Engine::Vector2{0, 600 * Px()}, centre + Engine::Vector2{0, -600 * Px()}, 4);
			launch.Settle(0.2);
		}
		result["firstShown"] = Map()->expandableListHandler->_ListItems.front().Content != nullptr;
		result["stillOpen"] = open && Expanded() == open;
		// Errors of the map and its list; the popups of later features are not in the scene yet.
		result["errors"] = Json::array();
		for (const std::string& line : launch.Lines())
			for (const char* tag : {"[ERROR][LevelMapPage]", "[ERROR][PackListItem]", "[ERROR][ExpandableListHandler]"})
				if (line.find(tag) != std::string::npos)
					result["errors"].push_back(line);
		return result;
	});
	// InChild reports a failed run under "died", and the early returns above use the same key, so
	// this one check covers both and prints the reason.
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["mapButton"].get<bool>());
	EXPECT_TRUE(seen["builtHidden"].get<bool>());
	EXPECT_TRUE(seen["openAtOnce"].get<bool>());
	EXPECT_FALSE(seen["maskShown"].get<bool>());
	EXPECT_EQ(seen["chapter"], 1);
	EXPECT_EQ(seen["range"], "33 - 64");
	EXPECT_EQ(seen["offers"], Json::array({"GiftPackagePopup"}));
	ASSERT_TRUE(seen["shot"].get<bool>());
	const std::vector<int> open = PixelAt(folder / "map.png", seen["openHeader"]);
	const std::vector<int> folded = PixelAt(folder / "map.png", seen["foldedHeader"]);
	ASSERT_EQ(open.size(), 3u);
	ASSERT_EQ(folded.size(), 3u);
	// Red is compared with blue instead of matching an exact colour, which leaves room for
	// shading: red 230 with blue 60 passes as gold.
	EXPECT_GT(open[0], open[2] + 60) << "the open chapter's header is gold";
	EXPECT_GT(folded[2], folded[0] + 30) << "a folded chapter's header is blue";
	EXPECT_EQ(seen["rows"], seen["expectedRows"]);
	EXPECT_EQ(seen["tab"], seen["expectedTab"]);
	EXPECT_EQ(seen["afterLockedTaps"], Json::array({seen["expectedTab"], seen["expectedRows"], "Home"}));
	EXPECT_EQ(seen["afterPick"], Json::parse(R"(["Game", false, [["41", "LevelMapPage"]]])"));
	EXPECT_EQ(seen["afterNext"], Json::parse(R"(["Game", 42])"));
	ASSERT_TRUE(seen.contains("rowsAfter41")) << seen.dump();
	EXPECT_EQ(seen["rowsAfter41"], seen["expectedAfter41"]);
	EXPECT_EQ(seen["replay"],
	          Json::parse(R"([["stop", "Game", 2], ["starts", [["41", "LevelMapPage"], ["42", "LevelCompletePage"],
	                                                    ["12", "LevelMapPage"]]]])"));
	EXPECT_EQ(seen["replayScreen"], "Game");
	EXPECT_TRUE(seen["gameMapButton"].get<bool>());
	EXPECT_TRUE(seen["mapFromGame"].get<bool>());
	EXPECT_EQ(seen["backHome"], "Home");
	EXPECT_TRUE(seen["lastShown"].get<bool>());
	EXPECT_LT(seen["viewsAtEnd"].get<int>(), 16);
	EXPECT_TRUE(seen["firstShown"].get<bool>());
	EXPECT_TRUE(seen["stillOpen"].get<bool>()) << "the open chapter stays open";
	EXPECT_EQ(seen["errors"], Json::array());
}

// Runs on an unseeded folder, so a new player's first chapter, index 0, is the one that should be
// open at the end.
TEST_F(MapsPlayTest, TheMapOpenedBeforeTheLevelsAreInShowsTheLoadingMaskUntilItsListIsBuilt) {
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		Json result;
		// The popups register in the first frames; the level files are read later in start-up.
		auto registered = [] {
			// The order of the conditions matters: Map() is dereferenced only once the manager
			// exists and knows the popup.
			return Pelkan::PopupManager::Instance() && Pelkan::PopupManager::Instance()->GetPopupById("LevelMapPage") &&
			       Map()->IsInitialized;
		};
		for (int i = 0; i < 600 && !registered(); ++i)
			launch.Frame();
		if (!registered())
			return Json{{"died", true}, {"error", "the map never registered"}};
		// Proves the premise: had the levels been loaded already, the mask checks below would say
		// nothing about waiting.
		result["loadedBefore"] = CrushGameNormalHandler::Instance().LoadLevelsCompleted();
		Pelkan::PopupManager::Instance()->Show("LevelMapPage");
		launch.Frame();
		launch.Frame();
		auto* layer = Pelkan::LoadingMaskLayer::Instance();
		result["maskWhileLoading"] = Map()->loadingMaskContainer->ActiveSelf();
		// A missing layer reads as no spinner. That would satisfy the later "spinnerAfter" check
		// by itself, so it counts only together with the spinner seen here through the same
		// pointer.
		result["spinnerWhileLoading"] = layer && layer->loadRect->gameObject()->ActiveSelf();
		launch.RunUntilHome();
		launch.Settle(2);
		result["maskAfter"] = Map()->loadingMaskContainer->ActiveSelf();
		result["spinnerAfter"] = layer && layer->loadRect->gameObject()->ActiveSelf();
		result["contentAlpha"] = Map()->contentContainer->GetComponent<Engine::CanvasGroup>()->alpha;
		// -1 stands for no open chapter, which keeps that case apart from index 0.
		result["chapter"] = Expanded() ? Expanded()->Index : -1;
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_FALSE(seen["loadedBefore"].get<bool>());
	EXPECT_TRUE(seen["maskWhileLoading"].get<bool>());
	EXPECT_TRUE(seen["spinnerWhileLoading"].get<bool>());
	EXPECT_FALSE(seen["maskAfter"].get<bool>());
	EXPECT_FALSE(seen["spinnerAfter"].get<bool>());
	EXPECT_EQ(seen["contentAlpha"], 1.0);
	EXPECT_EQ(seen["chapter"], 0);
}

// At 26 passed levels three themes are open and Lilac, which asks for level 35, is still locked,
// so one list shows both kinds of row. The game is shot under Meadow first and under Ember after
// the switch, to compare the rendered colours and not just the stored id.
TEST_F(MapsPlayTest, TheChooserShowsEveryThemeAndATapSwitchesToAnUnlockedOneThatStaysAfterARelaunch) {
	SeedProfile(26);
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(2);
		Json result;
		TapCentre(launch, Home()->playButton->gameObject());
		launch.Settle(1);
		result["offers"] = QuillTest::CloseLevelStartOffers(launch);
		launch.Settle(3);
		result["meadowGame"] = Shoot(launch, folder / "game-meadow.png");
		// No frame runs between the screenshot and this call, so the tile's position belongs to
		// that very picture.
		result["meadowPoints"] = ThemedPoints();
		TapCentre(launch, GameView()->backBtn->gameObject());
		launch.Settle(1);
		TapCentre(launch, Home()->changeThemeButton->gameObject());
		launch.Settle(0.5);
		auto* chooser = static_cast<ThemePopup*>(Pelkan::PopupManager::Instance()->GetPopupById("ThemePopup"));
		result["open"] = chooser->IsActive;
		Json rows = Json::array();
		ThemeListItem* ember = nullptr;
		for (Engine::GameObject* child : chooser->themeListContainer->gameObject()->Children()) {
			// The container may hold children that are not theme rows or are switched off; only
			// what the player sees is listed.
			auto* row = child->GetComponent<ThemeListItem>();
			if (!row || !child->ActiveSelf())
				continue;
			// The tip and the percentage are read only while their parts are shown and are empty
			// otherwise, so text left in a hidden part cannot affect the comparison.
			const bool progress = row->progressBar->gameObject()->ActiveSelf();
			rows.push_back(Json::array({row->themeNameText->text(), row->selectedBorder->ActiveSelf(),
			                            row->lockedContainer->ActiveSelf(),
			                            row->lockedContainer->ActiveSelf() ? row->lockTipMsg->text() : std::string(),
			                            progress ? row->progressBar->progressText->text() : std::string()}));
			// Picked by the data's name and not by the label. The loop still runs to the end, so a
			// failure can print the full list of rows.
			if (row->Data && row->Data->Name == "Ember")
				ember = row;
		}
		result["rows"] = rows;
		result["shot"] = Shoot(launch, folder / "chooser.png");
		if (!ember)
			return Json{{"died", true}, {"rows", rows}};
		TapCentre(launch, ember->gameObject());
		launch.Settle(0.5);
		result["closed"] = !chooser->IsActive;
		result["active"] = ThemeManager::Instance()->ActiveThemeId;
		Json changes = Json::array();
		// Collects every theme change of the run, so a tap that logged twice would fail as well as
		// one that logged nothing.
		for (const auto& event : launch.Events())
			if (event["sub"] == "ChangeTheme")
				changes.push_back({event["category"], event["third"], event["remark"]});
		result["events"] = changes;
		launch.Settle(1); // past the skins' cross-fade
		result["emberHome"] = Shoot(launch, folder / "home-ember.png");
		// The offer came with the run's first level start, so no popup is closed this time.
		TapCentre(launch, Home()->playButton->gameObject());
		launch.Settle(1);
		launch.Settle(3);
		result["emberGame"] = Shoot(launch, folder / "game-ember.png");
		result["emberPoints"] = ThemedPoints();
		launch.Pause();
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["open"].get<bool>());
	EXPECT_TRUE(seen["shot"].get<bool>());
	EXPECT_TRUE(seen["meadowGame"].get<bool>());
	// Past the gift level, the first level start of the run offers the starter pack.
	EXPECT_EQ(seen["offers"], Json::array({"GiftPackagePopup"}));
	EXPECT_TRUE(seen["emberGame"].get<bool>());
	EXPECT_EQ(seen["rows"], Json::parse(R"([["Meadow", true, false, "", ""], ["Harbour", false, false, "", ""],
		["Ember", false, false, "", ""], ["Lilac", false, true, "Complete Level 35", "55%"]])"));
	EXPECT_TRUE(seen["closed"].get<bool>());
	EXPECT_EQ(seen["active"], "Ember");
	EXPECT_EQ(seen["events"], Json::parse(R"([[18, "Ember", "使用主题[Ember]"]])"));
	// The rendered game screen takes each theme's colours: Meadow's pale green backdrop and cream tiles, Ember's
	// dark red-brown backdrop and brown tiles (the sheet's fills, within the gradient's and blending's drift).
	ASSERT_TRUE(seen["meadowPoints"].contains("tile")) << seen.dump();
	ASSERT_TRUE(seen["emberPoints"].contains("tile")) << seen.dump();
	// Compares channel by channel and answers false for an unread pixel. With slack 40, a red of
	// 0xC5 (197) accepts 157 to 237 and Ember's 0x34 (52) accepts 12 to 92, so no pixel can pass
	// as both backdrops.
	auto near = [](const std::vector<int>& got, std::vector<int> want, int slack) {
		if (got.size() != 3)
			return false;
		for (size_t i = 0; i < 3; ++i)
			if (std::abs(got[i] - want[i]) > slack)
				return false;
		return true;
	};
	const std::vector<int> meadowBackdrop = PixelAt(folder / "game-meadow.png", seen["meadowPoints"]["backdrop"]);
	const std::vector<int> meadowTile = PixelAt(folder / "game-meadow.png", seen["meadowPoints"]["tile"]);
	const std::vector<int> emberBackdrop = PixelAt(folder / "game-ember.png", seen["emberPoints"]["backdrop"]);
	const std::vector<int> emberTile = PixelAt(folder / "game-ember.png", seen["emberPoints"]["tile"]);
	EXPECT_TRUE(near(meadowBackdrop, {0xC5, 0xE4, 0xAF}, 40)) << Json(meadowBackdrop).dump();
	EXPECT_TRUE(near(meadowTile, {0xFF, 0xF6, 0xDE}, 24)) << Json(meadowTile).dump();
	EXPECT_TRUE(near(emberBackdrop, {0x34, 0x1A, 0x16}, 40)) << Json(emberBackdrop).dump();
	EXPECT_TRUE(near(emberTile, {0x6B, 0x3F, 0x33}, 24)) << Json(emberTile).dump();
	ASSERT_TRUE(seen["emberHome"].get<bool>());
	// The point found on the game screen serves for Home too, because the backdrop point depends
	// on Px() alone and not on anything laid out there.
	const std::vector<int> homeBackdrop = PixelAt(folder / "home-ember.png", seen["emberPoints"]["backdrop"]);
	EXPECT_TRUE(near(homeBackdrop, {0x34, 0x1A, 0x16}, 40)) << Json(homeBackdrop).dump();

	// Nothing but the folder links this run to the last one, so the theme can only come from what
	// was saved there.
	Json relaunched = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		launch.RunUntilHome();
		launch.Settle(1);
		return Json{{"active", ThemeManager::Instance()->ActiveThemeId}};
	});
	ASSERT_FALSE(relaunched.contains("died")) << relaunched.dump();
	EXPECT_EQ(relaunched["active"], "Ember");
}

} // namespace
} // namespace Gridwell
