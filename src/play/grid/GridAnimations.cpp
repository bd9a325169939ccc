/*
 * Moves the tiles of the letter grid: the fall at level start, the drop and sideways closing after
 * a found word, and the change to a renewed board. numTilesMoving ties the steps together: tile
 * moves raise it, their endings lower it, and routines that need a settled grid wait for zero.
 * After a found word the saved board changes at once, while sideways tile shifts wait in
 * pendingTileShifts for the drops to land. NotifyRenewBoard reuses the tiles when the new board
 * fits the grid; otherwise, or when letters are short, the grid disappears, is rebuilt and appears
 * again.
 */
#include "core/anim/UIAnimation.h"
#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/settings/GameContext.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/tween/Ease.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardData.h"
#include "play/grid/GridHandler.h"
#include "play/grid/GridLetterTile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <stdexcept>

namespace Gridwell {

namespace {

// One row per pattern, one step per column. A step adds 0.02 seconds to a tile's fall, so column 8
// of the first pattern adds 0.08 seconds.
constexpr std::array<std::array<int, 9>, 3> ENTRY_PATTERNS{{
    {1, 1, 2, 2, 2, 3, 3, 4, 4},
    {1, 2, 2, 3, 3, 3, 4, 4, 5},
    {1, 1, 2, 2, 3, 3, 4, 4, 5},
}};
constexpr float DEFAULT_TILE_HEIGHT = 175;
// Added to numTilesMoving so that a few moves ending during the rebuild cannot bring it to zero;
// GridAnimAppear sets the counter back to 0.
constexpr int RAISE_WHILE_REBUILDING = 1000;
constexpr double ARC_SECONDS = 0.4;

bool Near(Engine::Vector2 a, Engine::Vector2 b) {
	return std::abs(a.x - b.x) <= 0.001f && std::abs(a.y - b.y) <= 0.001f;
}

float Length(Engine::Vector2 v) {
	return std::sqrt(v.x * v.x + v.y * v.y);
}

// The two added moves of a swirl: a quarter-turned push away and the pull to the centre.
struct Swirl {
	Engine::Ref<GridLetterTile> tile;
	Engine::Vector2 rest;
	Engine::Vector2 side;
	Engine::Vector2 pull;
};

// Splits the way from rest to the origin into two moves whose sum is exactly that way. For rest
// (100, 0) the way is (-100, 0), side is (0, -75) and pull is (-100, 75). A tile already at the
// origin has length 0 and gets zero moves, which avoids the division.
Swirl MakeSwirl(GridLetterTile* tile, Engine::Vector2 rest) {
	Engine::Vector2 v = Engine::Vector2{0, 0} - rest;
	float length = Length(v);
	Engine::Vector2 n = length > 0 ? Engine::Vector2{-v.y / length, v.x / length} : Engine::Vector2{};
	Engine::Vector2 side = n * (0.75f * length);
	return {Engine::Ref<GridLetterTile>(tile), rest, side, v - side};
}

float Eased(double elapsed, double duration) {
	// The clamp lets a short motion hold its end value while a longer one in the same loop is
	// still running.
	double t = std::clamp(elapsed / duration, 0.0, 1.0);
	return static_cast<float>(Engine::Evaluate(Engine::DEFAULT_EASE, t));
}

} // namespace

// The pattern is clamped, but col must not be negative. Columns from 9 on share one step, the last
// one plus 1: 5 in the first pattern.
int GridHandler::EntryColumnStep(int pattern, int col) {
	const auto& steps = ENTRY_PATTERNS[std::clamp(pattern, 0, 2)];
	return col < 9 ? steps[col] : steps[8] + 1;
}

// Two sounds per row up to a cap of 12, or 10 through level 50. A maxRowIndex of 3 gives 8; a
// maxRowIndex of 5 gives 12, cut to 10 at level 50.
int GridHandler::DropSoundCount(int levelNumber, int maxRowIndex) {
	int count = std::min(2 * maxRowIndex + 2, 12);
	return levelNumber <= 50 ? std::min(count, 10) : count;
}

Engine::RoutineHandle GridHandler::Track(Engine::Routine routine) {
	// Finished handles are dropped before each new one is added, so the list does not grow with
	// every word found.
	std::erase_if(waitingRoutines, [](const Engine::RoutineHandle& handle) { return !handle.IsRunning(); });
	Engine::RoutineHandle handle = StartCoroutine(std::move(routine));
	waitingRoutines.push_back(handle);
	return handle;
}

// Every tile falls the same distance, so only the time sets rows and columns apart. In a regular
// level up to 20, row 2, column 4 with pattern 0 takes 0.8 + 0.08 + 0.04 = 0.92 seconds.
void GridHandler::GridEnterAnim() {
	double duration = isDailyPuzzle || levelNumber > 20 ? 1.0 : 0.8;
	float tileHeight = DEFAULT_TILE_HEIGHT;
	if (!grid.empty()) {
		for (GridCell& cell : grid.front()) {
			if (cell.letterTile) {
				tileHeight = cell.letterTile->RectT()->Size().y;
				break;
			}
		}
	}
	float panelBottom = 0;
	if (Engine::GameObject* panel = gameObject()->Parent()) {
		panelBottom = Engine::RectTransform::Of(panel) ? Engine::RectTransform::Of(panel)->offsetMin().y : 0;
	}
	float drop = Pelkan::Model::GameContext::Instance().GameAreaHeight() - panelBottom + tileHeight;
	tilesStillEntering = 0;
	for (size_t j = 0; j < grid.size(); ++j) {
		int pattern = std::uniform_int_distribution<int>(0, 2)(random);
		// The row at maxRowIndex takes the first pattern whatever was drawn; the draw still
		// happens, so each row uses one draw.
		if (static_cast<int>(j) == maxRowIndex) {
			pattern = 0;
		}
		for (size_t k = 0; k < grid[j].size(); ++k) {
			GridCell& cell = grid[j][k];
			if (!cell.letterTile) {
				continue;
			}
			Engine::Vector2 place = GetCellPosition(cell.row, cell.col);
			float seconds = static_cast<float>(duration + 0.04 * j + 0.02 * EntryColumnStep(pattern, k));
			Pelkan::UIAnimation* fall =
			    Pelkan::UIAnimation::PositionY(cell.letterTile->transform(), place.y + drop, place.y, seconds);
			fall->style = Pelkan::UIAnimation::Style::EaseIn;
			++tilesStillEntering;
			Engine::Ref<GridHandler> self(this);
			fall->OnAnimationFinished = [self](Engine::GameObject*) {
				// The last tile to land sends the event. The test for a positive count keeps a
				// late ending from pushing the counter below zero, and self is tested because the
				// handler may be gone by then.
				if (self && self->tilesStillEntering > 0 && --self->tilesStillEntering == 0) {
					Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::AnimGamePageUI());
				}
			};
			fall->Play();
		}
	}
	for (const Engine::Ref<Engine::GameObject>& shadow : gridShadow) {
		if (shadow) {
			Pelkan::UIAnimation* fade = Pelkan::UIAnimation::Alpha(shadow.Get(), 0, 1, 0.5f);
			// Shadows start to show halfway through the base fall time, at 0.4 or 0.5 seconds,
			// while the tiles are still in the air.
			fade->startDelay = static_cast<float>(duration * 0.5);
			fade->OnAnimationFinished = nullptr;
			fade->Play();
		}
	}
	Track(DropSound());
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FadeOutLevelBeginHint());
}

