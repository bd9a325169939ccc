#include "play/board/Board.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace Gridwell {

namespace {

constexpr int UNSET = -1;

} // namespace

Board::Board(int xCells, int yCells, BoardRandom rand)
    : xCells(std::max(0, xCells)), yCells(std::max(0, yCells)), rand(rand) {
	letters.assign(static_cast<size_t>(this->xCells) * this->yCells, 0);
	cellStamps.assign(letters.size(), 0);
	heights.assign(this->xCells, 0);
	heightStamps.assign(this->xCells, 0);
	placedVerticals.assign(this->xCells, 0);
	flagStamps.assign(this->xCells, 0);
}

void Board::GetPossibleStartingPlacements(int wordLength, bool firstWord, std::vector<Placement>& placements,
                                          int& numHorizontal) const {
	placements.clear();
	numHorizontal = 0;
	if (yCells == 0) {
		return;
	}
	int top = 0;
	int bottomEmptyTotal = 0;
	for (int x = 0; x < xCells; ++x) {
		top = std::max(top, heights[x]);
		bottomEmptyTotal += heights[x] == 0 ? 1 : 0;
	}
	// Verticals start on a letter (or, for the first word, on the bottom row), so no row above
	// the highest letter has one. The bottom row also holds the shifts.
	int emptyLeft = 0;
	for (int x = 0; x < xCells; ++x) {
		int height = heights[x];
		bool hasLetter = height > 0;
		Cell cell{x, 0, hasLetter ? Letter(x, 0) : char16_t(0)};
		if (!placedVerticals[x] && yCells - height >= wordLength && (hasLetter || firstWord)) {
			placements.push_back({cell, Placement::Type::Vertical});
		}
		if (hasLetter && yCells >= wordLength) {
			int emptyRight = bottomEmptyTotal - emptyLeft;
			if (emptyLeft >= 1 && x < xCells - 1 && heights[x + 1] > 0) {
				placements.push_back({cell, Placement::Type::ShiftLeft});
			}
			if (emptyRight >= 1 && x >= 1 && heights[x - 1] > 0) {
				placements.push_back({cell, Placement::Type::ShiftRight});
			}
		}
		emptyLeft += hasLetter ? 0 : 1;
	}
	// Above the bottom row a vertical starts on one of the column's letters, so a column takes
	// one at each of its letters or none at all.
	// Local pointers: the pushes below would otherwise make the compiler reload them every cell.
	const int* columnHeights = heights.data();
	const uint8_t* hasVertical = placedVerticals.data();
	for (int y = 1; y < top; ++y) {
		for (int x = 0; x < xCells; ++x) {
			int height = columnHeights[x];
			if (y < height && !hasVertical[x] && yCells - height >= wordLength) {
				placements.push_back({Cell{x, y, Letter(x, y)}, Placement::Type::Vertical});
			}
		}
	}
	// A horizontal word must rest on letters or the bottom row in every column it crosses, so no
	// row above the highest letter has one.
	for (int y = std::min(yCells - 1, top); y >= 0; --y) {
		int runLength = 0;
		int letterDistance = y > 0 ? 1 : UNSET;
		for (int x = xCells - 1; x >= 0; --x) {
			int height = columnHeights[x];
			bool hasLetter = y < height;
			// Room at the top of the column, and the new letter would rest on a letter.
			bool canSlideIn = std::max(y, height) < yCells && (y == 0 || height >= y);
			runLength = canSlideIn ? runLength + 1 : 0;
			bool mayStartHere = true;
			if (firstWord || hasLetter) {
				letterDistance = 1;
			} else if (letterDistance == UNSET) {
				mayStartHere = false;
			} else {
				++letterDistance;
			}
			if (mayStartHere && letterDistance <= wordLength && runLength >= wordLength) {
				placements.push_back({Cell{x, y, hasLetter ? Letter(x, y) : char16_t(0)}, Placement::Type::Horizontal});
				++numHorizontal;
			}
		}
	}
}

std::vector<Placement> Board::GetPossibleStartingPlacements(int wordLength, bool firstWord, int& numHorizontal) const {
	std::vector<Placement> placements;
	GetPossibleStartingPlacements(wordLength, firstWord, placements, numHorizontal);
	return placements;
}

int Board::FindNearestCol(const std::vector<Placement>& placements) const {
	int centre = xCells / 2;
	int top = 0;
	for (int x = 0; x < xCells; ++x) {
		top = std::max(top, heights[x]);
	}
	// The letters of the top row stand in the highest columns.
	int reference = -1;
	for (int x = 0; top > 0 && x < xCells; ++x) {
		if (heights[x] == top && (reference < 0 || std::abs(x - centre) < std::abs(reference - centre))) {
			reference = x;
		}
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
	bool horizontal = placement.type == Placement::Type::Horizontal;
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
		int targetX = horizontal ? x + i : x;
		int targetY = horizontal ? y : y + i;
		if (horizontal) {
			PushLettersUp(targetX, targetY, 1);
		}
		if (targetY >= yCells) {
			AddRows(targetY + 1 - yCells);
		}
		SetLetter(targetX, targetY, forwards ? word[i] : word[length - 1 - i]);
		if (targetY >= heights[targetX]) {
			SetHeight(targetX, targetY + 1);
		}
	}
	if (!horizontal) {
		ChangePlacedVertical(x, true);
	}
}

