/*
 * Lays a level's letters out as pooled tiles and turns pointer input into a selected word. Setup
 * clears the old board, sizes and places the tiles, applies guide swaps and starts the entry.
 * Pointer events then go through UpdateSelected, which fixes a start cell, snaps the end cell to a
 * straight line and rebuilds the run between them; release hands the word and its positions to
 * OnWordSelected. The selection holds raw pointers into grid, so whatever empties or resizes grid
 * must also drop the selection.
 */
#include "play/grid/GridHandler.h"

#include "core/anim/UIAnimation.h"
#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardData.h"
#include "play/grid/GridLetterTile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Gridwell {

namespace {

constexpr int POOL_SIZE_IN_ADVANCE = 15;
// Longer runs reuse the last sound: 12 selected tiles still play letter_select_10.
constexpr int MAX_SOUND_NUMBER = 10;

Engine::RectTransform* StretchedChild(Engine::GameObject* parent, const char* name) {
	Engine::GameObject* object = Engine::RectTransform::Create(name, parent);
	Engine::RectTransform* rect = Engine::RectTransform::Of(object);
	rect->Stretch();
	return rect;
}

// Pads the number to two digits, so 3 with letter_select_ gives letter_select_03. The buffer
// bounds the result at 31 characters.
std::string SoundNumber(const char* prefix, int number) {
	char buffer[32];
	std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, number);
	return buffer;
}

} // namespace

std::string GridHandler::CellName(int row, int col, char16_t letter) {
	return "Cell_" + std::to_string(row) + "_" + std::to_string(col) + "_" +
	       BoardData::ToUtf8(std::u16string(1, letter));
}

Engine::RectTransform* GridHandler::GridRect() const {
	return gridContainer ? Engine::RectTransform::Of(gridContainer.Get()) : nullptr;
}

// Each container is made before its pool because the pool is given it as parent, and the letter
// pool comes before templateSize is read because the size is taken from its first object. With an
// empty pool templateSize keeps its default.
void GridHandler::Initialize() {
	_Canvas = gameObject()->GetComponent<Engine::Canvas>();
	_InitialOrderIndex = _Canvas ? _Canvas->sortingOrder() : _InitialOrderIndex;
	gridContainer = StretchedChild(gameObject(), "grid_container")->gameObject();
	letterTilePool =
	    std::make_unique<Pelkan::ObjPool>(letterTileTemplate, POOL_SIZE_IN_ADVANCE, gridContainer->GetTransform(),
	                                      Pelkan::ObjPool::PoolBehaviour::CanvasGroup);
	tileShadowContainer = StretchedChild(gameObject(), "tile_shadow_container")->gameObject();
	// First among its siblings, so the shadows come before the tiles of grid_container in the
	// order.
	tileShadowContainer->SetAsFirstSibling();
	tileShadowPool =
	    std::make_unique<Pelkan::ObjPool>(tileShadowTemplate, POOL_SIZE_IN_ADVANCE, tileShadowContainer->GetTransform(),
	                                      Pelkan::ObjPool::PoolBehaviour::SceneObject);
	if (!letterTilePool->poolObjects.empty() && letterTilePool->poolObjects.front()) {
		templateSize = Engine::RectTransform::Of(letterTilePool->poolObjects.front()->gameObject())->Size();
	}
	grid.clear();
	gridShadow.clear();
}

void GridHandler::Setup(std::shared_ptr<LevelSaveData> levelSaveData) {
	Setup(std::move(levelSaveData), {});
}

// The order matters: Clear must finish with the old tiles before the new state arrives, the
// switches need the tiles SetupGrid makes, and the guide swap precedes the entry and the hints so
// that both start from the final letters.
void GridHandler::Setup(std::shared_ptr<LevelSaveData> levelSaveData,
                        const std::map<std::string, std::vector<CellPos>>& guideWordPositions) {
	Clear(false);
	activeLevelSaveData = std::move(levelSaveData);
	SetupGrid();
	SetAllTileInteractable(false);
	SetAllTileMask(false);
	SetIndex();
	if (!guideWordPositions.empty()) {
		SwapGridTile(guideWordPositions);
	}
	GridEnterAnim();
	UpdateTileHints(false);
}

