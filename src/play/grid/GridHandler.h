#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/UIComponentBase.h"
#include "data/levels/LevelSaveData.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/ui/PointerEvents.h"
#include "play/grid/GridCell.h"

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class Canvas;
class Image;
} // namespace Engine

namespace Gridwell {

class GridLetterTile;

// A cell address: row, then column; row 0 is the bottom row.
using CellPos = std::pair<int, int>;

// The word-search view's letter grid: one tile per letter of the level state's board, a swipe that snaps
// to the start's row or column and stops at the first blank, and the tiles' motion (entry, crush, fall,
// column shift, shuffle). Every change a crush makes to the saved board is made here in step with the
// tiles, so the board matches the screen once tiles land. Input is ignored while tiles move
// (numTilesMoving > 0). The view owns it, calls Initialize once and Setup for every board. Main thread.
class GridHandler : public Pelkan::UIComponentBase,
                    public Engine::IPointerDownHandler,
                    public Engine::IDragHandler,
                    public Engine::IPointerUpHandler {
public:
	// Set-up.
	void Initialize();
	void Setup(std::shared_ptr<LevelSaveData> levelSaveData);
	void Setup(std::shared_ptr<LevelSaveData> levelSaveData,
	           const std::map<std::string, std::vector<CellPos>>& guideWordPositions);
	// Also stops every routine waiting on the tiles, so none acts on the next board.
	void Clear(bool fromShuffle);

	// Pointer path.
	void OnPointerDown(Engine::PointerEventData& data) override;
	void OnDrag(Engine::PointerEventData& data) override;
	void OnPointerUp(Engine::PointerEventData& data) override;

	// Switches.
	void SetAllTileInteractable(bool interactable);
	void SetAllTileMask(bool showMask);
	void SetAllTileParticleRenderLayer(int layer);
	void SetAllTileParticleDown();
	void SetGridInitialOrderPos(bool initial);
	void StopAllTilesFallAnim();
	void SetIndex();

	// Queries. A [row, col] outside the grid is logged and answers none.
	std::vector<GridLetterTile*> GetLetterTiles(const std::vector<CellPos>& positions);
	std::vector<GridCell*> GetGridCellsAtPositions(const std::vector<CellPos>& positions);
	static std::vector<CellPos> GetGridCellPositions(const std::vector<GridCell*>& cells);
	GridCell* GetGridCellAtChar(char16_t letter);
	GridCell* CellAt(int row, int col);
	Engine::Vector2 GetCellPosition(int row, int col) const;
	// The tiles' parent, stretched over the grid; cell positions are relative to its centre.
	Engine::RectTransform* GridRect() const;
	int Rows() const { return static_cast<int>(grid.size()); }
	int Cols() const { return grid.empty() ? 0 : static_cast<int>(grid.front().size()); }
	bool IsShuffling() const { return isShuffling; }
	void SetIsShuffling(bool value) { isShuffling = value; }
	bool FlagOfShuffleException() const { return flagOfShuffleException; }
	void SetFlagOfShuffleException(bool value) { flagOfShuffleException = value; }

	// Animations.
	void GridEnterAnim();
	void NotifyWordFound(const std::vector<CellPos>& cells);
	void NotifyWordNotValid(const std::vector<CellPos>& cells);
	void NotifyWordAlreadyFound(const std::vector<CellPos>& cells);
	void NotifyLevelCompleted();
	void NotifyRenewBoard(std::shared_ptr<LevelSaveData> levelSaveData);
	void ShowHint(const SelectableWord& word, int letterIndex, bool animate, Engine::RectTransform* searchToolRect);
	void UpdateTileHints(bool animate);
	static CellPos GetHintTileRowCol(const SelectableWord& word, int letterIndex);

	// Rules of the entry, exposed for their tables.
	static int EntryColumnStep(int pattern, int col);
	static int DropSoundCount(int levelNumber, int maxRowIndex);

	// Templates and tunables.
	Engine::ObjectTemplate letterTileTemplate;
	Engine::ObjectTemplate tileShadowTemplate;
	float soundInterval = 0.025f;
	// The level in play, set by the view before Setup: the entry's pace and the drop sound follow it.
	int levelNumber = 0;
	bool isDailyPuzzle = false;
	// Plays a sound by id; the common sound path unless a test listens.
	std::function<void(const std::string&)> playAudio;
	// Draws the entry patterns.
	std::mt19937 random{std::random_device{}()};

	// State.
	std::unique_ptr<Pelkan::ObjPool> letterTilePool;
	Engine::Ref<Engine::GameObject> gridContainer;
	std::unique_ptr<Pelkan::ObjPool> tileShadowPool;
	Engine::Ref<Engine::GameObject> tileShadowContainer;
	Engine::Vector2 activeTileSize;
	std::shared_ptr<LevelSaveData> activeLevelSaveData;
	std::vector<std::vector<GridCell>> grid;
	std::vector<Engine::Ref<Engine::GameObject>> gridShadow;
	std::vector<SelectableWord> selectableWords;
	int activePointerId = 0;
	SelectState selectState = SelectState::None;
	GridCell* selectStart = nullptr;
	GridCell* selectEnd = nullptr;
	std::vector<GridCell*> selectedGridCells;
	std::string selectedWord;
	Engine::RoutineHandle shuffleRoutine;
	int numTilesMoving = 0;
	int cellsNum = 0;
	int maxRowIndex = 0;
	Engine::Ref<Engine::Canvas> _Canvas;
	int _InitialOrderIndex = -4;
	bool isShuffling = false;
	bool flagOfShuffleException = false;
	static constexpr const char* _LogTag = "GridHandler";

	// Callbacks of the view.
	std::function<void(const std::string&)> OnSelectedWordChanged;
	std::function<void(const std::string&, const std::vector<CellPos>&)> OnWordSelected;

private:
	// Layout and selection.
	void SetupGrid();
	void UpdateSelected(Engine::Vector2 screenPoint);
	GridCell* GetGridCellAt(Engine::Vector2 point);
	GridCell* GetClosestGridCell(Engine::Vector2 point);
	void SetSelectEnd(Engine::Vector2 point);
	void SetSelectedTiles();
	void ClearSelection();
	void EndGestureSilently();
	void SwapGridTile(const std::map<std::string, std::vector<CellPos>>& guideWordPositions);
	void PlaceShadow(GridCell& cell, float alpha);
	void ReturnAllShadows();
	void StopTileTweens();
	GridLetterTile* TakeTile();
	void Play(const std::string& id);
	bool IsInside(int row, int col) const;
	static std::string CellName(int row, int col, char16_t letter);

	// Motion.
	void RepositionTiles(int lowRow, int highRow, int lowCol, int highCol);
	void DropTiles(int col, int startRow, int amount);
	void MoveTile(GridCell& from, GridCell& to);
	void TileMoveEnded();
	bool IsShiftNeeded(int& first, int& last) const;
	void ShiftTiles(int first, int last, bool boardOnly);
	void ShiftColumn(int from, int to, bool boardOnly);
	void RunPendingShifts();
	Engine::RoutineHandle Track(Engine::Routine routine);
	Engine::Routine DropSound();
	Engine::Routine WaitToChangeShadow(bool immediate);
	Engine::Routine WaitForMovesThenShuffle();
	Engine::Routine WaitThenAnimDisappearGrid();
	Engine::Routine TileAnim(Engine::Ref<GridLetterTile> tile, Engine::Vector2 to);
	Engine::Routine GridAnimDisappear(bool fromShortfall);
	Engine::Routine GridAnimAppear();
	bool ShuffleBoard();
	bool HasTilesFor(const BoardData& board) const;
	void ReportShortfall();
	void RebuildFromNewBoard();

	std::vector<std::pair<int, int>> pendingTileShifts;
	std::vector<Engine::RoutineHandle> waitingRoutines;
	Engine::Vector2 templateSize{150, 150};
	int tilesStillEntering = 0;
};

} // namespace Gridwell