Engine::Routine GridHandler::DropSound() {
	co_await Engine::Wait::Seconds(levelNumber <= 20 ? 0.8 : 1.0);
	int count = DropSoundCount(levelNumber, maxRowIndex);
	for (int i = 0; i < count; ++i) {
		Play("word_down");
		co_await Engine::Wait::Seconds(soundInterval);
	}
}

// Empties the cells in both the grid and the saved board, then lets the tiles above drop.
// Positions off the grid or already blank are skipped, so a repeated position does no harm; a cell
// that is not blank must hold a tile.
void GridHandler::NotifyWordFound(const std::vector<CellPos>& cells) {
	BoardData* board = activeLevelSaveData ? activeLevelSaveData->boardData.get() : nullptr;
	// The bounds start inverted, so highRow stays -1 when no cell was emptied and the method stops
	// before moving anything.
	int lowRow = std::numeric_limits<int>::max(), highRow = -1;
	int lowCol = std::numeric_limits<int>::max(), highCol = -1;
	for (auto [row, col] : cells) {
		GridCell* cell = CellAt(row, col);
		if (!cell || cell->isBlank) {
			continue;
		}
		GridLetterTile* tile = cell->letterTile.Get();
		// MoveTile and ShuffleBoard name a tile after its cell; that name is taken off before the
		// object goes back to the pool.
		tile->gameObject()->SetName("GridLetterTile(Clone)");
		tile->HideHint();
		tile->Remove([](Engine::GameObject* object) { Pelkan::ObjPool::ReturnObjectToPool(object); });
		cell->letter = 0;
		cell->isBlank = true;
		cell->letterTile = nullptr;
		// After a shuffle onto a smaller board the grid has cells the board lacks, so the position
		// is checked against the board's own size.
		if (board && board->HasConsistentSize() && row < board->rows && col < board->cols) {
			board->board[row][col] = 0;
		}
		lowRow = std::min(lowRow, row);
		highRow = std::max(highRow, row);
		lowCol = std::min(lowCol, col);
		highCol = std::max(highCol, col);
	}
	if (highRow < 0) {
		return;
	}
	RepositionTiles(lowRow, highRow, lowCol, highCol);
	Track(WaitToChangeShadow(false));
}