// Fits the tiles to the view while keeping the template's proportions and never enlarging them.
// With a 150 x 150 template, a 900 x 1200 area and 8 x 8 cells, w is 112.5 and h is 150; the width
// is the tighter limit, so tiles become 112.5 x 112.5 at scale 0.75.
void GridHandler::SetupGrid() {
	grid.clear();
	cellsNum = 0;
	maxRowIndex = 0;
	BoardData* board = activeLevelSaveData ? activeLevelSaveData->boardData.get() : nullptr;
	if (!board || board->rows <= 0 || board->cols <= 0 || !board->HasConsistentSize()) {
		Pelkan::Log::Warn(_LogTag, "The level state holds no usable board; the grid stays empty.");
		return;
	}
	Engine::Vector2 area = RectT() ? RectT()->Size() : Engine::Vector2{};
	float w = std::min(templateSize.x, area.x / board->cols);
	float h = std::min(templateSize.y, area.y / board->rows);
	// A slot wider in proportion than the template is limited by its height, otherwise by its
	// width; the other side follows from the template's ratio.
	if (w / h > templateSize.x / templateSize.y) {
		activeTileSize = {h * templateSize.x / templateSize.y, h};
	} else {
		activeTileSize = {w, w * templateSize.y / templateSize.x};
	}
	Pelkan::Log::DebugLog(_LogTag, "预制体实际大小:(" + std::to_string(activeTileSize.x) + ", " +
	                                   std::to_string(activeTileSize.y) + ")");
	Engine::Vector3 tileScale{activeTileSize.x / templateSize.x, activeTileSize.y / templateSize.y, 1};
	// The full size is set before any tile is placed, since GetCellPosition centres the columns by
	// Cols().
	grid.assign(board->rows, std::vector<GridCell>(board->cols));
	for (int row = 0; row < board->rows; ++row) {
		for (int col = 0; col < board->cols; ++col) {
			GridCell& cell = grid[row][col];
			cell.row = row;
			cell.col = col;
			cell.letter = board->board[row][col];
			cell.isBlank = cell.letter == 0;
			if (cell.isBlank) {
				continue;
			}
			// Counted before a tile is taken, so a letter whose tile could not be made still
			// counts and its cell stays non-blank.
			++cellsNum;
			maxRowIndex = std::max(maxRowIndex, row);
			GridLetterTile* tile = TakeTile();
			if (!tile) {
				Pelkan::Log::Error(_LogTag, "The tile template made no tile; the board cannot be shown.");
				continue;
			}
			cell.letterTile = tile;
			tile->gameObject()->SetName(CellName(row, col, cell.letter));
			tile->RectT()->SetAnchoredPosition(GetCellPosition(row, col));
			tile->transform()->SetLocalScale(tileScale);
			tile->Setup(cell.letter);
			// Only the bottom row gets shadows here, and they start fully transparent.
			if (row == 0) {
				PlaceShadow(cell, 0);
			}
		}
	}
}

GridLetterTile* GridHandler::TakeTile() {
	if (!letterTilePool) {
		return nullptr;
	}
	GridLetterTile* tile = letterTilePool->GetObject<GridLetterTile>(gridContainer->GetTransform());
	if (tile) {
		// A reused tile may still carry the rotation of an earlier animation.
		tile->transform()->SetLocalRotation(0);
	}
	return tile;
}

// The tile must already be scaled and positioned, because the shadow copies its scale and x from
// it.
void GridHandler::PlaceShadow(GridCell& cell, float alpha) {
	if (!tileShadowPool || !cell.letterTile) {
		return;
	}
	Engine::GameObject* shadow = tileShadowPool->GetObject(tileShadowContainer->GetTransform());
	if (!shadow) {
		return;
	}
	Engine::RectTransform* rect = Engine::RectTransform::Of(shadow);
	Engine::CanvasGroup* group = shadow->GetComponent<Engine::CanvasGroup>();
	if (!group) {
		group = shadow->AddComponent<Engine::CanvasGroup>();
	}
	group->alpha = alpha;
	rect->SetLocalScale(cell.letterTile->transform()->LocalScale());
	// Anchored at the container's bottom edge: the shadow keeps the tile's x and sits at height 0.
	rect->SetAnchorMin({0.5f, 0});
	rect->SetAnchorMax({0.5f, 0});
	rect->SetAnchoredPosition({cell.letterTile->RectT()->anchoredPosition().x, 0});
	gridShadow.emplace_back(shadow);
}

void GridHandler::ReturnAllShadows() {
	if (tileShadowPool) {
		tileShadowPool->ReturnAllObjectsToPool();
	}
	gridShadow.clear();
}

// Returns a cell's centre relative to the container's centre. Columns are centred, while rows
// stack up from the bottom edge. With 112.5 tiles, 8 columns and a height of 1200, column 0 lies
// at x -393.75, column 7 at 393.75, and row 0 at y -543.75.
Engine::Vector2 GridHandler::GetCellPosition(int row, int col) const {
	float containerHeight = GridRect() ? GridRect()->Size().y : 0;
	float w = activeTileSize.x, h = activeTileSize.y;
	return {w * col - w * (Cols() - 1) / 2, h * row + h / 2 - containerHeight / 2};
}

