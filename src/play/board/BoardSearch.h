#pragma once

#include "play/board/Board.h"
#include "play/board/BoardData.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Gridwell {

// The board generator's search, without threads or scene: packs words, in placement order, by
// recursive backtracking over the placements of the working board. A board made this way is
// cleared by finding its words in the reverse order of their placement. Shapes shown to lead
// nowhere are remembered, branches that counting proves hopeless are cut, and an attempt that
// runs past a short budget of placements starts again with a fresh seed drawn from its own, so
// the same seed still gives the same board. Failing without being stopped means no board of this
// size exists. Pure and reentrant; the stop token is polled at every recursion level and before
// every attempt.
class BoardSearch {
public:
	struct Input {
		std::vector<std::u16string> words;
		int rows = 0;
		int cols = 0;
		// 0 seeds from the clock.
		int32_t seed = 0;
		bool isFirstTime = true;
		// Placements the search may spend in all; 0 for no limit. A search that reaches it gives up
		// without a board, and a board found under it is the one the search without a limit finds.
		int64_t nodeLimit = 0;
	};

	// What one search did, for measurements.
	struct Stats {
		// Words of the result that lie flat; 0 without a result.
		int horizontalWords = 0;
		// Placements tried.
		int64_t nodes = 0;
		// Fresh starts after a short budget ran out.
		int restarts = 0;
		// The search ran to its end without a board: the words cannot fit this size.
		bool provedImpossible = false;
		// The search gave up at the input's limit of placements.
		bool reachedLimit = false;
	};

	// The trimmed board, or nothing when the words do not fit or the search was stopped.
	static std::optional<BoardData> Create(const Input& input, std::stop_token stop = {}, Stats* stats = nullptr);

	// A board that always exists: one column per word, each word read upwards from the bottom row.
	static BoardData CreateStackedBoard(const std::vector<std::u16string>& words);

	// Working board to result: columns with an empty bottom cell and empty top rows removed.
	static BoardData CreateBoardData(const Board& board);
};

} // namespace Gridwell
