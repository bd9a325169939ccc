#include "play/board/Board.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace Gridwell {

Board::Board(int xCells, int yCells, BoardRandom rand)
    : xCells(std::max(0, xCells)), yCells(std::max(0, yCells)), rand(rand) {
	grid.resize(this->xCells);
	cellStamps.assign(this->xCells, std::vector<uint64_t>(this->yCells, 0));
	for (int x = 0; x < this->xCells; ++x) {
		grid[x].resize(this->yCells);
		for (int y = 0; y < this->yCells; ++y) {
			grid[x][y] = Cell{x, y, 0};
		}
	}
	placedVerticals.assign(this->xCells, false);
	flagStamps.assign(this->xCells, 0);
}

std::vector<Placement> Board::GetPossibleStartingPlacements(int wordLength, bool firstWord, int& numHorizontal) const {
	numHorizontal = 0;
	// Built in scan order and reversed at the end: each of these goes to the front of the list.
	std::vector<Placement> front;
	std::vector<Placement> horizontals;
	std::vector<int> emptyCount(xCells, 0);
	for (int y = yCells - 1; y >= 0; --y) {
		int runLength = 0;
		int emptyBottomSeen = 0;
		int bottomEmptyTotal = 0;
		std::optional<int> letterDistance;
		if (y > 0) {
			letterDistance = 1;
		} else {
			for (int x = 0; x < xCells; ++x) {
				bottomEmptyTotal += grid[x][0].IsEmpty() ? 1 : 0;
			}
		}
		for (int x = xCells - 1; x >= 0; --x) {
			const Cell& cell = grid[x][y];
			if (cell.IsEmpty()) {
				++emptyCount[x];
				if (y == 0) {
					++emptyBottomSeen;
				}
			} else if (y == 0 && yCells >= wordLength) {
				if (emptyBottomSeen >= 1 && x >= 1 && !grid[x - 1][0].IsEmpty()) {
					front.push_back({cell, Placement::Type::ShiftRight});
				}
				if (bottomEmptyTotal - emptyBottomSeen >= 1 && x < xCells - 1 && !grid[x + 1][0].IsEmpty()) {
					front.push_back({cell, Placement::Type::ShiftLeft});
				}
			}
			if (emptyCount[x] >= 1 && (y == 0 || !grid[x][y - 1].IsEmpty())) {
				++runLength;
			} else {
				runLength = 0;
			}
			bool mayStartHere = true;
			if (firstWord || !cell.IsEmpty()) {
				letterDistance = 1;
			} else if (!letterDistance) {
				mayStartHere = false;
			} else {
				++*letterDistance;
			}
			if (mayStartHere && *letterDistance <= wordLength && runLength >= wordLength) {
				horizontals.push_back({cell, Placement::Type::Horizontal});
				++numHorizontal;
			}
			if (!placedVerticals[x] && emptyCount[x] >= wordLength && (!cell.IsEmpty() || (firstWord && y == 0))) {
				front.push_back({cell, Placement::Type::Vertical});
			}
		}
	}
	std::reverse(front.begin(), front.end());
	front.insert(front.end(), horizontals.begin(), horizontals.end());
	return front;
}

int Board::FindNearestCol(const std::vector<Placement>& placements) const {
	int centre = xCells / 2;
	int reference = -1;
	for (int y = yCells - 1; y >= 0 && reference < 0; --y) {
		int best = -1;
		for (int x = 0; x < xCells; ++x) {
			if (!grid[x][y].IsEmpty() && (best < 0 || std::abs(x - centre) < std::abs(best - centre))) {
				best = x;
			}
		}
		reference = best;
	}
	int chosen = 0;
	for (int i = 1; i < static_cast<int>(placements.size()); ++i) {
		int distance = std::abs(placements[i].cell.x - reference);
		int chosenDistance = std::abs(placements[chosen].cell.x - reference);
		// Equal distances go to the entry nearer the centre column.
		if (distance < chosenDistance ||
		    (distance == chosenDistance &&
		     std::abs(placements[i].cell.x - centre) < std::abs(placements[chosen].cell.x - centre))) {
			chosen = i;
		}
	}
	return chosen;
}

