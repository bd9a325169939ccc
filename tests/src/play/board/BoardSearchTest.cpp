/*
 * Tests the board search by properties rather than by fixed boards: shape, letters, repeatability,
 * and whether the words can be cleared in reverse order. Many tests run the search twice with one
 * seed, once with real words and once with tagged words whose letters are all distinct, so that
 * each tile can be traced to its word. A slow exhaustive search supplies the true answer on small
 * boards. The remaining tests cover stopping, placement limits, fresh starts and proofs that
 * nothing fits.
 */
#include "play/board/BoardSearch.h"

#include "BoardCrush.h"
#include "data/levels/LevelData.h"
#include "platform/base/Console.h"
#include "play/board/BoardSizePolicy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Testing::BoardCrush;

// A letter unique to letter i of word w, so a board's tiles can be told apart.
char16_t Tag(int word, int letter) {
	// Each word owns a block of 64 codes, so words must be shorter than that. Letter 3 of word 2
	// becomes 0x4E00 + 128 + 3 = 0x4E83; dividing the offset 131 by 64 gives back word 2,
	// remainder 3.
	return static_cast<char16_t>(0x4E00 + word * 64 + letter);
}

std::vector<std::u16string> Tagged(const std::vector<std::u16string>& words) {
	std::vector<std::u16string> tagged;
	for (size_t w = 0; w < words.size(); ++w) {
		std::u16string& word = tagged.emplace_back();
		for (size_t i = 0; i < words[w].size(); ++i) {
			word.push_back(Tag(static_cast<int>(w), static_cast<int>(i)));
		}
	}
	return tagged;
}

// Row 0 is the bottom. A fresh board has no empty column, no letter above a gap and no empty top
// row, which means it has been trimmed to its content.
void ExpectFreshBoardShape(const BoardData& board) {
	ASSERT_TRUE(board.HasConsistentSize());
	// An empty board has no bottom or top row to index.
	if (board.rows == 0) {
		return;
	}
	for (int col = 0; col < board.cols; ++col) {
		EXPECT_NE(board.board[0][col], 0) << "empty bottom cell in column " << col;
		for (int row = 1; row < board.rows; ++row) {
			EXPECT_FALSE(board.board[row][col] != 0 && board.board[row - 1][col] == 0)
			    << "letter above a gap at row " << row << ", column " << col;
		}
	}
	const auto& top = board.board[board.rows - 1];
	EXPECT_TRUE(std::any_of(top.begin(), top.end(), [](char16_t c) { return c != 0; })) << "empty top row";
}

// Removes the tiles of every word, last placed first, with the grid's clearing rules, checking
// that each word lies in one straight run readable forwards or backwards.
void ExpectClearsInReverseOrder(BoardData tagged, const std::vector<std::u16string>& words) {
	// Positions are looked up afresh for each word, since removing one word can move the tiles of
	// the others.
	for (int w = static_cast<int>(words.size()) - 1; w >= 0; --w) {
		int length = static_cast<int>(words[w].size());
		// The value -1 marks a letter not yet found on the board.
		std::vector<std::pair<int, int>> cells(length, {-1, -1});
		for (int row = 0; row < tagged.rows; ++row) {
			for (int col = 0; col < tagged.cols; ++col) {
				// Tags of word w give 0 up to length - 1; tiles of other words fall outside that
				// range.
				int code = tagged.board[row][col] - Tag(w, 0);
				if (tagged.board[row][col] != 0 && code >= 0 && code < length) {
					cells[code] = {row, col};
				}
			}
		}
		for (int i = 0; i < length; ++i) {
			ASSERT_GE(cells[i].first, 0) << "letter " << i << " of word " << w << " is gone";
		}
		bool straight = true;
		for (int i = 1; i < length; ++i) {
			int dRow = cells[i].first - cells[i - 1].first;
			int dCol = cells[i].second - cells[i - 1].second;
			int sRow = length > 1 ? cells[1].first - cells[0].first : 0;
			int sCol = length > 1 ? cells[1].second - cells[0].second : 0;
			// Every step must equal the first one and cover one cell. A diagonal step of (1, 1)
			// sums to 2 and is refused, while a backward step of (0, -1) is accepted. A one-letter
			// word never enters the loop and counts as straight.
			straight = straight && dRow == sRow && dCol == sCol && std::abs(dRow) + std::abs(dCol) == 1;
		}
		ASSERT_TRUE(straight) << "word " << w << " is not one straight run";
		BoardCrush::RemoveWord(tagged, cells);
	}
	for (const auto& row : tagged.board) {
		for (char16_t cell : row) {
			ASSERT_EQ(cell, 0) << "a tile is left after every word was removed";
		}
	}
}

