/*
 * Drives the letter grid through crushes, shuffles, rebuilds and entry drops, frame by frame, and
 * checks where the tiles end up. A test typically lays out a board with Show, notifies the grid of
 * a found word or a renewed board, lets the tiles settle and compares the cells with expected rows
 * or the saved board. The grid and the test share one LevelSaveData, so board changes are visible
 * on both sides. Cell positions are written as row and column, with row 0 at the bottom, while
 * boards are written top row first.
 */
#include "GridFixture.h"
#include "core/anim/UIAnimation.h"
#include "core/framework/EventLog.h"

namespace Gridwell::Testing {
namespace {

using Rows = std::vector<std::string>;
using Cells = std::vector<CellPos>;

class GridAnimationTest : public GridFixture {
protected:
	void SetUp() override {
		GridFixture::SetUp();
		eventToken = Pelkan::EventLog::Instance().OnEvent.Add(Engine::Delegate<std::shared_ptr<Pelkan::EventEntity>>(
		    std::function<void(std::shared_ptr<Pelkan::EventEntity>)>(
		        [this](std::shared_ptr<Pelkan::EventEntity> entity) { events.push_back(entity); })));
	}
	void TearDown() override {
		// The log is a singleton that outlives the test, and the handler captures this, so it has
		// to go before the fixture does.
		Pelkan::EventLog::Instance().OnEvent.RemoveToken(eventToken);
		GridFixture::TearDown();
	}

	// Crushes the cells and lets every tile land; the cells and the saved board must agree then.
	void Crush(const Cells& cells) {
		grid->NotifyWordFound(cells);
		Settle();
		EXPECT_EQ(CellRows(), BoardRows(*state->boardData));
		ExpectTilesOnTheirCells();
	}

