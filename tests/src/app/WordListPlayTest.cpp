/*
 * Plays one level of the launched game and checks its word slots, swipe preview and tool button
 * badges, then leaves and re-enters the level to check what is restored. Two child runs share one
 * folder: the first prepares the profile, the second plays on it. The second run gathers what it
 * sees into one Json value, and the expectations read that value after the run has ended. The
 * order inside the play matters, because later steps change the level's saved state and open a
 * popup that earlier readings must not see.
 */
#include "Launch.h"
#include "PlayKit.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/app/App.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/grid/GridHandler.h"
#include "play/grid/WordLetterTile.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "play/view/ToolButtonUI.h"
#include "play/words/SelectedWordHandler.h"
#include "play/words/WordContainer.h"
#include "play/words/WordListHandler.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::Centre;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::ScreenRect;

class WordListPlayTest : public QuillTest::LaunchTest {
protected:
	WordListPlayTest() : LaunchTest("quill-wordlist-") {}
};

// QUILL_SHOT_DIR keeps a test's screenshot for a look.
void KeepShot(const std::filesystem::path& shot) {
	// With the variable unset nothing is copied. The copy throws if the shot is missing, so
	// callers first assert that it was written.
	if (const char* dir = std::getenv("QUILL_SHOT_DIR"))
		std::filesystem::copy_file(shot, std::filesystem::path(dir) / shot.filename(),
		                           std::filesystem::copy_options::overwrite_existing);
}

// Whether the whole of inner lies inside outer, on screen.
bool Inside(Engine::GameObject* inner, Engine::GameObject* outer) {
	// Corner 0 is taken as the lower left and corner 2 as the upper right, which holds for
	// rectangles that are not rotated. The half unit of slack on each side absorbs rounding.
	Engine::Vector3 a[4], b[4];
	Engine::RectTransform::Of(inner)->GetWorldCorners(a);
	Engine::RectTransform::Of(outer)->GetWorldCorners(b);
	return a[0].x >= b[0].x - 0.5f && a[0].y >= b[0].y - 0.5f && a[2].x <= b[2].x + 0.5f && a[2].y <= b[2].y + 0.5f;
}

// What a tool button shows: its free count, its price, or nothing.
Json Badge(ToolButtonUI* tool) {
	// Each key is present only while its container is active, so comparing with an exact object
	// such as {"free": "2"} also proves that no price shows beside it.
	Json badge = Json::object();
	if (tool->numberContainer->ActiveSelf())
		badge["free"] = tool->numberText->text();
	if (tool->coinContainer->ActiveSelf())
		badge["price"] = tool->coinText->text();
	return badge;
}

// Warnings and errors of the word list, its slots, the preview, the tool buttons and the view.
Json ProblemLines(const Launch& launch) {
	// A line that carries two of the tags is listed twice, which does no harm because the test
	// only expects an empty list.
	Json lines = Json::array();
	for (const std::string& line : launch.Problems())
		for (const char* tag :
		     {"[WordListHandler]", "[WordContainer]", "[SelectedWordHandler]", "[ToolButtonUI]", "[CrushGame]"})
			if (line.find(tag) != std::string::npos)
				lines.push_back(line);
	return lines;
}