std::u16string RandomWord(std::mt19937& pick, int length) {
	std::u16string word;
	for (int i = 0; i < length; ++i) {
		// The generator's raw output is fixed by the C++ standard, so the same seed gives the same
		// words on every platform, which the standard distributions do not promise.
		word.push_back(static_cast<char16_t>(u'A' + pick() % 26));
	}
	return word;
}

TEST(BoardSearch, BoardsKeepTheirShapeLettersAndClearInReverseOrder) {
	Engine::Console::Capture quiet;
	// Fixed cases: larger sets get the roomier size of a retry, as the view's policy soon gives
	// them, so that no case depends on a time-out.
	std::mt19937 pick(11);
	int built = 0;
	for (int round = 0; round < 3000; ++round) {
		int count = 1 + static_cast<int>(pick() % 16);
		std::vector<std::u16string> words;
		std::vector<std::string> utf8;
		LevelData level;
		level.MaxWordLength = 0;
		for (int i = 0; i < count; ++i) {
			words.push_back(RandomWord(pick, 2 + static_cast<int>(pick() % 7)));
			utf8.push_back(BoardData::ToUtf8(words.back()));
			level.MaxWordLength = std::max(level.MaxWordLength, static_cast<int>(words.back().size()));
		}
		// The search gets its words in this order, so the 16-bit list is rebuilt from the sorted
		// one; tags and letters are matched by position in it.
		utf8 = BoardSizePolicy::OrderForFirstBoard(utf8);
		words.clear();
		for (const std::string& word : utf8) {
			words.push_back(BoardData::ToBoardWord(word));
		}
		bool wide = pick() % 4 == 0;
		BoardSize size =
		    BoardSizePolicy::CalculateSize(level, utf8, count <= 8, 5, 5, wide ? 1200 : 1000, wide ? 1000 : 1200);
		BoardSearch::Input input{words, size.rows, size.cols, static_cast<int32_t>(pick() % 100000 + 1), true};
		auto board = BoardSearch::Create(input);
		BoardSearch::Input taggedInput = input;
		taggedInput.words = Tagged(words);
		auto tagged = BoardSearch::Create(taggedInput);
		// The tagged words have the same lengths and seed, so the outcome must not depend on which
		// letters they hold.
		ASSERT_EQ(board.has_value(), tagged.has_value());
		if (!board) {
			continue;
		}
		++built;
		ExpectFreshBoardShape(*board);
		EXPECT_LE(board->rows, size.rows);
		EXPECT_LE(board->cols, size.cols);
		// The tagged run made the same moves: mapping its tags back gives the board.
		std::multiset<char16_t> letters, expected;
		for (int row = 0; row < board->rows; ++row) {
			for (int col = 0; col < board->cols; ++col) {
				char16_t tag = tagged->board[row][col];
				char16_t letter = tag == 0 ? 0 : words[(tag - 0x4E00) / 64][(tag - 0x4E00) % 64];
				ASSERT_EQ(board->board[row][col], letter);
				if (letter != 0) {
					letters.insert(letter);
				}
			}
		}
		for (const auto& word : words) {
			expected.insert(word.begin(), word.end());
		}
		// Equal multisets mean that no letter was lost, added or shared between two words.
		EXPECT_EQ(letters, expected);
		ExpectClearsInReverseOrder(*tagged, words);
		// A failed ASSERT in a helper leaves only that helper, so the loop has to be ended here.
		if (HasFatalFailure()) {
			return;
		}
	}
	// Nearly every set fits; a set that does not is the retry policy's business.
	EXPECT_GT(built, 2900);
}

TEST(BoardSearch, SameSeedGivesTheSameBoard) {
	std::vector<std::u16string> words = {u"PLANET", u"ORBIT", u"COMET", u"STAR", u"MOON", u"SUN", u"SKY"};
	// A negative seed is included because it must be just as repeatable.
	for (int32_t seed : {1, 2, 77, 123456, -5}) {
		BoardSearch::Input input{words, 8, 7, seed, true};
		auto first = BoardSearch::Create(input);
		auto second = BoardSearch::Create(input);
		ASSERT_TRUE(first.has_value());
		EXPECT_EQ(first, second);
	}
}