// One drop height serves all columns because a word lies in one row or one column. A vertical word
// in rows 2 to 5 drops the tiles from row 6 up by 4; a horizontal word in row 2 drops those from
// row 3 up by 1 in each of its columns.
void GridHandler::RepositionTiles(int lowRow, int highRow, int lowCol, int highCol) {
	for (int col = lowCol; col <= highCol; ++col) {
		DropTiles(col, highRow + 1, highRow - lowRow + 1);
	}
	int first = 0, last = 0;
	// A column can only become empty when its bottom cell is emptied, so the sideways check is
	// needed for row 0 alone. The board is shifted now, which keeps the saved state current; the
	// tiles follow when the drops have landed, or at once if none is moving.
	if (lowRow == 0 && IsShiftNeeded(first, last)) {
		ShiftTiles(first, last, true);
		pendingTileShifts.emplace_back(first, last);
		if (numTilesMoving == 0) {
			RunPendingShifts();
		}
	}
}

void GridHandler::DropTiles(int col, int startRow, int amount) {
	BoardData* board = activeLevelSaveData ? activeLevelSaveData->boardData.get() : nullptr;
	for (int row = startRow; row < Rows(); ++row) {
		GridCell& upper = grid[row][col];
		// Columns have no holes above the removed word, so the first blank cell ends the stack.
		if (upper.isBlank) {
			break;
		}
		if (board && row < board->rows) {
			// Working upwards guarantees a free target: with startRow 3 and amount 2, row 3 goes
			// to row 1 and row 4 to row 2 before row 5 moves into the vacated row 3.
			board->board[row - amount][col] = board->board[row][col];
			board->board[row][col] = 0;
		}
		MoveTile(upper, grid[row - amount][col]);
	}
}

// The cells change owner immediately and only the picture lags behind, so later steps can read the
// grid without waiting. A cell without a tile passes on its state but is not counted, since no
// ending would lower the counter again.
void GridHandler::MoveTile(GridCell& from, GridCell& to) {
	to.letterTile = from.letterTile;
	to.letter = from.letter;
	to.isBlank = false;
	from.letterTile = nullptr;
	from.letter = 0;
	from.isBlank = true;
	if (!to.letterTile) {
		return;
	}
	to.letterTile->gameObject()->SetName(CellName(to.row, to.col, to.letter));
	++numTilesMoving;
	Engine::Ref<GridHandler> self(this);
	to.letterTile->Move(GetCellPosition(to.row, to.col), [self] {
		if (self) {
			self->TileMoveEnded();
		}
	});
}

