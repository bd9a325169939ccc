#pragma once

#include "play/board/BoardData.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Gridwell::Testing {

// The grid's clearing rules applied to a bare board: the word's tiles vanish, the tiles above
// fall into the gap, and a blank column that opened between tiles of the bottom row closes up,
// the side with the smaller margin moving. Cells are [row, col].
class BoardCrush {
public:
	static void RemoveWord(BoardData& board, const std::vector<std::pair<int, int>>& cells) {
		int lowRow = cells.front().first, highRow = lowRow;
		int lowCol = cells.front().second, highCol = lowCol;
		for (auto [row, col] : cells) {
			board.board[row][col] = 0;
			lowRow = std::min(lowRow, row);
			highRow = std::max(highRow, row);
			lowCol = std::min(lowCol, col);
			highCol = std::max(highCol, col);
		}
		for (int col = lowCol; col <= highCol; ++col) {
			Drop(board, col, highRow + 1, highRow - lowRow + 1);
		}
		if (lowRow == 0) {
			CloseColumns(board);
		}
	}

private:
	static void Drop(BoardData& board, int col, int start, int amount) {
		for (int row = start; row < board.rows && board.board[row][col] != 0; ++row) {
			board.board[row - amount][col] = board.board[row][col];
			board.board[row][col] = 0;
		}
	}

	static void CloseColumns(BoardData& board) {
		auto blank = [&](int col) { return board.board[0][col] == 0; };
		int first = -1, last = -1, gap = -1;
		for (int col = 0; col < board.cols; ++col) {
			if (!blank(col)) {
				if (first < 0) {
					first = col;
				} else {
					last = col;
				}
			} else if (first >= 0 && gap < 0) {
				gap = col;
			}
		}
		if (first < 0 || last < 0 || gap < 0 || gap > last) {
			return;
		}
		int leftMargin = first;
		int rightMargin = board.cols - 1 - last;
		int blanks = 0;
		if (rightMargin > leftMargin) {
			for (int col = last; col >= first; --col) {
				if (blank(col)) {
					++blanks;
				} else if (blanks > 0) {
					MoveColumn(board, col, col + blanks);
				}
			}
		} else {
			for (int col = first; col <= last; ++col) {
				if (blank(col)) {
					++blanks;
				} else if (blanks > 0) {
					MoveColumn(board, col, col - blanks);
				}
			}
		}
	}

	static void MoveColumn(BoardData& board, int from, int to) {
		for (int row = 0; row < board.rows && board.board[row][from] != 0; ++row) {
			board.board[row][to] = board.board[row][from];
			board.board[row][from] = 0;
		}
	}
};

} // namespace Gridwell::Testing