TEST(BoardSearch, EdgeCases) {
	Engine::Console::Capture quiet;
	struct Case {
		const char* name;
		std::vector<std::u16string> words;
		int rows;
		int cols;
		bool builds;
	};
	std::vector<Case> cases = {
	    {"no words", {}, 6, 5, true},
	    {"word longer than both sides", {u"ELEPHANT"}, 5, 5, false},
	    {"word only fits upright", {u"ELEPHANT"}, 9, 4, true},
	    {"board without rows", {u"CAT"}, 0, 5, false},
	    {"negative size", {u"CAT"}, -3, -3, false},
	};
	for (const Case& item : cases) {
		auto board = BoardSearch::Create({item.words, item.rows, item.cols, 9, true});
		ASSERT_EQ(board.has_value(), item.builds) << item.name;
		if (board) {
			ExpectFreshBoardShape(*board);
		}
	}
	// Without words the search succeeds with a board of no rows and no columns, not with a
	// failure.
	auto empty = BoardSearch::Create({{}, 6, 5, 9, true});
	EXPECT_EQ(empty->rows, 0);
	EXPECT_EQ(empty->cols, 0);
	auto upright = BoardSearch::Create({{u"ELEPHANT"}, 9, 4, 9, true});
	// The 9 by 4 space is cut down to the one column and eight rows in use.
	EXPECT_EQ(upright->cols, 1);
	EXPECT_EQ(upright->rows, 8);
}

TEST(BoardSearch, FirstWordGoesFlatAlongTheBottomWhenItFits) {
	for (int32_t seed = 1; seed <= 50; ++seed) {
		auto board = BoardSearch::Create({{u"WORD"}, 6, 5, seed, true});
		ASSERT_TRUE(board.has_value());
		// One row of four cells shows that the word lies flat, with the unused part of the 6 by 5
		// space trimmed off.
		EXPECT_EQ(board->rows, 1);
		EXPECT_EQ(board->cols, 4);
	}
}

TEST(BoardSearch, StoppedSearchGivesNothing) {
	std::stop_source stop;
	// The stop is requested before the search begins, so even an easy set must give nothing.
	stop.request_stop();
	EXPECT_FALSE(BoardSearch::Create({{u"CAT", u"DOG"}, 6, 6, 3, true}, stop.get_token()).has_value());
}

// Depth-first over every placement, in list order: whether any board exists.
bool AnyBoard(Board& board, const std::vector<std::u16string>& words, size_t next) {
	if (next == words.size()) {
		return true;
	}
	int numHorizontal = 0;
	auto placements =
	    board.GetPossibleStartingPlacements(static_cast<int>(words[next].size()), next == 0, numHorizontal);
	for (const Placement& placement : placements) {
		// The record must be pushed before the word is placed, or the undo would have no earlier
		// state to return to.
		board.PushUndoRecord();
		board.PlaceWordAt(words[next], placement);
		if (AnyBoard(board, words, next + 1)) {
			return true;
		}
		board.UndoChanges();
	}
	return false;
}

TEST(BoardSearch, FindsABoardWheneverOneExists) {
	Engine::Console::Capture quiet;
	std::mt19937 pick(99);
	int tight = 0;
	for (int round = 0; round < 4000; ++round) {
		int count = 2 + static_cast<int>(pick() % 5);
		std::vector<std::u16string> words;
		for (int i = 0; i < count; ++i) {
			words.push_back(RandomWord(pick, 1 + static_cast<int>(pick() % 4)));
		}
		// Sides of 2 to 4 cells and two to six words of up to four letters keep the exhaustive
		// search quick, and often leave too little room.
		int rows = 2 + static_cast<int>(pick() % 3);
		int cols = 2 + static_cast<int>(pick() % 3);
		// The board takes columns first, while the search input takes rows first.
		Board probe(cols, rows, BoardRandom(1));
		bool exists = AnyBoard(probe, words, 0);
		// The last flag alternates between rounds; either setting must agree with the exhaustive
		// answer.
		auto board = BoardSearch::Create({words, rows, cols, static_cast<int32_t>(round + 1), round % 2 == 0});
		ASSERT_EQ(board.has_value(), exists) << "round " << round;
		tight += exists ? 0 : 1;
	}
	EXPECT_GT(tight, 0) << "no case without a board was tried";
}

TEST(BoardSearch, StackedBoardAlwaysClears) {
	std::vector<std::u16string> words = {u"ANT", u"BEETLE", u"FLY", u"MOTH", u"WASP"};
	BoardData board = BoardSearch::CreateStackedBoard(words);
	ExpectFreshBoardShape(board);
	// The tagged copy can be checked in place of the real one because stacking has no seed to
	// match.
	ExpectClearsInReverseOrder(BoardSearch::CreateStackedBoard(Tagged(words)), words);
}