TEST_F(WordListPlayTest, ALevelShowsItsWordSlotsAboveTheBoardTheSwipePreviewAndLiveToolCounts) {
	const auto shot = folder / "wordlist-level2.png";
	const auto restoredShot = folder / "wordlist-level2-restored.png";
	InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		UserInfo::Instance().SetPassedLevel(1);
		QuillTest::SkipDailyChests();
		// One tool gets free uses and two get none, so both kinds of badge are covered: shuffle
		// should show "2", the other two their prices.
		GameController::Instance()->SetFreeShuffleTimes(2);
		GameController::Instance()->SetFreeLettersHintTimes(0);
		GameController::Instance()->SetFreeSearchTimes(0);
		launch.Pause();
		return Json{};
	});
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1.0);
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		launch.Tap(home->playButton->gameObject());
		launch.Settle(4.0);
		auto* page = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
		CrushGame* view = page->crushGame;
		WordListHandler* list = view->wordListHandler;
		GridHandler* grid = view->gridHandler;
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		// The early result holds only "ready" and the screen, so the test must assert "ready"
		// before it reads another key.
		if (!list || !grid || !level || grid->Rows() == 0)
			return Json{{"ready", false}, {"screen", launch.CurrentScreen()}};

		Json slots = Json::object();
		bool allInside = true, allAboveBoard = true;
		const Engine::RectF board = ScreenRect(view->boardPanel);
		// Screen y grows upwards here: the top edge is y plus height, and "below the board" later
		// means less than board.y.
		const float boardTop = board.y + board.height;
		for (const auto& [word, slot] : list->wordListDic) {
			slots[word] = {{"shown", slot->gameObject()->ActiveInHierarchy()},
			               {"tiles", list->GetLetterTiles(word).size()},
			               {"found", slot->IsFound}};
			allInside = allInside && Inside(slot->gameObject(), list->gameObject());
			allAboveBoard = allAboveBoard && Centre(slot->gameObject()).y > boardTop;
		}
		Json words = Json::array();
		for (const std::string& word : level->levelData->Words)
			words.push_back(word);

		// Mid-swipe along the bottom row: the preview shows the letters so far.
		auto at = [&](int col) { return grid->GridRect()->LocalToScreenPoint(grid->GetCellPosition(0, col)); };
		QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, at(0));
		launch.Frame();
		// Column 2 at most, so a board of three or more columns gives the three selected letters
		// expected below.
		const int last = std::min(2, grid->Cols() - 1);
		for (int step = 1; step <= 8; ++step) {
			// Eight small moves with a frame each, so the drag passes over the middle tile instead
			// of jumping it: for last = 2, step 4 is halfway, at column 1, and step 8 ends on
			// column 2.
			QuillTest::FeedMouse(SDL_MOUSEMOTION, at(0) + (at(last) - at(0)) * (step / 8.0f));
			launch.Frame();
		}
		SelectedWordHandler* preview = view->selectedWordHandler;
		// Read while the button is still down, since this is the state of a swipe in progress.
		Json swipe{
		    {"selected", grid->selectedWord},
		    {"preview", preview->SelectedText()->text()},
		    {"alpha", preview->container->alpha},
		    {"belowBoard", Centre(preview->container->gameObject()).y < board.y}};
		// The request is served by the frame that follows, so the result is read only after it.
		launch.App().RequestScreenshot(shot.string());
		launch.Frame();
		swipe["shot"] = launch.App().LastScreenshotWritten();
		// Back to the first tile before letting go: the board is random, and three of its letters can spell
		// a bonus word, whose first-find tip would mask the view for the rest of the play.
		QuillTest::FeedMouse(SDL_MOUSEMOTION, at(0));
		// The move back gets a frame of its own, so the selection has shrunk before the release
		// arrives.
		launch.Frame();
		QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, at(0));
		launch.Frame();

		// A free search from elsewhere renews its button at once.
		const Json searchBefore = Badge(view->searchTool);
		GameController::Instance()->SetFreeSearchTimes(3);
		launch.Frame();
		// An unfound slot takes the tap as a plain button: no dictionary request.
		launch.Tap(list->wordListDic.at(level->levelData->Words.front())->gameObject());
		// Read before the found word's plate is tapped further down, because that tap does open
		// the dictionary.
		const bool dictionaryAsked = launch.Logged("DictionaryPopup");

		// Back to Home and in again: the list is laid out anew from the level's state, a found word as its
		// plate and the hinted letters shown.
		const std::string foundWord = level->levelData->Words.front();
		// The found and the hinted word must differ, so the level needs at least two words.
		const std::string hintedWord = level->levelData->Words.back();
		// Written straight into the level's save data, without a swipe. The "sameLevel" check
		// confirms that re-entry uses this same level object, and so these edits.
		level->levelSaveData->foundLevelWords.insert(foundWord);
		// The value is the index of the last revealed letter, not a count: 1 reveals letters 0 and
		// 1.
		level->levelSaveData->letterHints[hintedWord] = 1;
		launch.Tap(view->backBtn->gameObject());
		launch.Settle(0.5);
		launch.Tap(home->playButton->gameObject());
		auto plate = [&] {
			// Looked up afresh after re-entry, as the slots are laid out anew. A missing word
			// gives null and so a false result, where at() alone would throw.
			WordContainer* slot = list->wordListDic.count(foundWord) ? list->wordListDic.at(foundWord).Get() : nullptr;
			return slot && slot->IsFound && slot->foundWordContainer->ActiveInHierarchy() &&
			       slot->FoundWordContainerCG()->alpha == 1 && slot->LettersContainerCG()->alpha == 0;
		};
		launch.Settle(3.0);
		Json again{{"sameLevel", view->CurrentLevel() == level}, {"plate", plate()}, {"hinted", Json::array()}};
		for (WordLetterTile* tile : list->GetLetterTiles(hintedWord))
			again["hinted"].push_back(tile->shownAsHint && tile->letterTileObj->ActiveInHierarchy());
		launch.App().RequestScreenshot(restoredShot.string());
		launch.Frame();
		again["shot"] = launch.App().LastScreenshotWritten();
		// The found word's plate opens the dictionary on it.
		if (list->wordListDic.count(foundWord))
			launch.Tap(list->wordListDic.at(foundWord)->gameObject());
		launch.Settle(0.5);
		again["dictionary"] = Pelkan::PopupManager::Instance()->CheckPopupIsActive("DictionaryPopup");
		again["tapLogged"] = launch.Logged("单词" + foundWord);

		return Json{{"ready", true},
		            {"again", again},
		            {"searchBefore", searchBefore},
		            {"dictionaryAsked", dictionaryAsked},
		            {"words", words},
		            {"slots", slots},
		            {"inside", allInside},
		            {"aboveBoard", allAboveBoard},
		            {"swipe", swipe},
		            {"shuffle", Badge(view->shuffleTool)},
		            {"lettersHint", Badge(view->lettersHintTool)},
		            {"search", Badge(view->searchTool)},
		            {"problems", ProblemLines(launch)}};
	});
	ASSERT_TRUE(seen["ready"]) << seen.dump();
	// Slots are keyed by word, so a word listed twice in the level would also make these sizes
	// differ.
	ASSERT_EQ(seen["slots"].size(), seen["words"].size()) << seen.dump();
	for (const auto& word : seen["words"]) {
		const Json& slot = seen["slots"][word.get<std::string>()];
		EXPECT_TRUE(slot["shown"]) << word;
		// One tile per letter; size() counts bytes, so this relies on words of single-byte
		// letters.
		EXPECT_EQ(slot["tiles"], word.get<std::string>().size()) << word;
		EXPECT_FALSE(slot["found"]) << word;
	}
	EXPECT_TRUE(seen["inside"]) << "every slot stays inside the list's own rectangle";
	EXPECT_TRUE(seen["aboveBoard"]);
	const Json& swipe = seen["swipe"];
	EXPECT_EQ(swipe["selected"].get<std::string>().size(), 3u);
	EXPECT_EQ(swipe["preview"], swipe["selected"]);
	EXPECT_EQ(swipe["alpha"], 1.0);
	EXPECT_TRUE(swipe["belowBoard"]);
	EXPECT_EQ(seen["shuffle"], (Json{{"free", "2"}}));
	EXPECT_EQ(seen["lettersHint"], (Json{{"price", "75"}}));
	EXPECT_EQ(seen["searchBefore"], (Json{{"price", "100"}}));
	EXPECT_EQ(seen["search"], (Json{{"free", "3"}}));
	EXPECT_FALSE(seen["dictionaryAsked"]);
	EXPECT_EQ(seen["problems"], Json::array());
	ASSERT_TRUE(swipe["shot"]);
	KeepShot(shot);

	const Json& again = seen["again"];
	EXPECT_TRUE(again["sameLevel"]);
	EXPECT_TRUE(again["plate"]) << "the found word shows as its plate";
	// The words were copied in level order, so the last one here is the hinted word of the play.
	const size_t hintedLength = seen["words"].back().get<std::string>().size();
	Json hinted = Json::array();
	// A four-letter word expects true, true, false, false, which also proves that no letter beyond
	// the hint is revealed.
	for (size_t i = 0; i < hintedLength; ++i)
		hinted.push_back(i <= 1);
	EXPECT_EQ(again["hinted"], hinted) << "letters 0 and 1 come back revealed";
	EXPECT_TRUE(again["dictionary"]);
	EXPECT_TRUE(again["tapLogged"]);
	ASSERT_TRUE(again["shot"]);
	KeepShot(restoredShot);
}

} // namespace
} // namespace Gridwell