void GridHandler::TileMoveEnded() {
	// The counter may have been set to 0 while this move was under way, so it is lowered only when
	// positive.
	if (numTilesMoving > 0) {
		--numTilesMoving;
	}
	// The board was shifted already; the tiles follow in this very tick, so the next input meets cells
	// that agree with the board.
	if (numTilesMoving == 0) {
		// The shifts raise the counter again within this call, so a routine waiting for zero does
		// not slip in between the drop and the shift.
		RunPendingShifts();
	}
}

void GridHandler::RunPendingShifts() {
	std::vector<std::pair<int, int>> shifts;
	// The list is emptied before any tile moves, so a later call cannot run the same shift twice.
	// The shifts run in the order the board made them.
	shifts.swap(pendingTileShifts);
	for (auto [first, last] : shifts) {
		ShiftTiles(first, last, false);
	}
}

// Looks for a blank bottom cell between two filled ones. Filled, blank, filled, blank gives first
// 0, gap 1, last 2 and needs a shift; filled, filled, blank, blank has its gap after last and
// needs none. With a single filled column last stays -1. Use first and last only when the result
// is true.
bool GridHandler::IsShiftNeeded(int& first, int& last) const {
	if (grid.empty()) {
		return false;
	}
	const std::vector<GridCell>& bottom = grid.front();
	first = -1;
	last = -1;
	int gap = -1;
	for (int col = 0; col < static_cast<int>(bottom.size()); ++col) {
		if (!bottom[col].isBlank) {
			if (first < 0) {
				first = col;
			} else {
				last = col;
			}
		} else if (first >= 0 && gap < 0) {
			gap = col;
		}
	}
	return first >= 0 && last >= 0 && gap >= 0 && gap < last;
}

// The same walk runs twice, first on the saved board and later on the tiles. Both passes must get
// the same first and last and choose the same side, or the grid and the board would no longer
// agree.
void GridHandler::ShiftTiles(int first, int last, bool boardOnly) {
	BoardData* board = activeLevelSaveData ? activeLevelSaveData->boardData.get() : nullptr;
	if (boardOnly && !board) {
		return;
	}
	auto blank = [&](int col) { return boardOnly ? board->board[0][col] == 0 : grid[0][col].isBlank; };
	// The board's width on both passes: after a shuffle onto a smaller board the grid is wider, and the
	// tiles must move the way the board did.
	int cols = board ? std::min(board->cols, Cols()) : Cols();
	int leftMargin = first;
	int rightMargin = cols - 1 - last;
	int blanks = 0;
	// Columns close up towards the wider margin, and a tie goes left. With 6 columns and 0, 2 and
	// 3 filled, the margins are 0 and 2, so column 0 moves to 1 while 2 and 3 stay. Each walk
	// begins at the end that stays put, so every target column is already empty.
	if (rightMargin > leftMargin) {
		for (int col = last; col >= first; --col) {
			if (blank(col)) {
				++blanks;
			} else if (blanks > 0) {
				ShiftColumn(col, col + blanks, boardOnly);
			}
		}
	} else {
		for (int col = first; col <= last; ++col) {
			if (blank(col)) {
				++blanks;
			} else if (blanks > 0) {
				ShiftColumn(col, col - blanks, boardOnly);
			}
		}
	}
}

// Copies a column from the bottom up to its first empty cell. The board pass relies on ShiftTiles
// having checked that a board exists; the tile pass goes through MoveTile, so each tile is
// animated and counted.
void GridHandler::ShiftColumn(int from, int to, bool boardOnly) {
	if (boardOnly) {
		BoardData& board = *activeLevelSaveData->boardData;
		for (int row = 0; row < board.rows && board.board[row][from] != 0; ++row) {
			board.board[row][to] = board.board[row][from];
			board.board[row][from] = 0;
		}
		return;
	}
	for (int row = 0; row < Rows() && !grid[row][from].isBlank; ++row) {
		MoveTile(grid[row][from], grid[row][to]);
	}
}