// Numbers the tiles row by row from the bottom, so a higher row comes later among the siblings.
// Cells without a tile use up no index.
void GridHandler::SetIndex() {
	Pelkan::Log::DebugLog(_LogTag, "正在调整面板单元格层级");
	size_t order = 0;
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			if (cell.letterTile) {
				cell.letterTile->gameObject()->SetSiblingIndex(order++);
			}
		}
	}
}

// Brings each guide word's letters to its target cells by exchanging letters, not tiles, so the
// board keeps the same set of letters. If A is found at [0, 1] and the target [2, 3] holds X, the
// two tiles are set up again as X and A. Pairs beyond the shorter of word and targets are ignored.
void GridHandler::SwapGridTile(const std::map<std::string, std::vector<CellPos>>& guideWordPositions) {
	BoardData* board = activeLevelSaveData ? activeLevelSaveData->boardData.get() : nullptr;
	for (const auto& [word, targets] : guideWordPositions) {
		std::u16string letters = BoardData::ToBoardWord(word);
		for (size_t i = 0; i < letters.size() && i < targets.size(); ++i) {
			GridCell* found = GetGridCellAtChar(letters[i]);
			GridCell* target = CellAt(targets[i].first, targets[i].second);
			if (!found || !target || !target->letterTile || target == found) {
				continue;
			}
			char16_t former = target->letter;
			target->letter = found->letter;
			target->letterTile->Setup(target->letter);
			found->letter = former;
			found->letterTile->Setup(former);
			// The saved board takes the same exchange, or it would no longer match the tiles.
			if (board) {
				board->board[target->row][target->col] = target->letter;
				board->board[found->row][found->col] = found->letter;
			}
		}
	}
}

// Routines and tweens are stopped before the tiles go back to the pool, so nothing still animates
// a tile that is handed out again. With fromShuffle set, isShuffling and numTilesMoving survive,
// and input stays blocked if tiles were counted as moving.
void GridHandler::Clear(bool fromShuffle) {
	for (const Engine::RoutineHandle& routine : waitingRoutines) {
		StopRoutine(routine);
	}
	waitingRoutines.clear();
	StopRoutine(shuffleRoutine);
	shuffleRoutine = {};
	pendingTileShifts.clear();
	tilesStillEntering = 0;
	StopTileTweens();
	if (letterTilePool) {
		letterTilePool->ReturnAllObjectsToPool();
	}
	ReturnAllShadows();
	grid.clear();
	// Must accompany grid.clear(): the selection's cell pointers are dangling by now, so this may
	// only forget them, not use them.
	ClearSelection();
	if (!fromShuffle) {
		isShuffling = false;
		numTilesMoving = 0;
	}
}

void GridHandler::StopTileTweens() {
	if (!letterTilePool) {
		return;
	}
	// Removed tiles too: a fade that ended after its tile was reused would send a tile of the next board
	// back to the pool.
	for (const auto& marker : letterTilePool->poolObjects) {
		if (marker) {
			Pelkan::UIAnimation::DestroyAllAnimations(marker->gameObject());
			Engine::Tweens::Kill(marker->gameObject()->GetTransform());
		}
	}
}

void GridHandler::OnPointerDown(Engine::PointerEventData& data) {
	if (numTilesMoving > 0 || !activeLevelSaveData) {
		return;
	}
	// While pointer -1 is the active one, a press by another pointer is ignored. Otherwise the
	// newest press takes over, and drags and releases of the earlier pointer no longer match.
	if (activePointerId == -1 && data.pointerId != -1) {
		return;
	}
	activePointerId = data.pointerId;
	UpdateSelected(data.position);
}

void GridHandler::OnDrag(Engine::PointerEventData& data) {
	if (numTilesMoving > 0 || data.pointerId != activePointerId || !activeLevelSaveData) {
		return;
	}
	UpdateSelected(data.position);
}

void GridHandler::OnPointerUp(Engine::PointerEventData& data) {
	if (data.pointerId != activePointerId) {
		return;
	}
	if (numTilesMoving > 0 || !activeLevelSaveData) {
		// Kept, the run would go on from its old start at the next press.
		EndGestureSilently();
		return;
	}
	UpdateSelected(data.position);
	if (selectState != SelectState::Selecting) {
		return;
	}
	for (GridCell* cell : selectedGridCells) {
		cell->SetSelected(false, false);
	}
	// Copied before ClearSelection empties both. The callback runs last and receives positions
	// instead of cell pointers, so it can replace the board. Both values may be empty if no tile
	// in the run was interactable.
	std::string word = selectedWord;
	std::vector<CellPos> cells = GetGridCellPositions(selectedGridCells);
	ClearSelection();
	if (OnWordSelected) {
		OnWordSelected(word, cells);
	}
}