	// Shared with the grid after Show, so a crush can be checked through it and a new boardData
	// can be put in before a renewal.
	std::shared_ptr<LevelSaveData> state;
	std::vector<std::shared_ptr<Pelkan::EventEntity>> events;
	uint64_t eventToken = 0;
};

TEST_F(GridAnimationTest, AFoundWordsColumnsFallByItsHeight) {
	state = Show(Board({
	    "..T..",
	    "..Q..",
	    ".PRS.",
	    "HIJKL",
	    "CDEFG",
	    "VWXYZ",
	    "ABMNO",
	}));
	Crush({{3, 1}, {3, 2}, {3, 3}});
	EXPECT_EQ(CellRows(), (Rows{".....", "..T..", "..Q..", "HPRSL", "CDEFG", "VWXYZ", "ABMNO"}))
	    << "a horizontal word drops its columns by one row";
	// Rows 1 to 4 of column 2 hold X, E, R and Q after the first crush; T falls from row 5 to 5 -
	// 4 = 1 and M stays at the bottom.
	Crush({{1, 2}, {2, 2}, {3, 2}, {4, 2}});
	EXPECT_EQ(CellRows(), (Rows{".....", ".....", ".....", "HP.SL", "CD.FG", "VWTYZ", "ABMNO"}))
	    << "a vertical word of length 4 drops its column by 4";
}

TEST_F(GridAnimationTest, EmptiedBottomColumnsCloseFromTheSmallerMargin) {
	struct Case {
		const char* what;
		Rows board;
		Cells word;
		Rows expected;
	};
	const Case cases[] = {
	    {"equal margins: the right part moves left", {".ABCDE."}, {{0, 2}}, {".ACDE.."}},
	    {"left margin smaller: the left part moves right", {"ABCDE.."}, {{0, 2}}, {".ABDE.."}},
	    {"the whole column goes, tiles above follow", {"..F....", "ABCDE.."}, {{0, 2}, {1, 2}}, {".......", ".ABDE.."}},
	    {"no bottom cell: no shift", {".A.....", ".BCDE.."}, {{1, 1}}, {".......", ".BCDE.."}},
	};
	for (const Case& c : cases) {
		// In the second case the left margin is 0 and the right one 2 once C is gone, so A and B
		// move one column right; with margins of 1 and 1 it is C, D and E that move left.
		state = Show(Board(c.board));
		Crush(c.word);
		EXPECT_EQ(CellRows(), c.expected) << c.what;
	}
}

TEST_F(GridAnimationTest, TheBoardMatchesTheCellsInEveryTickNothingMoves) {
	// A crush whose drops end before the column shift: in the tick the count reaches 0 the tiles must
	// already be on their way to the shifted board.
	state = Show(Board({
	    "....X...",
	    "....Y...",
	    ".ABCDE..",
	}));
	grid->NotifyWordFound({{0, 3}, {0, 4}});
	// Settle is not used here, as it runs through the intermediate ticks without looking at them.
	for (int i = 0; i < 120; ++i) {
		Frame();
		if (grid->numTilesMoving == 0) {
			EXPECT_EQ(CellRows(), BoardRows(*state->boardData)) << "frame " << i;
		}
	}
	// Y lands in the bottom row, leaving column 3 empty; the left margin of 1 is smaller than the
	// right one of 2, so A and B move right. Without this check the loop could pass with the count
	// never at 0.
	EXPECT_EQ(CellRows(), (Rows{"........", "....X...", "..ABYE.."}));
}

TEST_F(GridAnimationTest, EntryStepsFollowThePatternsAndTheTopRowUsesTheFirst) {
	struct Case {
		int pattern, col, step;
	};
	for (Case c : {Case{0, 0, 1}, Case{0, 8, 4}, Case{0, 9, 5}, Case{1, 4, 3}, Case{1, 9, 6}, Case{1, 12, 6},
	               Case{2, 8, 5}, Case{2, 10, 6}}) {
		EXPECT_EQ(GridHandler::EntryColumnStep(c.pattern, c.col), c.step) << c.pattern << "/" << c.col;
	}
	auto board = std::make_shared<LevelSaveData>(LevelData{});
	board->boardData = std::make_shared<BoardData>(Board({"ABCDEFGHIJK", "ABCDEFGHIJK"}));
	for (unsigned seed = 0; seed < 6; ++seed) {
		grid->random.seed(seed);
		grid->levelNumber = 30;
		grid->Setup(board);
		for (int col = 0; col < 11; ++col) {
			auto* fall = Pelkan::UIAnimation::GetAnimation(grid->grid[1][col].letterTile->gameObject(),
			                                               Pelkan::UIAnimation::Type::PositionY);
			// Column 0 has step 1 and lasts 1.06; column 8 has step 4 and lasts 1.12.
			EXPECT_NEAR(fall->duration, 1.0 + 0.04 + 0.02 * GridHandler::EntryColumnStep(0, col), 1e-4) << col;
		}
	}
	busEvents.clear();
	Settle();
	EXPECT_EQ(std::count(busEvents.begin(), busEvents.end(), "AnimGamePageUI"), 1);
}

TEST_F(GridAnimationTest, TheDropSoundCountsTheRowsAndCapsByLevel) {
	Rows sevenRows{"A", "B", "C", "D", "E", "F", "G"};
	for (auto [level, expected] : {std::pair{10, 10}, std::pair{60, 12}}) {
		EXPECT_EQ(GridHandler::DropSoundCount(level, 6), expected);
		auto board = std::make_shared<LevelSaveData>(LevelData{});
		board->boardData = std::make_shared<BoardData>(Board(sevenRows));
		grid->levelNumber = level;
		sounds.clear();
		busEvents.clear();
		grid->Setup(board);
		EXPECT_EQ(busEvents.front(), "FadeOutLevelBeginHint");
		Settle();
		EXPECT_EQ(CountSound("word_down"), expected) << "level " << level;
	}
}

TEST_F(GridAnimationTest, AFittingBoardIsShuffledAndALargerOneRebuilt) {
	state = Show(Board({
	    "CAB.",
	    "DEFG",
	}));
	std::map<std::string, const void*> objects;
	for (auto& row : grid->grid) {
		for (GridCell& cell : row) {
			if (cell.letterTile) {
				// Each letter occurs once on this board, so the address identifies its tile after
				// the shuffle.
				objects[std::string(1, static_cast<char>(cell.letter))] = cell.letterTile.Get();
			}
		}
	}
	int pooled = static_cast<int>(grid->letterTilePool->poolObjects.size());
	state->boardData = std::make_shared<BoardData>(Board({"ABC.", "GFED"}));
	grid->SetIsShuffling(true);
	grid->NotifyRenewBoard(state);
	Frame();
	EXPECT_GT(grid->numTilesMoving, 0);
	Settle();
	EXPECT_EQ(CellRows(), (Rows{"ABC.", "GFED"}));
	ExpectTilesOnTheirCells();
	EXPECT_EQ(grid->grid[1][0].letterTile.Get(), objects["A"]) << "the same tile objects travel";
	EXPECT_FALSE(grid->IsShuffling());
	EXPECT_EQ(CountSound("bonus_full"), 0);

	state->boardData = std::make_shared<BoardData>(Board({"A....", "B....", "CDEFG"}));
	grid->SetIsShuffling(true);
	grid->NotifyRenewBoard(state);
	Settle();
	EXPECT_EQ(CountSound("bonus_full"), 1) << "a board one row taller swirls out and in";
	EXPECT_EQ(CellRows(), (Rows{"A....", "B....", "CDEFG"}));
	ExpectTilesOnTheirCells();
	EXPECT_EQ(grid->numTilesMoving, 0);
	EXPECT_FALSE(grid->IsShuffling());
	EXPECT_EQ(TilesInUse(), 7);
	// The rebuild takes its seven tiles from the existing pool, so the object count does not grow.
	EXPECT_EQ(static_cast<int>(grid->letterTilePool->poolObjects.size()), pooled);
}

TEST_F(GridAnimationTest, AfterAShuffleOntoANarrowerBoardTilesShiftTheWayTheBoardDoes) {
	state = Show(Board({
	    "FG.....",
	    "ABCDE..",
	}));
	state->boardData = std::make_shared<BoardData>(Board({"FG...", "ABCDE"}));
	grid->NotifyRenewBoard(state);
	Settle();
	// On the five-column board both margins are 0, so D and E move left. Measured on the
	// seven-column grid the right margin would be 2, and A and B would move right instead.
	grid->NotifyWordFound({{0, 2}});
	Settle();
	EXPECT_EQ(BoardRows(*state->boardData), (Rows{"FG...", "ABDE."}));
	EXPECT_EQ(CellRows(), (Rows{"FG.....", "ABDE..."})) << "margins are the board's, not the wider grid's";
	ExpectTilesOnTheirCells();
}

TEST_F(GridAnimationTest, ATileAlreadyInPlaceDoesNotHoldTheCount) {
	state = Show(Board({"ABC"}));
	state->boardData = std::make_shared<BoardData>(Board({"ABC"}));
	grid->NotifyRenewBoard(state);
	Frame();
	EXPECT_EQ(grid->numTilesMoving, 0);
	Frames(3);
	EXPECT_TRUE(grid->grid[0][0].IsInteractable());
}

TEST_F(GridAnimationTest, AShuffleShortOfALetterRebuildsWithEveryTileAccountedFor) {
	state = Show(Board({"AB", "CD"}), 12);
	int pooled = static_cast<int>(grid->letterTilePool->poolObjects.size());
	// The second round repeats the same shuffle on the same level, to show that it is not reported
	// again.
	for (int attempt = 0; attempt < 2; ++attempt) {
		// Z has no tile on the grid and D is no longer wanted, so rearranging the present tiles
		// cannot give this board.
		state->boardData = std::make_shared<BoardData>(Board({"AB", "CZ"}));
		grid->NotifyRenewBoard(state);
		Frame();
		EXPECT_GE(grid->numTilesMoving, 1000) << "input is blocked while the grid rebuilds";
		Settle();
		EXPECT_EQ(CellRows(), (Rows{"AB", "CZ"}));
		ExpectTilesOnTheirCells();
		EXPECT_EQ(TilesInUse(), 4) << "no orphan tile";
		EXPECT_EQ(grid->numTilesMoving, 0);
		state->boardData = std::make_shared<BoardData>(Board({"AB", "CD"}));
		grid->Setup(state);
		Settle();
	}
	EXPECT_EQ(static_cast<int>(grid->letterTilePool->poolObjects.size()), pooled);
	EXPECT_TRUE(grid->FlagOfShuffleException());
	int reports = 0;
	for (const auto& event : events) {
		reports +=
		    event->SubCategory == "ShuffleBoard" && event->ThirdCategory == "数组越界" && event->Remark == "关卡12";
	}
	EXPECT_EQ(reports, 1) << "reported once per level";
}

TEST_F(GridAnimationTest, ClearStopsTheRoutinesWaitingOnTheTiles) {
	state = Show(Board({
	    "....X...",
	    "....Y...",
	    ".ABCDE..",
	}));
	// Column 4 falls while the shift of the left part waits for it; a shuffle waits too.
	grid->NotifyWordFound({{0, 3}, {0, 4}});
	// Without movement at this point Clear would have nothing to stop and the test would prove
	// nothing.
	ASSERT_GT(grid->numTilesMoving, 0);
	grid->NotifyRenewBoard(state);
	grid->Clear(false);
	// A saved board with a gap in its bottom row: a stray shift would close it.
	auto next = Board({"XY.ZW..."});
	auto nextState = std::make_shared<LevelSaveData>(LevelData{});
	nextState->boardData = std::make_shared<BoardData>(next);
	grid->Setup(nextState);
	Settle();
	EXPECT_EQ(CellRows(), BoardRows(next)) << "nothing of the old crush or shuffle reached the new board";
	EXPECT_EQ(*nextState->boardData, next);
	ExpectTilesOnTheirCells();
	EXPECT_EQ(TilesInUse(), 4);
}

TEST_F(GridAnimationTest, CellsOutsideTheGridAndEmptyBoardsAreRefused) {
	state = Show(Board({"AB", "CD"}));
	// The answer keeps one entry per requested cell, null for row 2 above the top and column -1
	// left of the grid.
	EXPECT_EQ(grid->GetLetterTiles({{0, 0}, {2, 0}, {0, -1}}),
	          (std::vector<GridLetterTile*>{grid->grid[0][0].letterTile.Get(), nullptr, nullptr}));
	EXPECT_EQ(grid->GetGridCellsAtPositions({{5, 5}}), (std::vector<GridCell*>{nullptr}));
	grid->NotifyWordFound({{9, 9}});
	grid->NotifyWordNotValid({{0, 7}});
	Settle();
	EXPECT_EQ(CellRows(), (Rows{"AB", "CD"}));
	// No board at all, columns without rows, and two rows without columns are treated alike: zero
	// grid rows and no tiles.
	for (BoardData empty : {BoardData{}, BoardData{0, 3, {}}, BoardData{2, 0, {{}, {}}}}) {
		auto emptyState = std::make_shared<LevelSaveData>(LevelData{});
		emptyState->boardData = std::make_shared<BoardData>(empty);
		grid->Setup(emptyState);
		Settle();
		EXPECT_EQ(grid->Rows(), 0);
		EXPECT_EQ(TilesInUse(), 0);
	}
	Drag(ScreenOf(0, 0), ScreenOf(0, 1));
	EXPECT_TRUE(words.empty());
}

TEST_F(GridAnimationTest, TileHintsFollowTheSelectableWords) {
	state = Show(Board({
	    "CAT.",
	    "DOGS",
	}));
	// Each word maps to letter indexes: 0 and 2 of CAT are C and T. NOPE is not among the
	// selectable words, so its entry has no effect.
	state->tileHints = {{"CAT", {0, 2}}, {"GOD", {1}}, {"NOPE", {0}}};
	grid->selectableWords = {{"CAT", 1, 0, false, false}, {"GOD", 0, 0, false, true}};
	// Gives S a hint that belongs to no word, which the update has to take away.
	grid->grid[0][3].ShowHint(false, nullptr);
	grid->UpdateTileHints(false);
	std::vector<std::string> hinted;
	for (int row = 1; row >= 0; --row) {
		for (int col = 0; col < 4; ++col) {
			hinted.push_back(grid->grid[row][col].IsHintDisplayed() ? "H" : ".");
		}
	}
	EXPECT_EQ(hinted, (std::vector<std::string>{"H", ".", "H", ".", ".", "H", ".", "."}))
	    << "C and T of CAT, the O of GOD read backwards; S loses its stale hint";
}

} // namespace
} // namespace Gridwell::Testing