Engine::Routine GridHandler::WaitToChangeShadow(bool immediate) {
	// The shadows belong under the settled bottom row, so they are replaced only after the moves
	// end. GridAnimAppear passes true because its tiles already rest in their cells.
	if (!immediate) {
		co_await Engine::Wait::NextFrame();
		co_await Engine::Wait::Until([this] { return numTilesMoving == 0; });
		co_await Engine::Wait::NextFrame();
	}
	ReturnAllShadows();
	if (!grid.empty()) {
		for (GridCell& cell : grid.front()) {
			if (cell.letterTile) {
				PlaceShadow(cell, 1);
			}
		}
	}
}

void GridHandler::NotifyWordNotValid(const std::vector<CellPos>& cells) {
	if (cells.empty()) {
		return;
	}
	double total = 0;
	for (auto [row, col] : cells) {
		total += row;
	}
	double average = total / static_cast<double>(cells.size());
	// In a straight selection the average row equals the first one only if all cells share it.
	// Rows 2, 2, 2 average 2 and shake along X; rows 2, 3, 4 average 3, not 2, and shake along Y.
	bool oneRow = std::ceil(average) == cells.front().first && std::floor(average) == cells.front().first;
	for (GridCell* cell : GetGridCellsAtPositions(cells)) {
		if (cell) {
			oneRow ? cell->ShakeX() : cell->ShakeY();
		}
	}
}

void GridHandler::NotifyWordAlreadyFound(const std::vector<CellPos>& cells) {
	for (GridCell* cell : GetGridCellsAtPositions(cells)) {
		if (cell) {
			cell->Twist();
		}
	}
}

void GridHandler::NotifyLevelCompleted() {
	// Once the state is released, drops and shifts still under way find no board and leave the
	// completed level's data alone.
	activeLevelSaveData = nullptr;
	ReturnAllShadows();
}

void GridHandler::NotifyRenewBoard(std::shared_ptr<LevelSaveData> levelSaveData) {
	activeLevelSaveData = std::move(levelSaveData);
	const BoardData* board = activeLevelSaveData ? activeLevelSaveData->boardData.get() : nullptr;
	if (!board) {
		Pelkan::Log::Error(_LogTag, "A renewed level state came without a board; the grid keeps its tiles.");
		return;
	}
	Pelkan::Log::Info(_LogTag, "面板行数:" + std::to_string(Rows()) + ",面板列数:" + std::to_string(Cols()) +
	                               ",数据行数:" + std::to_string(board->rows) +
	                               ",数据列数:" + std::to_string(board->cols));
	// A second renewal replaces the first: its routine is stopped before a new one is started for
	// the latest board.
	StopRoutine(shuffleRoutine);
	// A board smaller than the grid counts as fitting and leaves outer cells blank; one row or
	// column too many calls for a new grid.
	if (board->rows <= Rows() && board->cols <= Cols()) {
		shuffleRoutine = StartCoroutine(WaitForMovesThenShuffle());
	} else {
		Pelkan::Log::Warn(_LogTag, "刷新后数据行数大于面板行数或数据列数大于面板列数,需要重新生成布局");
		shuffleRoutine = StartCoroutine(WaitThenAnimDisappearGrid());
	}
}

Engine::Routine GridHandler::WaitForMovesThenShuffle() {
	// Tiles in flight would be regrouped from places they have not reached, so the shuffle waits
	// until the grid is still.
	co_await Engine::Wait::Until([this] { return numTilesMoving == 0; });
	SetAllTileInteractable(false);
	// On a shortfall the tracked GridAnimDisappear carries on, and GridAnimAppear makes the tiles
	// interactable again, so the steps below are left to it.
	if (!ShuffleBoard()) {
		co_return;
	}
	co_await Engine::Wait::Until([this] { return numTilesMoving == 0; });
	UpdateTileHints(false);
	SetIndex();
	SetAllTileInteractable(true);
	Track(WaitToChangeShadow(false));
	isShuffling = false;
}

Engine::Routine GridHandler::WaitThenAnimDisappearGrid() {
	co_await Engine::Wait::NextFrame();
	co_await Engine::Wait::Until([this] { return numTilesMoving == 0; });
	SetAllTileInteractable(false);
	co_await GridAnimDisappear(false);
}

