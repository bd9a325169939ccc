/*
 * Exercises word placement on a letter board whose columns fill from the bottom, and the undo that
 * takes placements back. Some tests compare the ordered list of possible placements with a
 * hand-written one. Others place words, which lifts letters or shifts columns, and then read the
 * cells. Undo depends on call order: a record is pushed first, the word is placed, and UndoChanges
 * then returns the board to its state at the push.
 */
#include "play/board/Board.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

namespace Gridwell {
namespace {

using Type = Placement::Type;
using Entry = std::tuple<Type, int, int>;

std::vector<Entry> Entries(const std::vector<Placement>& placements) {
	std::vector<Entry> entries;
	for (const Placement& placement : placements) {
		entries.emplace_back(placement.type, placement.cell.x, placement.cell.y);
	}
	return entries;
}

// Owned copies of the board's size, letters and vertical flags, so a later change to the board
// cannot alter what was captured. Random state is left out, which lets boards with different seeds
// compare equal.
struct Snapshot {
	int xCells;
	int yCells;
	std::vector<std::vector<char16_t>> letters;
	std::vector<uint8_t> flags;

	explicit Snapshot(const Board& board) : xCells(board.xCells), yCells(board.yCells), flags(board.placedVerticals) {
		for (int x = 0; x < board.xCells; ++x) {
			auto& column = letters.emplace_back();
			for (int y = 0; y < board.yCells; ++y) {
				column.push_back(board.CellAt(x, y).letter);
			}
		}
	}

