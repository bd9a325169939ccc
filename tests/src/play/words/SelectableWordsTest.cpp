#include "play/words/SelectableWords.h"

#include "play/board/BoardData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gridwell {
namespace {

// Rows written top first, as the board is seen; '.' is an empty cell.
BoardData Board(const std::vector<std::string>& topFirst) {
	BoardData data;
	data.rows = static_cast<int>(topFirst.size());
	data.cols = data.rows ? static_cast<int>(topFirst.front().size()) : 0;
	for (auto row = topFirst.rbegin(); row != topFirst.rend(); ++row) {
		std::vector<char16_t> cells;
		for (char c : *row)
			cells.push_back(c == '.' ? 0 : static_cast<char16_t>(c));
		data.board.push_back(cells);
	}
	return data;
}

std::string Describe(const std::vector<SelectableWord>& words) {
	std::string text;
	for (const SelectableWord& word : words) {
		text += word.word + "@" + std::to_string(word.startRow) + "," + std::to_string(word.startCol) +
		        (word.isVertical ? "V" : "H") + (word.isReversed ? "R" : "") + " ";
	}
	return text;
}

TEST(SelectableWords, FindsIntactRunsInEveryDirectionInScanOrder) {
	struct Case {
		const char* name;
		std::vector<std::string> board;
		std::vector<std::string> words;
		const char* expected;
	};
	const std::vector<Case> cases = {
	    {"forward on the bottom row", {"....", "CAT."}, {"CAT"}, "CAT@0,0H "},
	    {"reversed: the start cell holds the last letter", {"....", "TAC."}, {"CAT"}, "CAT@0,0HR "},
	    {"vertical reads upward from row 0", {"T", "A", "C"}, {"CAT"}, "CAT@0,0V "},
	    {"vertical reversed", {"C", "A", "T"}, {"CAT"}, "CAT@0,0VR "},
	    {"a broken run is not selectable", {"CA.T"}, {"CAT"}, ""},
	    {"a word twice on the board is listed once", {"CAT", "CAT"}, {"CAT"}, "CAT@0,0H "},
	    {"the shorter word hides the longer in one run", {"CATS"}, {"CAT", "CATS"}, "CAT@0,0H "},
	    {"rows from the bottom, columns from the left", {"DOG..", "..CAT"}, {"CAT", "DOG"}, "CAT@0,2H DOG@1,0H "},
	    {"found words are not asked for", {"CAT"}, {}, ""},
	};
	for (const Case& item : cases) {
		EXPECT_EQ(Describe(SelectableWords::Find(Board(item.board), item.words)), item.expected) << item.name;
	}
}

TEST(SelectableWords, ForwardWinsOverReversedAtTheSameStep) {
	// TOT read forward and backward is the same run; the forward reading is reported.
	EXPECT_EQ(Describe(SelectableWords::Find(Board({"TOT"}), {"TOT"})), "TOT@0,0H ");
}

TEST(SelectableWords, AWordTakenHorizontallyIsNotScannedAgainVertically) {
	// From the corner C, CAT lies both ways; once the horizontal scan takes it, the letter C has no
	// word left and the vertical scan from that cell does not run.
	const BoardData board = Board({"T..", "A..", "CAT"});
	EXPECT_EQ(Describe(SelectableWords::Find(board, {"CAT"})), "CAT@0,0H ");
	// With a second word under the same letter the vertical scan still runs and finds it.
	EXPECT_EQ(Describe(SelectableWords::Find(Board({"P..", "A..", "CAT"}), {"CAT", "CAP"})), "CAT@0,0H CAP@0,0V ");
}

TEST(SelectableWords, ReversedSwipeNeedsThreeCellsGoingUpOrLeft) {
	struct Case {
		std::vector<std::array<int, 2>> cells;
		bool reversed;
	};
	const std::vector<Case> cases = {
	    {{{0, 0}, {1, 0}, {2, 0}}, true},  // bottom-up
	    {{{0, 2}, {0, 1}, {0, 0}}, true},  // right to left
	    {{{2, 0}, {1, 0}, {0, 0}}, false}, // top-down
	    {{{0, 0}, {0, 1}, {0, 2}}, false}, // left to right
	    {{{0, 0}, {1, 0}}, false},         // two cells never count
	    {{}, false},
	};
	for (const Case& item : cases) {
		EXPECT_EQ(SelectableWords::IsReversedSwipe(item.cells), item.reversed) << item.cells.size();
	}
}

} // namespace
} // namespace Gridwell
