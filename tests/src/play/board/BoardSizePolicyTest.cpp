/*
 * Checks how a board's size is chosen and what happens after a search fails. Size depends on the
 * words, the panel's proportions, the minimum sides and whether it is the first board. After a
 * failure the policy changes the request in place, enlarging the board and its time limit, and
 * answers whether to retry, fall back or give up. The fallback skips the search by giving each
 * word a column, so it works for any set of words.
 */
#include "play/board/BoardSizePolicy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

std::shared_ptr<LevelData> Level(int number, int maxWordLength) {
	auto level = std::make_shared<LevelData>();
	level->GameLevelNumber = number;
	level->MaxWordLength = maxWordLength;
	return level;
}

// Five words, twenty letters, the longest six letters long.
const std::vector<std::string> WORDS = {"GARDEN", "FLOWER", "SEED", "SUN", "A"};

TEST(BoardSizePolicy, SizeFollowsLettersPanelAndLongestWord) {
	struct Case {
		double width;
		double height;
		bool isFirstTime;
		int minRows;
		int minCols;
		BoardSize expected;
	};
	// Expected sizes are rows, then columns. The same twenty letters get 42 cells on a first board
	// and 48 on a later one, and a minimum of 9 by 7 overrides the 8 by 6 that would otherwise be
	// chosen.
	std::vector<Case> cases = {
	    {1000, 1200, true, 5, 5, {7, 6}},
	    // A wide panel turns the board so its longer side runs along the panel.
	    {1200, 1000, true, 5, 5, {6, 7}},
	    {1000, 1200, false, 5, 5, {8, 6}},
	    {1000, 1200, false, 9, 7, {9, 7}},
	    // A panel without a size yet is taken as square rather than dividing by zero.
	    {0, 0, true, 5, 5, {7, 6}},
	};
	for (const Case& item : cases) {
		EXPECT_EQ(BoardSizePolicy::CalculateSize(*Level(3, 6), WORDS, item.isFirstTime, item.minRows, item.minCols,
		                                         item.width, item.height),
		          item.expected)
		    << item.width << "x" << item.height << " first " << item.isFirstTime;
	}
}

TEST(BoardSizePolicy, FirstBoardTakesLongestWordsFirstKeepingTies) {
	// CDE stays ahead of HIJ, and AB ahead of FG, so words of equal length keep their given order.
	EXPECT_EQ(BoardSizePolicy::OrderForFirstBoard({"AB", "CDE", "FG", "HIJ", "K"}),
	          (std::vector<std::string>{"CDE", "HIJ", "AB", "FG", "K"}));
}

struct Attempt {
	int rows;
	int cols;
	int timeOut;

	bool operator==(const Attempt&) const = default;
};

// Lets the test library print a readable size and time when two lists of attempts differ.
std::ostream& operator<<(std::ostream& out, const Attempt& attempt) {
	return out << attempt.rows << "x" << attempt.cols << " in " << attempt.timeOut << " s";
}

// RetryTimes and TimeOut keep their defaults, so the request looks as it would before its first
// failure.
CreateBoardEntity Request(bool isFirstTime, bool isAutoCreate, std::vector<std::string> words, int maxWordLength,
                          int rows, int cols) {
	CreateBoardEntity request;
	request.IsFirstTime = isFirstTime;
	request.IsAutoCreate = isAutoCreate;
	request.LevelData = Level(3, maxWordLength);
	request.Words = std::move(words);
	request.Rows = rows;
	request.Cols = cols;
	return request;
}