	bool operator==(const Snapshot&) const = default;
};

TEST(Board, FirstWordOnEmptyBoardListsVerticalsThenBottomHorizontals) {
	Board board(5, 6, BoardRandom(1));
	int numHorizontal = -1;
	auto placements = board.GetPossibleStartingPlacements(4, true, numHorizontal);
	// Five columns give five verticals; a word of 4 can start at column 5 - 4 = 1 or at 0, and the
	// rightmost start comes first.
	std::vector<Entry> expected = {{Type::Vertical, 0, 0},  {Type::Vertical, 1, 0}, {Type::Vertical, 2, 0},
	                               {Type::Vertical, 3, 0},  {Type::Vertical, 4, 0}, {Type::Horizontal, 1, 0},
	                               {Type::Horizontal, 0, 0}};
	EXPECT_EQ(Entries(placements), expected);
	EXPECT_EQ(numHorizontal, 2);
}

TEST(Board, SecondWordBesideABottomWordListsShiftsAndCoveringHorizontals) {
	Board board(5, 6, BoardRandom(1));
	board.PushUndoRecord();
	board.PlaceWordAt(u"WORD", {Cell{0, 0}, Type::Horizontal});
	int numHorizontal = -1;
	auto placements = board.GetPossibleStartingPlacements(3, false, numHorizontal);
	// WORD fills columns 0 to 3, so column 4 has no entry of its own but is reached by the
	// horizontal starting at 5 - 3 = 2, which covers columns 2 to 4.
	std::vector<Entry> expected = {{Type::Vertical, 0, 0},   {Type::Vertical, 1, 0},   {Type::ShiftRight, 1, 0},
	                               {Type::Vertical, 2, 0},   {Type::ShiftRight, 2, 0}, {Type::Vertical, 3, 0},
	                               {Type::ShiftRight, 3, 0}, {Type::Horizontal, 2, 0}, {Type::Horizontal, 1, 0},
	                               {Type::Horizontal, 0, 0}};
	EXPECT_EQ(Entries(placements), expected);
	EXPECT_EQ(numHorizontal, 3);
}

TEST(Board, PlacementsOpenRoomTheWayRemovalWouldCloseIt) {
	// Bottom row "AB" in columns 1 and 2 of four, "C" standing on the A.
	struct Case {
		std::u16string word;
		Placement placement;
		// Letters of each column from the bottom, for the word written forwards.
		std::vector<std::u16string> columns;
	};
	// The first case pushes A and C up by three; the ShiftRight case moves columns 1 and 2 to 2
	// and 3 and leaves column 1 to the word.
	std::vector<Case> cases = {
	    {u"XYZ", {Cell{1, 0}, Type::Vertical}, {u"", u"XYZAC", u"B", u""}},
	    {u"XYZ", {Cell{1, 1}, Type::Vertical}, {u"", u"AXYZC", u"B", u""}},
	    {u"XZ", {Cell{1, 1}, Type::Horizontal}, {u"", u"AXC", u"BZ", u""}},
	    {u"XZ", {Cell{1, 0}, Type::Horizontal}, {u"", u"XAC", u"ZB", u""}},
	    {u"XYZ", {Cell{1, 0}, Type::ShiftRight}, {u"", u"XYZ", u"AC", u"B"}},
	    {u"XYZ", {Cell{2, 0}, Type::ShiftLeft}, {u"AC", u"B", u"XYZ", u""}},
	};
	for (const Case& item : cases) {
		for (int seed = 1; seed <= 4; ++seed) {
			Board board(4, 6, BoardRandom(seed));
			board.PutLetter(1, 0, u'A');
			board.PutLetter(2, 0, u'B');
			board.PutLetter(1, 1, u'C');
			board.PushUndoRecord();
			board.PlaceWordAt(item.word, item.placement);
			std::vector<std::u16string> columns;
			for (int x = 0; x < 4; ++x) {
				std::u16string& column = columns.emplace_back();
				// Reading stops at the first empty cell, so a gap left inside a column cuts the
				// text short and fails the comparison.
				for (int y = 0; y < board.yCells && !board.CellAt(x, y).IsEmpty(); ++y) {
					column.push_back(board.CellAt(x, y).letter);
				}
			}
			// Written backwards, X and Z trade places.
			std::vector<std::u16string> backwards = item.columns;
			for (auto& column : backwards) {
				for (auto& letter : column) {
					// Both swaps happen in one pass; doing X to Z and then Z to X separately would
					// turn both into X.
					letter = letter == u'X' ? u'Z' : letter == u'Z' ? u'X' : letter;
				}
			}
			EXPECT_TRUE(columns == item.columns || columns == backwards)
			    << "placement type " << static_cast<int>(item.placement.type) << " at (" << item.placement.cell.x
			    << ", " << item.placement.cell.y << ")";
			// The word's own column is flagged for vertical and shifting placements, while a
			// horizontal word leaves its first column unflagged.
			EXPECT_EQ(board.placedVerticals[item.placement.cell.x], item.placement.type != Type::Horizontal);
		}
	}
}

TEST(Board, PlacingThenUndoingRestoresTheBoardExactly) {
	std::mt19937 pick(7);
	for (int round = 0; round < 300; ++round) {
		int cols = 3 + static_cast<int>(pick() % 6);
		int rows = 3 + static_cast<int>(pick() % 6);
		Board board(cols, rows, BoardRandom(round + 1));
		for (int wordIndex = 0; wordIndex < 10; ++wordIndex) {
			int length = 1 + static_cast<int>(pick() % 5);
			// One repeated letter reads the same in both directions, and each word gets its own
			// letter, from A to J.
			std::u16string word(length, static_cast<char16_t>(u'A' + wordIndex));
			int numHorizontal = 0;
			auto placements = board.GetPossibleStartingPlacements(length, wordIndex == 0, numHorizontal);
			if (placements.empty()) {
				// With no placement left the round ends here, since the modulo by
				// placements.size() below would divide by zero.
				break;
			}
			Snapshot before(board);
			for (const Placement& placement : placements) {
				board.PushUndoRecord();
				board.PlaceWordAt(word, placement);
				board.UndoChanges();
				ASSERT_EQ(Snapshot(board), before) << "placement type " << static_cast<int>(placement.type) << " at ("
				                                   << placement.cell.x << ", " << placement.cell.y << ")";
			}
			board.PushUndoRecord();
			board.PlaceWordAt(word, placements[pick() % placements.size()]);
		}
		// Unwinding every kept record restores the empty board.
		while (!board.undos.empty()) {
			board.UndoChanges();
		}
		EXPECT_EQ(Snapshot(board), Snapshot(Board(cols, rows, BoardRandom(1))));
	}
}

TEST(Board, UndoRecordKeepsTheValueFromBeforeTheAttempt) {
	Board board(3, 4, BoardRandom(5));
	board.PushUndoRecord();
	board.PlaceWordAt(u"AAA", {Cell{0, 0}, Type::Horizontal});
	board.PushUndoRecord();
	// The second word lifts the first twice through the same cells.
	board.PlaceWordAt(u"BBB", {Cell{0, 0}, Type::Horizontal});
	// Cell (x, 1) goes from empty to A to B and row 0 from A to B to C; the record must keep the
	// first value of each, empty and A.
	board.PlaceWordAt(u"CCC", {Cell{0, 0}, Type::Horizontal});
	board.UndoChanges();
	for (int x = 0; x < 3; ++x) {
		EXPECT_EQ(board.CellAt(x, 0).letter, u'A');
		EXPECT_TRUE(board.CellAt(x, 1).IsEmpty());
		EXPECT_TRUE(board.CellAt(x, 2).IsEmpty());
	}
}

TEST(Board, FindNearestColPrefersTheTopRowLetterNearestTheCentre) {
	Board board(7, 5, BoardRandom(1));
	board.PushUndoRecord();
	board.PlaceWordAt(u"ABCDEFG", {Cell{0, 0}, Type::Horizontal});
	board.PlaceWordAt(u"H", {Cell{1, 1}, Type::Horizontal});
	board.PlaceWordAt(u"I", {Cell{5, 1}, Type::Horizontal});
	// Top letters in columns 1 and 5; the centre is 3, so the tie goes to the leftmost, column 1.
	std::vector<Placement> placements = {
	    {Cell{6, 0}, Type::Vertical}, {Cell{0, 0}, Type::Vertical}, {Cell{2, 0}, Type::Vertical}};
	// Columns 0 and 2 are both one from column 1; column 2 is nearer the centre.
	EXPECT_EQ(board.FindNearestCol(placements), 2);
	// The result is an index into the list, not a column: the lone candidate stands in column 6
	// and the answer is 0.
	EXPECT_EQ(board.FindNearestCol({placements[0]}), 0);
}

TEST(Board, GetCellAddsEmptyRowsOnTop) {
	Board board(2, 2, BoardRandom(1));
	// Row 4 needs 4 + 1 = 5 rows, so asking for the cell grows the board from 2 rows.
	Cell cell = board.GetCell(1, 4);
	EXPECT_EQ(board.yCells, 5);
	EXPECT_TRUE(cell.IsEmpty());
	EXPECT_EQ(cell.x, 1);
	EXPECT_EQ(cell.y, 4);
}

} // namespace
} // namespace Gridwell