void Board::PushUndoRecord() {
	undos.push_back(UndoRecord{static_cast<uint32_t>(undoEntries.size()), nextRecordId++});
}

void Board::UndoChanges() {
	if (undos.empty()) {
		return;
	}
	uint32_t first = undos.back().firstEntry;
	for (size_t i = undoEntries.size(); i > first; --i) {
		const UndoEntry& entry = undoEntries[i - 1];
		if (entry.target >= 0) {
			letters[entry.target] = static_cast<char16_t>(entry.value);
		} else if (entry.target >= -xCells) {
			heights[-1 - entry.target] = entry.value;
		} else {
			placedVerticals[-1 - xCells - entry.target] = entry.value != 0;
		}
	}
	undoEntries.resize(first);
	undos.pop_back();
}

Cell Board::GetCell(int x, int y) {
	if (y >= yCells) {
		AddRows(y + 1 - yCells);
	}
	return CellAt(x, y);
}

void Board::PutLetter(int x, int y, char16_t letter) {
	if (y >= yCells) {
		AddRows(y + 1 - yCells);
	}
	letters[Index(x, y)] = letter;
	int height = 0;
	while (height < yCells && Letter(x, height) != 0) {
		++height;
	}
	heights[x] = height;
}

void Board::AddRows(int rows) {
	int oldRows = yCells;
	int newRows = yCells + rows;
	std::vector<char16_t> grown(static_cast<size_t>(xCells) * newRows, 0);
	std::vector<uint32_t> grownStamps(grown.size(), 0);
	for (int x = 0; x < xCells; ++x) {
		std::copy_n(letters.begin() + static_cast<std::ptrdiff_t>(x) * oldRows, oldRows,
		            grown.begin() + static_cast<std::ptrdiff_t>(x) * newRows);
		std::copy_n(cellStamps.begin() + static_cast<std::ptrdiff_t>(x) * oldRows, oldRows,
		            grownStamps.begin() + static_cast<std::ptrdiff_t>(x) * newRows);
	}
	// Saved cells keep pointing at the same cell in the taller layout.
	for (UndoEntry& entry : undoEntries) {
		if (entry.target >= 0 && oldRows > 0) {
			entry.target = entry.target / oldRows * newRows + entry.target % oldRows;
		}
	}
	letters = std::move(grown);
	cellStamps = std::move(grownStamps);
	yCells = newRows;
}

void Board::PushLettersUp(int x, int y, int numSpaces) {
	// The letters from (x, y) up to the column's first empty cell move up as one, top first; the
	// cells they leave keep their letters until the caller writes over them.
	int height = heights[x];
	if (y >= height) {
		return;
	}
	if (height + numSpaces > yCells) {
		AddRows(height + numSpaces - yCells);
	}
	for (int row = height - 1; row >= y; --row) {
		SetLetter(x, row + numSpaces, Letter(x, row));
	}
	SetHeight(x, height + numSpaces);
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
	// Above both heights every cell of both columns is empty already.
	int rows = std::max(heights[from], heights[to]);
	for (int y = 0; y < rows; ++y) {
		SetLetter(to, y, Letter(from, y));
	}
	SetHeight(to, heights[from]);
	ChangePlacedVertical(to, placedVerticals[from]);
	if (emptySource) {
		for (int y = 0; y < heights[from]; ++y) {
			SetLetter(from, y, 0);
		}
		SetHeight(from, 0);
	}
}

void Board::ChangePlacedVertical(int col, bool value) {
	if (placedVerticals[col] == value) {
		return;
	}
	Record(-1 - xCells - col, flagStamps[col], placedVerticals[col] ? 1 : 0);
	placedVerticals[col] = value;
}

void Board::SetLetter(int x, int y, char16_t letter) {
	size_t index = Index(x, y);
	// An unchanged cell needs no undo entry: restoring it would write the same letter.
	if (letters[index] == letter) {
		return;
	}
	Record(static_cast<int32_t>(index), cellStamps[index], letters[index]);
	letters[index] = letter;
}

void Board::SetHeight(int x, int height) {
	if (heights[x] == height) {
		return;
	}
	Record(-1 - x, heightStamps[x], heights[x]);
	heights[x] = height;
}

void Board::Record(int32_t target, uint32_t& stamp, int32_t value) {
	if (undos.empty() || stamp == undos.back().id) {
		return;
	}
	stamp = undos.back().id;
	undoEntries.push_back(UndoEntry{target, value});
}

} // namespace Gridwell