void Board::PlaceWordAt(std::u16string_view word, const Placement& placement) {
	int length = static_cast<int>(word.size());
	int x = placement.cell.x;
	int y = placement.cell.y;
	switch (placement.type) {
	case Placement::Type::ShiftRight:
		ShiftColumnsRight(x);
		break;
	case Placement::Type::ShiftLeft:
		ShiftColumnsLeft(x);
		break;
	case Placement::Type::Vertical:
		PushLettersUp(x, y, length);
		break;
	case Placement::Type::Horizontal:
		break;
	}
	bool forwards = rand.Range(0, 2) == 1;
	for (int i = 0; i < length; ++i) {
		bool horizontal = placement.type == Placement::Type::Horizontal;
		int targetX = horizontal ? x + i : x;
		int targetY = horizontal ? y : y + i;
		if (horizontal) {
			PushLettersUp(targetX, targetY, 1);
		}
		SetCellLetter(GetCell(targetX, targetY), forwards ? word[i] : word[length - 1 - i]);
	}
	if (placement.type != Placement::Type::Horizontal) {
		ChangePlacedVertical(x, true);
	}
}

void Board::PushUndoRecord() {
	undos.emplace_back();
	recordIds.push_back(nextRecordId++);
}

void Board::UndoChanges() {
	if (undos.empty()) {
		return;
	}
	for (const Undo& undo : undos.back()) {
		if (const CellUndo* cell = std::get_if<CellUndo>(&undo.entry)) {
			grid[cell->x][cell->y].letter = cell->letter;
		} else {
			const PVUndo& flag = std::get<PVUndo>(undo.entry);
			placedVerticals[flag.index] = flag.value;
		}
	}
	undos.pop_back();
	recordIds.pop_back();
}

Cell& Board::GetCell(int x, int y) {
	while (y >= yCells) {
		for (int column = 0; column < xCells; ++column) {
			grid[column].push_back(Cell{column, yCells, 0});
			cellStamps[column].push_back(0);
		}
		++yCells;
	}
	return grid[x][y];
}

void Board::PushLettersUp(int x, int y, int numSpaces) {
	// The run of letters from (x, y) up to the first empty cell moves up as one, top first.
	int top = y;
	while (!GetCell(x, top).IsEmpty()) {
		++top;
	}
	for (int row = top - 1; row >= y; --row) {
		char16_t letter = grid[x][row].letter;
		SetCellLetter(GetCell(x, row + numSpaces), letter);
	}
}

void Board::ShiftColumnsRight(int col) {
	for (int i = xCells - 2; i >= col; --i) {
		CopyColumn(i, i + 1, i == col);
	}
}

void Board::ShiftColumnsLeft(int col) {
	for (int i = 1; i <= col; ++i) {
		CopyColumn(i, i - 1, i == col);
	}
}

void Board::CopyColumn(int from, int to, bool emptySource) {
	for (int y = 0; y < yCells; ++y) {
		SetCellLetter(grid[to][y], grid[from][y].letter);
	}
	ChangePlacedVertical(to, placedVerticals[from]);
	if (emptySource) {
		for (int y = 0; y < yCells; ++y) {
			SetCellLetter(grid[from][y], 0);
		}
	}
}

void Board::ChangePlacedVertical(int col, bool value) {
	if (placedVerticals[col] == value) {
		return;
	}
	SetUndoForPV(col);
	placedVerticals[col] = value;
}

void Board::SetCellLetter(Cell& cell, char16_t letter) {
	// An unchanged cell needs no undo entry: restoring it would write the same letter.
	if (cell.letter == letter) {
		return;
	}
	SetUndoForCell(cell);
	cell.letter = letter;
}

void Board::SetUndoForCell(const Cell& cell) {
	if (undos.empty() || cellStamps[cell.x][cell.y] == recordIds.back()) {
		return;
	}
	cellStamps[cell.x][cell.y] = recordIds.back();
	undos.back().push_back(Undo{CellUndo{cell.x, cell.y, cell.letter}});
}

void Board::SetUndoForPV(int col) {
	if (undos.empty() || flagStamps[col] == recordIds.back()) {
		return;
	}
	flagStamps[col] = recordIds.back();
	undos.back().push_back(Undo{PVUndo{col, placedVerticals[col]}});
}

} // namespace Gridwell