// Drops the run without reporting a word to OnWordSelected.
void GridHandler::EndGestureSilently() {
	for (GridCell* cell : selectedGridCells) {
		cell->SetSelected(false, false);
	}
	ClearSelection();
}

// Resets only the bookkeeping. Tiles shown as selected must be unselected beforehand, because the
// list of them is lost here.
void GridHandler::ClearSelection() {
	selectState = SelectState::None;
	selectStart = nullptr;
	selectEnd = nullptr;
	selectedWord.clear();
	selectedGridCells.clear();
}

// A run can start only inside a non-blank cell. Once started, the point may wander off the tiles,
// since SetSelectEnd takes the nearest cell.
void GridHandler::UpdateSelected(Engine::Vector2 screenPoint) {
	Engine::Vector2 point;
	if (!GridRect() || !GridRect()->ScreenPointToLocalPoint(screenPoint, point) || grid.empty()) {
		return;
	}
	if (selectState == SelectState::None) {
		GridCell* cell = GetGridCellAt(point);
		if (cell && !cell->isBlank) {
			selectStart = cell;
			selectState = SelectState::Selecting;
			SetSelectEnd(point);
		}
	} else {
		SetSelectEnd(point);
	}
	SetSelectedTiles();
}

GridCell* GridHandler::GetGridCellAt(Engine::Vector2 point) {
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			Engine::Vector2 centre = GetCellPosition(cell.row, cell.col);
			// Borders are inclusive; a point on a shared edge goes to the cell scanned first, the
			// lower row or column.
			if (std::abs(point.x - centre.x) <= activeTileSize.x / 2 &&
			    std::abs(point.y - centre.y) <= activeTileSize.y / 2) {
				return &cell;
			}
		}
	}
	return nullptr;
}

GridCell* GridHandler::GetClosestGridCell(Engine::Vector2 point) {
	GridCell* closest = nullptr;
	float best = std::numeric_limits<float>::max();
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			Engine::Vector2 centre = GetCellPosition(cell.row, cell.col);
			float dx = point.x - centre.x, dy = point.y - centre.y;
			// The squared distance orders cells just as the true one does, without a root. On a
			// tie the first cell scanned wins, and an empty grid yields null.
			float distance = dx * dx + dy * dy;
			if (distance < best) {
				best = distance;
				closest = &cell;
			}
		}
	}
	return closest;
}

void GridHandler::SetSelectEnd(Engine::Vector2 point) {
	GridCell* nearest = GetClosestGridCell(point);
	if (!nearest || !selectStart) {
		return;
	}
	if (nearest->row == selectStart->row || nearest->col == selectStart->col) {
		selectEnd = nearest;
		return;
	}
	int dr = std::abs(nearest->row - selectStart->row);
	int dc = std::abs(nearest->col - selectStart->col);
	// The longer offset decides the line, and a tie stays in the row. From start [2, 2], nearest
	// [5, 3] gives end [5, 2], while [4, 4] gives [2, 4]. The end thus always shares a row or
	// column with the start, which the walk in SetSelectedTiles needs in order to reach it.
	selectEnd = dr > dc ? &grid[nearest->row][selectStart->col] : &grid[selectStart->row][nearest->col];
}

