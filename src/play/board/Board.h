#pragma once

#include "play/board/BoardRandom.h"

#include <cstdint>
#include <string_view>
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

// The board a generation works on. Every placement opens room for its word exactly as removing
// the word would close it again, and records what it changed in the top undo record. Letters
// are packed at the bottom of their columns, so a column's height says which of its cells hold
// letters; the search reads heights and flags only, the letters are kept for the result.
// Private to one generation: one thread, no sharing.
class Board {
public:
	// One undo record: the entries from firstEntry on belong to it.
	struct UndoRecord {
		uint32_t firstEntry = 0;
		uint32_t id = 0;
	};

	Board(int xCells, int yCells, BoardRandom rand);

	// Placements.
	// Every legal placement of a word of the given length into placements (emptied first):
	// verticals and shifts first, bottom row first and left to right, then the horizontals, top
	// row first and right to left. Allocates only when placements must grow.
	void GetPossibleStartingPlacements(int wordLength, bool firstWord, std::vector<Placement>& placements,
	                                   int& numHorizontal) const;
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
	Cell GetCell(int x, int y);
	Cell CellAt(int x, int y) const { return Cell{x, y, Letter(x, y)}; }
	char16_t Letter(int x, int y) const { return letters[Index(x, y)]; }
	// Sets a cell outside any attempt, without undo: for boards built by hand.
	void PutLetter(int x, int y, char16_t letter);
	// Cells of the column below its first empty one, counted from the bottom.
	int Height(int x) const { return heights[x]; }

	int xCells = 0;
	int yCells = 0;
	BoardRandom rand;
	// 1 where the column holds its upright word (bytes: the search reads them at every step).
	std::vector<uint8_t> placedVerticals;
	std::vector<UndoRecord> undos;

private:
	// A changed cell (index >= 0), column height (-1 - column) or column flag (-1 - xCells - column).
	struct UndoEntry {
		int32_t target = 0;
		int32_t value = 0;
	};

	size_t Index(int x, int y) const { return static_cast<size_t>(x) * static_cast<size_t>(yCells) + y; }
	void AddRows(int rows);
	void PushLettersUp(int x, int y, int numSpaces);
	void ShiftColumnsRight(int col);
	void ShiftColumnsLeft(int col);
	void CopyColumn(int from, int to, bool emptySource);
	void ChangePlacedVertical(int col, bool value);
	void SetLetter(int x, int y, char16_t letter);
	void SetHeight(int x, int height);
	void Record(int32_t target, uint32_t& stamp, int32_t value);

	// Column by column, yCells letters each.
	std::vector<char16_t> letters;
	std::vector<int> heights;
	std::vector<UndoEntry> undoEntries;
	// Which undo record last saved a cell, a height or a flag: one saved value per target and record.
	std::vector<uint32_t> cellStamps;
	std::vector<uint32_t> heightStamps;
	std::vector<uint32_t> flagStamps;
	uint32_t nextRecordId = 1;
};

} // namespace Gridwell
