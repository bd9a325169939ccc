#pragma once

#include "data/levels/LevelSaveData.h"

#include <array>
#include <string>
#include <vector>

namespace Gridwell {

struct BoardData;

// The level words that lie intact on the board in one straight run, worked out from the board
// alone. Cells are visited bottom row first, left to right; from each cell one horizontal and
// then one vertical run is scanned, and along a run the shortest word that completes first wins,
// so a shorter level word hides a longer one in the same run until it is gone.
class SelectableWords {
public:
	// unfoundWords in the level's word order (shortest first); each word is listed once at most.
	static std::vector<SelectableWord> Find(const BoardData& board, const std::vector<std::string>& unfoundWords);

	// A swipe of at least three cells that went upward or leftward: its first cell lies on a lower
	// row or a higher column than its second. Cells are [row, column], row 0 at the bottom.
	static bool IsReversedSwipe(const std::vector<std::array<int, 2>>& cells);
};

} // namespace Gridwell