// Counts the letters on the grid and spends them on the board. With A, A, B on the grid, a board
// of A, B passes and leaves one A over; A, B, B fails at the second B. A letter the grid lacks
// starts at 0 and fails at once.
bool GridHandler::HasTilesFor(const BoardData& board) const {
	std::map<char16_t, int> available;
	for (const auto& row : grid) {
		for (const GridCell& cell : row) {
			if (cell.letterTile) {
				++available[cell.letter];
			}
		}
	}
	for (const auto& row : board.board) {
		for (char16_t letter : row) {
			if (letter != 0 && --available[letter] < 0) {
				return false;
			}
		}
	}
	return true;
}

bool GridHandler::ShuffleBoard() {
	// Holds the stage reached, so the report of an exception can tell where it was thrown.
	int step = 0;
	try {
		BoardData board = *activeLevelSaveData->boardData;
		step = 1;
		// Checked before any cell is emptied: on a shortfall every tile must still sit in its cell, or
		// the rebuild and Clear would never find it again.
		if (!board.HasConsistentSize() || !HasTilesFor(board)) {
			ReportShortfall();
			Track(GridAnimDisappear(true));
			return false;
		}
		step = 2;
		std::map<char16_t, std::vector<Engine::Ref<GridLetterTile>>> byLetter;
		for (auto& row : grid) {
			for (GridCell& cell : row) {
				if (cell.letterTile) {
					byLetter[cell.letter].push_back(cell.letterTile);
				}
				cell.letterTile = nullptr;
				cell.letter = 0;
				cell.isBlank = true;
			}
		}
		step = 3;
		for (int row = 0; row < board.rows; ++row) {
			for (int col = 0; col < board.cols; ++col) {
				char16_t letter = board.board[row][col];
				if (letter == 0) {
					continue;
				}
				std::vector<Engine::Ref<GridLetterTile>>& tiles = byLetter[letter];
				// HasTilesFor has already shown that there is a tile for each letter, so the list
				// is not empty here.
				Engine::Ref<GridLetterTile> tile = tiles.front();
				tiles.erase(tiles.begin());
				tile->Setup(letter);
				GridCell& cell = grid[row][col];
				cell.letter = letter;
				cell.letterTile = tile;
				cell.isBlank = false;
				// Counted before the choice below: a tile already in place is taken off again at
				// once, the others when TileAnim ends. The wait in WaitForMovesThenShuffle
				// therefore covers the whole arc.
				++numTilesMoving;
				tile->gameObject()->SetName(CellName(row, col, letter));
				Engine::Vector2 target = GetCellPosition(row, col);
				if (Near(tile->RectT()->anchoredPosition(), target)) {
					tile->RectT()->SetAnchoredPosition(target);
					tile->SetPosition(target);
					--numTilesMoving;
				} else {
					Track(TileAnim(tile, target));
				}
			}
		}
		// A board needing fewer letters than the grid holds leaves tiles over; they go back to the pool
		// rather than stand in no cell.
		for (auto& [letter, tiles] : byLetter) {
			for (const Engine::Ref<GridLetterTile>& tile : tiles) {
				if (tile) {
					Pelkan::Log::Warn(_LogTag, "A regenerated board left the tile " + tile->gameObject()->Name() +
					                               " without a cell; it goes back to the pool.");
					Pelkan::ObjPool::ReturnObjectToPool(tile->gameObject());
				}
			}
		}
		return true;
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "ShuffleBoard发生异常,位置:" + std::to_string(step) + ",",
		                                             std::current_exception());
		return false;
	}
}

void GridHandler::ReportShortfall() {
	// One event is enough; later shortfalls stay silent while the flag is set.
	if (flagOfShuffleException) {
		return;
	}
	auto entity = CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Feedback, "ShuffleBoard", "数组越界",
	                                            "关卡" + std::to_string(levelNumber), Pelkan::EventPriority::Normal);
	Pelkan::EventLog::Instance().Info(entity);
	flagOfShuffleException = true;
}