TEST(BoardSizePolicy, RetriesGrowTheBoardAndTheTimeOutUpToABound) {
	struct Case {
		const char* name;
		CreateBoardEntity request;
		bool hasLayoutFailed;
		std::vector<Attempt> expected;
	};
	// Each attempt lists rows, columns and seconds. A first board grows on both sides for two
	// retries, 7x6 to 8x7 to 9x8, then on one side at a time: 10x8, 10x9, 11x9. Regeneration grows
	// one side at a time from the start. With a longest word of four letters, no side passes 8.
	std::vector<Case> cases = {
	    {"first board",
	     Request(true, true, WORDS, 6, 7, 6),
	     false,
	     {{8, 7, 1}, {9, 8, 2}, {10, 8, 3}, {10, 9, 4}, {11, 9, 5}}},
	    // Twice the longest word bounds each side from the third retry on.
	    {"first board near the bound",
	     Request(true, true, {"SEED", "SUN", "A"}, 4, 5, 5),
	     false,
	     {{6, 6, 1}, {7, 7, 2}, {8, 7, 3}, {8, 8, 4}, {8, 8, 5}}},
	    {"automatic regeneration",
	     Request(false, true, WORDS, 6, 7, 6),
	     false,
	     {{8, 6, 1}, {8, 7, 2}, {9, 7, 3}, {9, 8, 4}, {10, 8, 5}}},
	    {"tool regeneration after a failure in the level",
	     Request(false, false, {"SEED", "SUN"}, 4, 7, 7),
	     true,
	     {{8, 7, 1}, {8, 8, 2}, {8, 8, 3}, {8, 8, 4}, {8, 8, 5}}},
	};
	// The reference is not const because every retry builds on the size that the previous one left
	// in the request.
	for (Case& item : cases) {
		std::vector<Attempt> attempts;
		for (int retry = 1; retry <= BoardSizePolicy::MAX_RETRY_TIMES; ++retry) {
			ASSERT_EQ(BoardSizePolicy::PrepareRetry(item.request, item.hasLayoutFailed, 1000, 1200),
			          BoardSizePolicy::RetryStep::Retry)
			    << item.name;
			EXPECT_EQ(item.request.RetryTimes, retry) << item.name;
			attempts.push_back({item.request.Rows, item.request.Cols, item.request.TimeOut});
		}
		EXPECT_EQ(attempts, item.expected) << item.name;
		// Retries are capped: the view then shows a board that always exists.
		EXPECT_EQ(BoardSizePolicy::PrepareRetry(item.request, item.hasLayoutFailed, 1000, 1200),
		          BoardSizePolicy::RetryStep::Fallback)
		    << item.name;
	}
}

TEST(BoardSizePolicy, FirstFailedToolRegenerationGivesUpWithoutTouchingTheRequest) {
	// Neither a first board nor automatic, and no earlier failure in the level: the only
	// difference in flags from the last case above is that missing failure.
	CreateBoardEntity request = Request(false, false, WORDS, 6, 7, 6);
	EXPECT_EQ(BoardSizePolicy::PrepareRetry(request, false, 1000, 1200), BoardSizePolicy::RetryStep::GiveUp);
	EXPECT_EQ(request.RetryTimes, 0);
	EXPECT_EQ(request.Rows, 7);
	EXPECT_EQ(request.Cols, 6);
}

TEST(BoardSizePolicy, FallbackBoardHoldsEveryWordInItsOwnColumn) {
	CreateBoardEntity request = Request(true, true, {"SEED", "SUN", "A"}, 4, 5, 5);
	std::shared_ptr<BoardData> board = BoardSizePolicy::CreateFallbackBoard(request);
	ASSERT_TRUE(board);
	// Four rows come from the longest word and three columns from the number of words; the
	// requested 5 by 5 is not used.
	EXPECT_EQ(board->rows, 4);
	EXPECT_EQ(board->cols, 3);
	// Row 0 holds the first letters, so the words read upwards from the bottom. In the top row
	// only SEED still has a letter, and the shorter words leave zeros.
	EXPECT_EQ(board->board[0], (std::vector<char16_t>{u'S', u'S', u'A'}));
	EXPECT_EQ(board->board[3], (std::vector<char16_t>{u'D', 0, 0}));
}

} // namespace
} // namespace Gridwell
