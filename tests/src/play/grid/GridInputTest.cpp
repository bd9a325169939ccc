/*
 * Feeds pointer events to a letter grid and checks the words, cells, previews and sounds that come
 * out. A test shows a board, plays one or more gestures frame by frame, then reads the lists that
 * the fixture fills. Those lists keep growing from gesture to gesture, so a test either empties
 * them or expects a higher count. Most gestures go through the fixture's simulated mouse; one test
 * calls the grid's pointer handlers itself.
 */
#include "GridFixture.h"

namespace Gridwell::Testing {
namespace {

using Cells = std::vector<CellPos>;

class GridInputTest : public GridFixture {};

// Rows top first; row 0 is the bottom row "ABCDE".
const BoardData FIVE_BY_FIVE = Board({
    "UVWXY",
    "PQRST",
    "KLMNO",
    "FGHIJ",
    "ABCDE",
});

TEST_F(GridInputTest, TheEndSnapsToTheStartsRowOrColumn) {
	Show(FIVE_BY_FIVE);
	struct Case {
		const char* what;
		Engine::Vector2 to;
		std::string word;
		Cells cells;
	};
	// The nearest cell to this point is the corner (0, 4). From the start (2, 1) that is dr 2 and
	// dc 3, so the row wins and the end snaps to (2, 4).
	Engine::Vector2 belowTheGrid = ScreenOf(0, 4) + Engine::Vector2{400, -300};
	const Case cases[] = {
	    {"dr 2 > dc 1: vertical", ScreenOf(4, 2), "LQV", {{2, 1}, {3, 1}, {4, 1}}},
	    {"dr = dc = 1: horizontal", ScreenOf(3, 2), "LM", {{2, 1}, {2, 2}}},
	    {"outside the grid: nearest cell, snapped", belowTheGrid, "LMNO", {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
	    {"back over the start", ScreenOf(2, 1), "L", {{2, 1}}},
	};
	for (const Case& c : cases) {
		// Without emptying both lists, index 0 would still hold the first case's word in every
		// later case.
		words.clear();
		wordCells.clear();
		Drag(ScreenOf(2, 1), c.to);
		ASSERT_EQ(words.size(), 1u) << c.what;
		EXPECT_EQ(words[0], c.word) << c.what;
		EXPECT_EQ(wordCells[0], c.cells) << c.what;
		EXPECT_EQ(grid->selectState, SelectState::None) << c.what;
	}
}

TEST_F(GridInputTest, APressOnABlankStartsTheRunWhereTheDragReachesALetter) {
	Show(Board({
	    "..X..",
	    "ABCDE",
	}));
	Press(ScreenOf(1, 0));
	Frame();
	EXPECT_EQ(grid->selectState, SelectState::None);
	// The path crosses the blank (1, 1), reaches X at (1, 2) and then goes down to C at (0, 2). A
	// run measured from the pressed cell would have been horizontal.
	for (Engine::Vector2 at : {ScreenOf(1, 1), ScreenOf(1, 2), ScreenOf(0, 2)}) {
		MoveTo(at);
		Frame();
	}
	Release(ScreenOf(0, 2));
	Frame();
	ASSERT_EQ(words.size(), 1u);
	EXPECT_EQ(words[0], "XC") << "the run starts at X, the first letter the drag reached";
}

TEST_F(GridInputTest, ABlankEndsTheRunAndTheLiftPointNeedNotBeOnTheGrid) {
	Show(Board({
	    "AB.CD",
	    "EFGHI",
	}));
	// The lift point lies 600 to the right of the last column. The end snaps back into row 1, but
	// the blank in column 2 cuts the run, so C and D stay out.
	Drag(ScreenOf(1, 0), ScreenOf(1, 4) + Engine::Vector2{600, 0});
	ASSERT_EQ(words.size(), 1u);
	EXPECT_EQ(words[0], "AB");
	EXPECT_EQ(wordCells[0], (Cells{{1, 0}, {1, 1}}));
}

TEST_F(GridInputTest, NonInteractableTilesArePassedOverAndAnEmptyRunStillEnds) {
	Show(FIVE_BY_FIVE);
	grid->grid[0][1].SetIsInteractable(false);
	Drag(ScreenOf(0, 0), ScreenOf(0, 3));
	ASSERT_EQ(words.size(), 1u);
	EXPECT_EQ(words[0], "ACD");

	grid->SetAllTileInteractable(false);
	// The first drag raised previews of its own, which would hide whether the empty run adds one.
	previews.clear();
	Drag(ScreenOf(0, 0), ScreenOf(0, 3));
	ASSERT_EQ(words.size(), 2u);
	EXPECT_EQ(words[1], "");
	EXPECT_TRUE(wordCells[1].empty());
	EXPECT_TRUE(previews.empty()) << "an empty run raises no preview";
}

TEST_F(GridInputTest, SelectionSoundsCountTheRunUpToTen) {
	Show(Board({"ABCDEFGHIJKL"}));
	Press(ScreenOf(0, 0));
	Frame();
	// One cell per frame gives each letter its own sound. Runs of 10, 11 and 12 letters all play
	// number 10, and stepping back from 12 to 11 plays the capped deselect sound, which makes up
	// the last four entries.
	for (int col = 1; col < 12; ++col) {
		MoveTo(ScreenOf(0, col));
		Frame();
	}
	MoveTo(ScreenOf(0, 10));
	Frame();
	Release(ScreenOf(0, 10));
	Frame();
	std::vector<std::string> tail(sounds.end() - 4, sounds.end());
	EXPECT_EQ(sounds.front(), "letter_select_01");
	EXPECT_EQ(tail, (std::vector<std::string>{"letter_select_10", "letter_select_10", "letter_select_10",
	                                          "letter_deselect_10"}));
	EXPECT_EQ(words.back(), "ABCDEFGHIJK");
}

TEST_F(GridInputTest, AfterAPressOfPointerMinusOneOnlyThatPointerIsTaken) {
	Show(FIVE_BY_FIVE);
	// No finger of this machine reports -1, so its events are handed to the grid directly.
	Engine::PointerEventData pointer;
	pointer.pointerId = -1;
	pointer.position = ScreenOf(0, 0);
	grid->OnPointerDown(pointer);
	pointer.position = ScreenOf(0, 2);
	grid->OnDrag(pointer);
	grid->OnPointerUp(pointer);
	ASSERT_EQ(words, (std::vector<std::string>{"ABC"}));
	// The id stays after the release, and that is why the mouse drag below adds no second word.
	EXPECT_EQ(grid->activePointerId, -1);

	Drag(ScreenOf(1, 0), ScreenOf(1, 2));
	EXPECT_EQ(words.size(), 1u) << "the mouse (pointer 0) is locked out";
}

TEST_F(GridInputTest, InputWhileTilesMoveIsRefusedAndADroppedReleaseEndsTheGesture) {
	auto state = Show(FIVE_BY_FIVE);
	Press(ScreenOf(3, 0));
	Frame();
	MoveTo(ScreenOf(3, 2));
	Frame();
	ASSERT_EQ(grid->selectedWord, "PQR");
	// Removing E from the bottom right corner sets the tiles above it moving while the drag over
	// P, Q and R in columns 0 to 2 is still held.
	grid->NotifyWordFound({{0, 4}});
	ASSERT_GT(grid->numTilesMoving, 0);
	Release(ScreenOf(3, 2));
	Frame();
	EXPECT_TRUE(words.empty());
	EXPECT_EQ(grid->selectState, SelectState::None);
	Drag(ScreenOf(1, 0), ScreenOf(1, 1));
	EXPECT_TRUE(words.empty()) << "still moving: the press is refused";

	Settle();
	Drag(ScreenOf(1, 0), ScreenOf(1, 1));
	ASSERT_EQ(words.size(), 1u);
	EXPECT_EQ(words[0], "FG") << "a fresh run from the new press, not the old start";
}

} // namespace
} // namespace Gridwell::Testing