// Carries the tile along a half circle around the midpoint between its old and new place, with
// half the distance as radius.
Engine::Routine GridHandler::TileAnim(Engine::Ref<GridLetterTile> tile, Engine::Vector2 to) {
	Engine::Vector2 from = tile->RectT()->anchoredPosition();
	Engine::Vector2 centre = (from + to) * 0.5f;
	float radius = Length(to - from) / 2;
	double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
	double a1 = std::atan2(to.y - centre.y, to.x - centre.x);
	// Wraps the angle difference into the range from -pi to pi. Going from (100, 0) to (0, 0), a0
	// is 0 and a1 is pi, and in exact arithmetic 6 pi modulo 2 pi is 0, so the travel is -pi, half
	// a turn.
	double travel = std::fmod(a1 - a0 + 5 * std::numbers::pi, 2 * std::numbers::pi) - std::numbers::pi;
	double start = Engine::Time::unscaledTime();
	for (;;) {
		double progress = (Engine::Time::unscaledTime() - start) / ARC_SECONDS;
		if (!tile) {
			co_return;
		}
		if (progress >= 1) {
			break;
		}
		double a = a0 + progress * travel;
		tile->RectT()->SetAnchoredPosition(
		    {centre.x + radius * static_cast<float>(std::cos(a)), centre.y + radius * static_cast<float>(std::sin(a))});
		co_await Engine::Wait::NextFrame();
	}
	// The loop ends without drawing the last point, so the exact target is set here before the
	// move is counted as finished.
	tile->RectT()->SetAnchoredPosition(to);
	tile->SetPosition(to);
	if (numTilesMoving > 0) {
		--numTilesMoving;
	}
}

// Without a shortfall the tiles swirl into the centre; with one they fade and shrink where they
// stand, and tiles already invisible are left out. The rebuild and the return of the tiles run
// inside this same routine, so stopping it stops the whole change.
Engine::Routine GridHandler::GridAnimDisappear(bool fromShortfall) {
	Play("bonus_full");
	ReturnAllShadows();
	std::vector<Swirl> swirls;
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			if (cell.letterTile && (!fromShortfall || cell.letterTile->CG()->alpha > 0.001f)) {
				swirls.push_back(MakeSwirl(cell.letterTile.Get(), cell.letterTile->RectT()->anchoredPosition()));
			}
		}
	}
	if (fromShortfall) {
		// The tiles only fade and shrink in place while the rebuild blocks input.
		numTilesMoving += RAISE_WHILE_REBUILDING;
	}
	double fadeSeconds = fromShortfall ? 0.75 : 0.45;
	double shrinkSeconds = fromShortfall ? 0.8 : 0.45;
	// At least as long as the longest motion in its case: 0.8 covers 0.75 and 0.8, and 0.5 covers
	// 0.45, 0.25 and the pull's 0.5.
	double total = fromShortfall ? 0.8 : 0.5;
	double start = Engine::Time::time();
	for (;;) {
		double elapsed = Engine::Time::time() - start;
		for (const Swirl& swirl : swirls) {
			if (!swirl.tile) {
				continue;
			}
			swirl.tile->CG()->alpha = 1 - Eased(elapsed, fadeSeconds);
			float scale = 1 - Eased(elapsed, shrinkSeconds);
			swirl.tile->transform()->SetLocalScale({swirl.tile->scale.x * scale, swirl.tile->scale.y * scale, 1});
			if (!fromShortfall) {
				swirl.tile->RectT()->SetAnchoredPosition(swirl.rest + swirl.side * Eased(elapsed, 0.25) +
				                                         swirl.pull * Eased(elapsed, 0.5));
			}
		}
		// Tested after the tiles are updated, so the final pass still brings every motion to its
		// end value.
		if (elapsed >= total) {
			break;
		}
		co_await Engine::Wait::NextFrame();
	}
	RebuildFromNewBoard();
	co_await GridAnimAppear();
}

void GridHandler::RebuildFromNewBoard() {
	// Both values are put back after the teardown, so the grid still counts as moving and
	// shuffling until GridAnimAppear ends.
	int moving = numTilesMoving;
	bool shuffling = isShuffling;
	// Clear would stop this very routine; only the tiles and shadows go here.
	StopTileTweens();
	if (letterTilePool) {
		letterTilePool->ReturnAllObjectsToPool();
	}
	ReturnAllShadows();
	grid.clear();
	ClearSelection();
	numTilesMoving = moving;
	isShuffling = shuffling;
	SetupGrid();
	SetIndex();
	// The new tiles stay unresponsive while they fly in; GridAnimAppear turns them on at the end.
	SetAllTileInteractable(false);
	SetAllTileMask(false);
	UpdateTileHints(false);
}