// Rebuilds the run from the start on every update, so moving back shortens it and turning a corner
// replaces it.
void GridHandler::SetSelectedTiles() {
	if (!selectStart || !selectEnd) {
		return;
	}
	for (GridCell* cell : selectedGridCells) {
		cell->SetSelected(false, false);
	}
	// Kept to tell which tiles are new and whether the run grew or shrank.
	std::vector<GridCell*> previous = selectedGridCells;
	selectedWord.clear();
	selectedGridCells.clear();
	int rowStep = selectEnd->row > selectStart->row ? 1 : selectEnd->row < selectStart->row ? -1 : 0;
	int colStep = selectEnd->col > selectStart->col ? 1 : selectEnd->col < selectStart->col ? -1 : 0;
	// No loop condition: the walk ends at a blank cell or at selectEnd. Both steps are 0 when
	// start and end are the same cell, and the end test stops it after one pass.
	for (int row = selectStart->row, col = selectStart->col;; row += rowStep, col += colStep) {
		GridCell& cell = grid[row][col];
		if (cell.isBlank) {
			break;
		}
		// A tile that is not interactable is skipped without ending the run, so its letter is
		// missing from the word but later tiles still join.
		if (cell.IsInteractable()) {
			bool justSelected = std::find(previous.begin(), previous.end(), &cell) == previous.end();
			cell.SetSelected(true, justSelected);
			selectedWord += BoardData::ToUtf8(std::u16string(1, cell.letter));
			selectedGridCells.push_back(&cell);
		}
		if (row == selectEnd->row && col == selectEnd->col) {
			break;
		}
	}
	int before = static_cast<int>(previous.size());
	int after = static_cast<int>(selectedGridCells.size());
	// Growing from 2 to 3 tiles plays letter_select_03, and shrinking from 3 to 2 plays
	// letter_deselect_03, numbered by the old length. An unchanged length is silent even if the
	// tiles differ.
	if (after > before) {
		Play(SoundNumber("letter_select_", std::min(after, MAX_SOUND_NUMBER)));
	} else if (after < before) {
		Play(SoundNumber("letter_deselect_", std::min(before, MAX_SOUND_NUMBER)));
	}
	if (OnSelectedWordChanged && !selectedWord.empty()) {
		OnSelectedWordChanged(selectedWord);
	}
}

void GridHandler::Play(const std::string& id) {
	if (playAudio) {
		playAudio(id);
	} else {
		CommHelper::PlayAudio(id);
	}
}

void GridHandler::SetAllTileInteractable(bool interactable) {
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			cell.SetIsInteractable(interactable);
		}
	}
}

void GridHandler::SetAllTileMask(bool showMask) {
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			cell.SetMask(showMask);
		}
	}
}

void GridHandler::SetAllTileParticleRenderLayer(int layer) {
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			cell.SetTileParticleRenderLayer(layer);
		}
	}
}

// Works by hiding the hint on every cell's tile.
void GridHandler::SetAllTileParticleDown() {
	if (!letterTilePool) {
		return;
	}
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			cell.HideHint();
		}
	}
}

// True restores the sorting order read in Initialize; false sets it to 1.
void GridHandler::SetGridInitialOrderPos(bool initial) {
	if (_Canvas) {
		_Canvas->SetSortingOrder(initial ? _InitialOrderIndex : 1);
	}
}

// Reaches only tiles still held by a cell, unlike StopTileTweens, which walks the whole pool.
void GridHandler::StopAllTilesFallAnim() {
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			if (cell.letterTile) {
				Pelkan::UIAnimation::DestroyAllAnimations(cell.letterTile->gameObject());
				Engine::Tweens::Kill(cell.letterTile->transform());
			}
		}
	}
}

bool GridHandler::IsInside(int row, int col) const {
	return row >= 0 && row < Rows() && col >= 0 && col < Cols();
}

// The pointer is good only until grid is next cleared or resized.
GridCell* GridHandler::CellAt(int row, int col) {
	if (!IsInside(row, col)) {
		Pelkan::Log::Warn(_LogTag, "No cell at [" + std::to_string(row) + ", " + std::to_string(col) + "] on a " +
		                               std::to_string(Rows()) + " x " + std::to_string(Cols()) + " grid.");
		return nullptr;
	}
	return &grid[row][col];
}

// Gives one entry per position, null where there is no cell or no tile, so indexes match the
// input.
std::vector<GridLetterTile*> GridHandler::GetLetterTiles(const std::vector<CellPos>& positions) {
	std::vector<GridLetterTile*> tiles;
	for (auto [row, col] : positions) {
		GridCell* cell = CellAt(row, col);
		tiles.push_back(cell ? cell->letterTile.Get() : nullptr);
	}
	return tiles;
}

std::vector<GridCell*> GridHandler::GetGridCellsAtPositions(const std::vector<CellPos>& positions) {
	std::vector<GridCell*> cells;
	for (auto [row, col] : positions) {
		cells.push_back(CellAt(row, col));
	}
	return cells;
}

// Skips null cells, so the result can be shorter than the input.
std::vector<CellPos> GridHandler::GetGridCellPositions(const std::vector<GridCell*>& cells) {
	std::vector<CellPos> positions;
	for (GridCell* cell : cells) {
		if (cell) {
			positions.emplace_back(cell->row, cell->col);
		}
	}
	return positions;
}

// Returns the first match, scanning from the bottom row and column 0, when a letter occurs more
// than once.
GridCell* GridHandler::GetGridCellAtChar(char16_t letter) {
	for (auto& row : grid) {
		for (GridCell& cell : row) {
			if (!cell.isBlank && cell.letter == letter) {
				return &cell;
			}
		}
	}
	return nullptr;
}

} // namespace Gridwell
