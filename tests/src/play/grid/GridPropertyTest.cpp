/*
 * Plays thousands of random crushes and shuffles on a real grid and compares it after each move
 * with a reference board. The reference is changed by the plain board functions, while the grid
 * goes through its animated path on the board held in the level's save data. After each move the
 * frames run until the grid is still, then both the data and the shown cells must match the
 * reference. One seeded generator drives all the choices, so their order of calls decides which
 * moves are played.
 */
#include "BoardCrush.h"
#include "GridFixture.h"
#include "play/board/BoardSearch.h"
#include "play/board/BoardSizePolicy.h"
#include "play/sources/ChapterFile.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace Gridwell::Testing {
namespace {

// Long seeded runs of crushes and shuffles over boards of shipped levels, on the manual clock.
class GridPropertyTest : public GridFixture {
protected:
	// Nothing here reads the screen, so a tiny window keeps the frames cheap.
	Engine::App::Options WindowOptions() const override { return QuillTest::HeadlessOptions(32, 32); }

	static std::vector<std::vector<std::string>> ShippedLevelWords(int chapters) {
		std::vector<std::vector<std::string>> levels;
		const char* root = std::getenv("QUILLMOOR_RESOURCES");
		for (int chapter = 1; chapter <= chapters; ++chapter) {
			std::ifstream file(std::filesystem::path(root ? root : "resources") / "LevelFiles" /
			                   ("Word_" + std::to_string(chapter) + ".json"));
			std::stringstream text;
			text << file.rdbuf();
			for (const LevelFileInfo& category : ChapterFile::Parse(text.str())) {
				for (const auto& level : category.l) {
					levels.push_back(level.r);
				}
			}
		}
		return levels;
	}

	// Searches for an 8 x 8 layout with the given seed. When the search finds none, the words are
	// stacked instead, so the caller gets a board either way.
	static BoardData MakeBoard(const std::vector<std::string>& words, int32_t seed) {
		std::vector<std::u16string> letters;
		for (const std::string& word : BoardSizePolicy::OrderForFirstBoard(words)) {
			letters.push_back(BoardData::ToBoardWord(word));
		}
		std::optional<BoardData> board = BoardSearch::Create({letters, 8, 8, seed, true});
		return board ? *board : BoardSearch::CreateStackedBoard(letters);
	}

	// A straight run from a random letter, rightwards or upwards, up to four letters, stopping at a blank.
	static std::vector<CellPos> RandomRun(const BoardData& board, std::mt19937& random) {
		std::vector<CellPos> letters;
		for (int row = 0; row < board.rows; ++row) {
			for (int col = 0; col < board.cols; ++col) {
				if (board.board[row][col] != 0) {
					letters.emplace_back(row, col);
				}
			}
		}
		if (letters.empty()) {
			return {};
		}
		// The empty check above is needed here: size() - 1 on an empty list would wrap round to a
		// huge index.
		auto [row, col] = letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(random)];
		bool vertical = random() % 2 == 0;
		int length = std::uniform_int_distribution<int>(1, 4)(random);
		std::vector<CellPos> run;
		for (int i = 0; i < length; ++i) {
			int r = vertical ? row + i : row, c = vertical ? col : col + i;
			// The start cell holds a letter, so the run has at least one cell. An empty run
			// therefore means a board without letters.
			if (r >= board.rows || c >= board.cols || board.board[r][c] == 0) {
				break;
			}
			run.emplace_back(r, c);
		}
		return run;
	}

	// The same letters over the same cells, reordered: a regenerated board that always fits.
	static BoardData Reordered(const BoardData& board, std::mt19937& random) {
		std::vector<char16_t> letters;
		for (const auto& row : board.board) {
			for (char16_t c : row) {
				if (c != 0) {
					letters.push_back(c);
				}
			}
		}
		std::shuffle(letters.begin(), letters.end(), random);
		BoardData result = board;
		size_t next = 0;
		for (auto& row : result.board) {
			for (char16_t& c : row) {
				// Letters were collected from the same non-blank cells, so there is exactly one
				// for each cell filled here and next cannot run past the end.
				if (c != 0) {
					c = letters[next++];
				}
			}
		}
		return result;
	}

	// Frames until every move has ended; in every frame without moving tiles the cells equal the board.
	void RunUntilStill(int& badFrames) {
		// Three quiet frames in a row count as still. The 400 frame limit, about 13 seconds of
		// game time, keeps a grid that doesn't settle from hanging the test.
		int still = 0;
		for (int i = 0; i < 400 && still < 3; ++i) {
			Frame(1.0 / 30);
			if (grid->numTilesMoving == 0) {
				badFrames += CellRows() != BoardRows(*state->boardData);
				// A shuffle can have frames in which no tile moves, so the count starts again
				// while it is on.
				still = grid->IsShuffling() ? 0 : still + 1;
			} else {
				still = 0;
			}
		}
	}

	std::shared_ptr<LevelSaveData> state;
};

TEST_F(GridPropertyTest, TheCellsFollowTheReferenceCrushThroughThousandsOfMoves) {
	std::mt19937 random(20261227);
	std::vector<std::vector<std::string>> levels = ShippedLevelWords(10);
	ASSERT_GE(levels.size(), 60u);
	int moves = 0, crushes = 0, shuffles = 0, badFrames = 0, mismatches = 0;
	for (size_t index = 0; index < levels.size() && moves < 4000; ++index) {
		BoardData reference = MakeBoard(levels[index], static_cast<int32_t>(index + 1));
		state = Show(reference, static_cast<int>(index + 1));
		for (int step = 0; step < 60 && moves < 4000; ++step, ++moves) {
			if (random() % 6 == 0) {
				reference = Reordered(*state->boardData, random);
				// The save data gets its own copy, so a later RemoveWord on the reference leaves
				// the grid's board alone.
				state->boardData = std::make_shared<BoardData>(reference);
				grid->SetIsShuffling(true);
				grid->NotifyRenewBoard(state);
				++shuffles;
			} else {
				// The run is drawn from the grid's board, which equals the reference here because
				// a mismatch ends the level.
				std::vector<CellPos> run = RandomRun(*state->boardData, random);
				if (run.empty()) {
					break;
				}
				BoardCrush::RemoveWord(reference, run);
				grid->NotifyWordFound(run);
				++crushes;
			}
			RunUntilStill(badFrames);
			if (*state->boardData != reference || CellRows() != BoardRows(reference)) {
				++mismatches;
				ADD_FAILURE() << "level " << index + 1 << " move " << step;
				// Every later move on this board would inherit the difference, so the rest of the
				// level is given up.
				break;
			}
		}
		ExpectTilesOnTheirCells();
	}
	// With one move in six a shuffle, 4000 moves give about 3300 crushes and 670 shuffles. The
	// lower bounds show that both kinds really ran.
	EXPECT_GE(crushes, 1500);
	EXPECT_GE(shuffles, 200);
	EXPECT_EQ(badFrames, 0);
	EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace Gridwell::Testing
