#pragma once

#include "play/board/BoardRandom.h"

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace Gridwell {

// One cell of the working board; x is the column from the left, y the row from the bottom.
struct Cell {
	int x = 0;
	int y = 0;
	char16_t letter = 0;

	bool IsEmpty() const { return letter == 0; }
};

// Where and how a word goes onto the working board.
struct Placement {
	enum class Type { Horizontal = 0, Vertical = 1, ShiftLeft = 2, ShiftRight = 3 };

	Cell cell;
	Type type = Type::Horizontal;
};

// The value a cell or a column flag had before an attempt changed it.
struct CellUndo {
	int x = 0;
	int y = 0;
	char16_t letter = 0;
};

struct PVUndo {
	int index = 0;
	bool value = false;
};

struct Undo {
	enum class Type { Cell = 0, PlacedVertical = 1 };

	std::variant<CellUndo, PVUndo> entry;

	Type UndoType() const { return std::holds_alternative<CellUndo>(entry) ? Type::Cell : Type::PlacedVertical; }
};

// The board a generation works on. Every placement opens room for its word exactly as removing
// the word would close it again, and records what it changed in the top undo record. Private to
// one generation: one thread, no sharing.
class Board {
public:
	Board(int xCells, int yCells, BoardRandom rand);

	// Placements.
	// Every legal placement of a word of the given length, verticals and shifts first.
	std::vector<Placement> GetPossibleStartingPlacements(int wordLength, bool firstWord, int& numHorizontal) const;
	// Index of the entry whose column is nearest to the top letters' column nearest the centre.
	int FindNearestCol(const std::vector<Placement>& placements) const;
	// Draws the direction and writes the word, recording undo in the top record.
	void PlaceWordAt(std::u16string_view word, const Placement& placement);

	// Undo.
	void PushUndoRecord();
	// Restores every entry of the top record and pops it.
	void UndoChanges();

	// Cells. GetCell adds empty rows on top when y lies above the board.
	Cell& GetCell(int x, int y);
	const Cell& CellAt(int x, int y) const { return grid[x][y]; }

	int xCells = 0;
	int yCells = 0;
	std::vector<std::vector<Cell>> grid;
	BoardRandom rand;
	std::vector<bool> placedVerticals;
	std::vector<std::vector<Undo>> undos;

private:
	void PushLettersUp(int x, int y, int numSpaces);
	void ShiftColumnsRight(int col);
	void ShiftColumnsLeft(int col);
	void CopyColumn(int from, int to, bool emptySource);
	void ChangePlacedVertical(int col, bool value);
	void SetCellLetter(Cell& cell, char16_t letter);
	void SetUndoForCell(const Cell& cell);
	void SetUndoForPV(int col);

	// Which undo record last saved a cell or a flag: one saved value per key and record.
	std::vector<std::vector<uint64_t>> cellStamps;
	std::vector<uint64_t> flagStamps;
	std::vector<uint64_t> recordIds;
	uint64_t nextRecordId = 1;
};

} // namespace Gridwell