// Fifteen long words that only just fit 12 rows by 9 columns: most first tries run into a dead end.
const std::vector<std::u16string> TIGHT_WORDS = {u"SAVAGERY", u"FLATFOOT", u"WRANGLED", u"GRANDDAD", u"TRAILED",
                                                 u"SEEMING",  u"SCROLLS",  u"EXPERTS",  u"ISSUES",   u"UNPACK",
                                                 u"GLADE",    u"PROWL",    u"THESE",    u"GUSTS",    u"ADOPT"};

// The set has 97 letters for 108 cells. At least one of the twenty seeds must have needed a
// restart, and the same seed must still give the same board, so a restart may not depend on
// timing.
TEST(BoardSearch, TightSetsStartOverAndStillGiveOneBoardPerSeed) {
	int restarted = 0;
	for (int32_t seed = 1; seed <= 20; ++seed) {
		BoardSearch::Input input{TIGHT_WORDS, 12, 9, seed, true};
		BoardSearch::Stats stats;
		auto board = BoardSearch::Create(input, {}, &stats);
		ASSERT_TRUE(board.has_value()) << "seed " << seed;
		restarted += stats.restarts > 0 ? 1 : 0;
		EXPECT_EQ(board, BoardSearch::Create(input)) << "seed " << seed;
		ExpectFreshBoardShape(*board);
		BoardSearch::Input taggedInput = input;
		taggedInput.words = Tagged(TIGHT_WORDS);
		auto tagged = BoardSearch::Create(taggedInput);
		ASSERT_TRUE(tagged.has_value());
		ExpectClearsInReverseOrder(*tagged, TIGHT_WORDS);
	}
	EXPECT_GT(restarted, 0) << "no seed needed a fresh start";
}

TEST(BoardSearch, ALimitOfPlacementsGivesTheUnlimitedBoardOrGivesUp) {
	// The creator tries a short search before a worker's: what it keeps must be the worker's board.
	int gaveUp = 0, found = 0;
	for (int32_t seed = 1; seed <= 20; ++seed) {
		for (int64_t limit : {50, 100, 250, 1000}) {
			BoardSearch::Input limited{TIGHT_WORDS, 12, 9, seed, true};
			limited.nodeLimit = limit;
			BoardSearch::Stats stats;
			auto board = BoardSearch::Create(limited, {}, &stats);
			if (!board) {
				// Giving up at the limit says nothing about whether a board exists, so it must not
				// be reported as a proof.
				EXPECT_TRUE(stats.reachedLimit) << "seed " << seed << " limit " << limit;
				EXPECT_FALSE(stats.provedImpossible) << "seed " << seed << " limit " << limit;
				++gaveUp;
				continue;
			}
			// This input leaves the limit at its default; a board found under a limit has to be
			// exactly the one found here.
			EXPECT_EQ(board, BoardSearch::Create({TIGHT_WORDS, 12, 9, seed, true})) << "seed " << seed;
			++found;
		}
	}
	EXPECT_GT(gaveUp, 0);
	EXPECT_GT(found, 0);
	// A size that cannot fit is still proved so under a limit it does not reach.
	BoardSearch::Input tooSmall{TIGHT_WORDS, 10, 9, 5, true};
	tooSmall.nodeLimit = 100;
	BoardSearch::Stats stats;
	Engine::Console::Capture quiet;
	EXPECT_FALSE(BoardSearch::Create(tooSmall, {}, &stats).has_value());
	EXPECT_TRUE(stats.provedImpossible);
	EXPECT_FALSE(stats.reachedLimit);
}

TEST(BoardSearch, SizeThatCannotFitIsProvedWithoutAStop) {
	Engine::Console::Capture quiet;
	struct Case {
		const char* name;
		int rows;
		int cols;
	};
	// Too narrow: the four eight-letter words must stand upright, and then the rest find no room.
	for (const Case& item : {Case{"fewer cells than letters", 10, 9}, Case{"too narrow to lie flat", 14, 7}}) {
		// The 14 by 7 case has 98 cells for 97 letters, so counting cells cannot rule it out; the
		// proof has to come from the placements. No stop token is passed, so the search must end
		// by itself.
		BoardSearch::Stats stats;
		auto board = BoardSearch::Create({TIGHT_WORDS, item.rows, item.cols, 5, true}, {}, &stats);
		EXPECT_FALSE(board.has_value()) << item.name;
		EXPECT_TRUE(stats.provedImpossible) << item.name;
	}
}

} // namespace
} // namespace Gridwell
