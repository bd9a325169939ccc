/*
 * Turns words on the board into mouse input. A word's cells are listed in letter order, then
 * pressed, dragged through and released, with a frame after each event, and this repeats on the
 * first remaining word until the level is complete.
 */
#include "GridPlay.h"

#include "tests/support/HeadlessUi.h"

namespace QuillTest {

std::vector<CellPos> CellsOf(const Gridwell::SelectableWord& word) {
	const int n = static_cast<int>(word.word.size());
	std::vector<CellPos> cells;
	for (int k = 0; k < n; ++k) {
		// A reversed word has its first letter at the far end: with 4 letters, k = 0 gives offset
		// 3 and k = 3 gives offset 0.
		const int offset = word.isReversed ? n - 1 - k : k;
		cells.push_back(word.isVertical ? CellPos{word.startRow + offset, word.startCol}
		                                : CellPos{word.startRow, word.startCol + offset});
	}
	return cells;
}

void Swipe(Launch& launch, Gridwell::GridHandler& grid, const std::vector<CellPos>& cells) {
	auto at = [&](const CellPos& cell) {
		return grid.GridRect()->LocalToScreenPoint(grid.GetCellPosition(cell.first, cell.second));
	};
	FeedMouse(SDL_MOUSEBUTTONDOWN, at(cells.front()));
	launch.Frame();
	for (size_t i = 1; i < cells.size(); ++i) {
		for (int step = 1; step <= 3; ++step) {
			FeedMouse(SDL_MOUSEMOTION, at(cells[i - 1]) + (at(cells[i]) - at(cells[i - 1])) * (step / 3.0f));
			launch.Frame();
		}
	}
	FeedMouse(SDL_MOUSEBUTTONUP, at(cells.back()));
	launch.Frame();
}

void SwipeToTheEnd(Launch& launch, Gridwell::GridHandler& grid, Gridwell::ActiveLevel& level) {
	for (int guard = 0; guard < 20 && !level.IsCompleted(); ++guard) {
		// Looked up again on each try, because a swipe may have changed the list.
		const auto& words = level.levelSaveData->SelectableWords;
		if (words.empty()) {
			launch.Settle(1.5);
			continue;
		}
		Swipe(launch, grid, CellsOf(words.front()));
		launch.Settle(1.2);
	}
}

} // namespace QuillTest