// Plays the swirl backwards. At the start both factors are 1, and rest + side + pull is the
// centre; they fall to 0 and leave the tile at rest. The rest place comes from the cell, not from
// where the tile happens to be.
Engine::Routine GridHandler::GridAnimAppear() {
	std::vector<Swirl> swirls;
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			if (cell.letterTile) {
				swirls.push_back(MakeSwirl(cell.letterTile.Get(), GetCellPosition(cell.row, cell.col)));
			}
		}
	}
	double start = Engine::Time::time();
	for (;;) {
		double elapsed = Engine::Time::time() - start;
		for (const Swirl& swirl : swirls) {
			if (!swirl.tile) {
				continue;
			}
			float grow = Eased(elapsed, 0.5);
			swirl.tile->CG()->alpha = grow;
			swirl.tile->transform()->SetLocalScale({swirl.tile->scale.x * grow, swirl.tile->scale.y * grow, 1});
			swirl.tile->RectT()->SetAnchoredPosition(swirl.rest + swirl.side * (1 - Eased(elapsed, 0.25)) +
			                                         swirl.pull * (1 - Eased(elapsed, 0.5)));
		}
		if (elapsed >= 0.5) {
			break;
		}
		co_await Engine::Wait::NextFrame();
	}
	for (const Swirl& swirl : swirls) {
		if (swirl.tile) {
			swirl.tile->RectT()->SetAnchoredPosition(swirl.rest);
			swirl.tile->SetPosition(swirl.rest);
		}
	}
	SetAllTileInteractable(true);
	// Also removes the amount added by GridAnimDisappear after a shortfall, which no tile ending
	// would take off.
	numTilesMoving = 0;
	Track(WaitToChangeShadow(true));
	isShuffling = false;
}

// A reversed word is counted from its far end. With 5 letters, index 1 becomes 3, so a horizontal
// word starting at (2, 4) has that letter at (2, 7). The length is that of the word's board form,
// the one that fills cells.
CellPos GridHandler::GetHintTileRowCol(const SelectableWord& word, int letterIndex) {
	int length = static_cast<int>(BoardData::ToBoardWord(word.word).size());
	int i = word.isReversed ? length - 1 - letterIndex : letterIndex;
	return word.isVertical ? CellPos{word.startRow + i, word.startCol} : CellPos{word.startRow, word.startCol + i};
}

void GridHandler::ShowHint(const SelectableWord& word, int letterIndex, bool animate,
                           Engine::RectTransform* searchToolRect) {
	auto [row, col] = GetHintTileRowCol(word, letterIndex);
	if (GridCell* cell = CellAt(row, col)) {
		cell->ShowHint(animate, searchToolRect);
	}
}

void GridHandler::UpdateTileHints(bool animate) {
	if (!activeLevelSaveData || activeLevelSaveData->tileHints.empty()) {
		return;
	}
	// The wanted cells of all words are gathered first, because a cell may be hinted through one
	// word and not through another; deciding word by word could hide a hint that is still needed.
	std::set<CellPos> hinted;
	for (const SelectableWord& word : selectableWords) {
		auto found = activeLevelSaveData->tileHints.find(word.word);
		if (found == activeLevelSaveData->tileHints.end()) {
			continue;
		}
		for (int index : found->second) {
			hinted.insert(GetHintTileRowCol(word, index));
		}
	}
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			if (cell.isBlank) {
				continue;
			}
			bool wanted = hinted.count({cell.row, cell.col}) > 0;
			// Only cells that differ from the wanted state are touched, so a hint already on
			// screen is not shown a second time.
			if (wanted && !cell.IsHintDisplayed()) {
				cell.ShowHint(animate, nullptr);
			} else if (!wanted && cell.IsHintDisplayed()) {
				cell.HideHint();
			}
		}
	}
}

} // namespace Gridwell
