/*
 * Gets a level's board onto the grid, whether saved, generated or renewed. RenewUI waits, then
 * sets up the saved board or asks BoardCreator for one through CreateInitialBoardData. Results
 * come back through OnBoardCreated or AfterBoardRenewed, timeouts and failures through RetryBoard,
 * which tries again, gives up or places a fallback. _HasNeedRenewBoard marks a board as awaited,
 * and the first result accepted clears it, so a second one is ignored. Placing a board stores it
 * in the level's save state and refreshes the selectable words before the grid is told.
 */
#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/popups/TopMessagePopup.h"
#include "platform/resources/Resources.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardCreator.h"
#include "play/board/BoardSizePolicy.h"
#include "play/grid/GridHandler.h"
#include "play/grid/TileTunables.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"

namespace Gridwell {

namespace {

constexpr double WAIT_BEFORE_BOARD = 0.8;

// Used for the log lines: USE and QUIP give "USE,QUIP", and an empty list gives an empty string.
std::string JoinSelectable(const std::vector<SelectableWord>& words) {
	std::string joined;
	for (size_t i = 0; i < words.size(); ++i) {
		joined += (i ? "," : "") + words[i].word;
	}
	return joined;
}

} // namespace

// Safe to repeat: an existing grid is kept, and without a board panel none is made, which is why
// the other methods test gridHandler.
void CrushGame::InitialGrid() {
	if (gridHandler || !boardPanel) {
		return;
	}
	Engine::GameObject* object = Engine::RectTransform::Create("GridHandler", boardPanel);
	Engine::RectTransform::Of(object)->Stretch();
	// Presses between the tiles still belong to the grid.
	object->AddComponent<Engine::Image>()->SetColor({1, 1, 1, 0});
	gridHandler = object->AddComponent<GridHandler>();
	// A template that fails to load leaves the handler's own setting as it was.
	if (auto tile = Engine::Resources::LoadTemplate(TileTunables::GRID_TILE_TEMPLATE)) {
		gridHandler->letterTileTemplate = *tile;
	}
	if (auto shadow = Engine::Resources::LoadTemplate(TileTunables::TILE_SHADOW_TEMPLATE)) {
		gridHandler->tileShadowTemplate = *shadow;
	}
	// Runs after the templates are assigned, so that they are in place when the handler sets
	// itself up.
	gridHandler->Initialize();
	gridHandler->OnWordSelected = [this](const std::string& word, const std::vector<CellPos>& cells) {
		OnWordSelected(word, cells);
	};
}

// Null when no level is in play or the level has no save state; callers have to test for it.
std::shared_ptr<LevelSaveData> CrushGame::CurrentLevelState() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	return level ? level->levelSaveData : nullptr;
}

Engine::Routine CrushGame::RenewUI() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	// The guide words of the previous level go first, since a filled map means a tutorial layout
	// both here and in PlaceFirstBoard.
	_GuideDicWordPos.clear();
	if (level && IsFirstDailyTutorial(*level))
		_GuideDicWordPos = DailyGuideWords();
	co_await Engine::Wait::Seconds(WAIT_BEFORE_BOARD);
	// Read again, because the level in play may have changed or ended during the 0.8 s wait.
	level = CurrentLevel();
	if (!level || !level->levelSaveData || !level->levelData || !gridHandler) {
		Pelkan::Log::Error(_LogTag(), "The level in play has no state; its board cannot be shown.");
		co_return;
	}
	// Set ahead of both branches, so the grid knows its level even when the board arrives later
	// from the generator.
	gridHandler->levelNumber = level->CurrentLevelNumber();
	gridHandler->isDailyPuzzle = level->PlayMode == PlayMode::DailyChallenge;
	if (level->levelSaveData->boardData) {
		UpdateSelectableWords();
		if (_GuideDicWordPos.empty()) {
			gridHandler->Setup(level->levelSaveData);
		} else {
			gridHandler->Setup(level->levelSaveData, _GuideDicWordPos);
			// The guided Setup is given the cells the tutorial wants its words on, so the
			// selectable words are worked out again from the board as it stands afterwards.
			UpdateSelectableWords();
		}
	} else {
		CreateInitialBoardData(level->levelData);
	}
}

// Ignored while the page is not active in the scene. A repeated event restarts the delayed show
// instead of running two side by side.
void CrushGame::OnAnimGamePageUI(const Engine::Args&) {
	if (!gameObject()->ActiveInHierarchy()) {
		return;
	}
	if (delayShowRoutine.IsRunning()) {
		StopCoroutine(delayShowRoutine);
	}
	delayShowRoutine = StartCoroutine(DelayShow());
}

void CrushGame::OnStopGamePlayPageRenewUI(const Engine::Args&) {
	StopReveal();
	if (gridHandler) {
		gridHandler->StopAllTilesFallAnim();
	}
}

// Covers both the wait before the board and the delayed show. The handles are emptied as well, so
// calling this with nothing running does no harm.
void CrushGame::StopReveal() {
	for (Engine::RoutineHandle* routine : {&renewUIRoutine, &delayShowRoutine}) {
		if (routine->IsRunning()) {
			StopCoroutine(*routine);
		}
		*routine = {};
	}
}

// Without a board panel the size is zero by zero rather than an error.
Engine::Vector2 CrushGame::PanelSize() const {
	Engine::RectTransform* panel = boardPanel ? Engine::RectTransform::Of(boardPanel) : nullptr;
	return panel ? panel->Size() : Engine::Vector2{};
}

void CrushGame::CreateInitialBoardData(std::shared_ptr<LevelData> levelData) {
	std::vector<std::string> words = BoardSizePolicy::OrderForFirstBoard(levelData->Words);
	// Sized before the request is filled, because levelData and words are moved into it below and
	// must not be read after that.
	BoardSize size = CalculateSize(*levelData, words, true, 5, 5);
	auto request = std::make_shared<CreateBoardEntity>();
	request->IsFirstTime = true;
	request->IsAutoCreate = true;
	request->TimeOut = 1;
	request->Seed = 0;
	request->RetryTimes = 0;
	request->LevelData = std::move(levelData);
	request->Words = std::move(words);
	request->Rows = size.rows;
	request->Cols = size.cols;
	// Generation can outlast the view, so the callbacks hold a Ref and test it instead of
	// capturing a bare this.
	Engine::Ref<CrushGame> self(this);
	request->OnCompleted = [self](std::shared_ptr<BoardData> board, int retryTimes) {
		if (self) {
			self->OnBoardCreated(std::move(board), retryTimes);
		}
	};
	request->OnTimeOut = [self](std::shared_ptr<CreateBoardEntity> entity) {
		if (self) {
			self->AfterCreateBoardTimeOut(std::move(entity));
		}
	};
	request->OnFailed = [self](std::shared_ptr<CreateBoardEntity> entity) {
		if (self) {
			self->AfterCreateBoardFailed(std::move(entity));
		}
	};
	// Raised before the request is sent; a result that found it false would be thrown away as a
	// duplicate.
	_HasNeedRenewBoard = true;
	BoardCreator::CreateBoardAsync(request);
}

BoardSize CrushGame::CalculateSize(const LevelData& level, const std::vector<std::string>& words, bool isFirstTime,
                                   int minRowNum, int minColNum) {
	Engine::Vector2 panel = PanelSize();
	return BoardSizePolicy::CalculateSize(level, words, isFirstTime, minRowNum, minColNum, panel.x, panel.y);
}

// Takes the first board of a level. The board must not be null, as its size is logged before
// anything else checks it.
void CrushGame::OnBoardCreated(std::shared_ptr<BoardData> board, int retryTimes) {
	if (!_HasNeedRenewBoard) {
		Pelkan::Log::Info(_LogTag(), "不可重复生成布局");
		return;
	}
	_HasNeedRenewBoard = false;
	Pelkan::Log::Info(_LogTag(),
	                  "生成布局完成,行数:" + std::to_string(board->rows) + ",列数:" + std::to_string(board->cols));
	// Passed as a copy of the pointer, not moved, since the report below still reads the board.
	PlaceFirstBoard(board);
	// Only a board that needed more than one attempt is reported; zero retries pass silently.
	if (retryTimes > 0) {
		ReportLayoutRetry("AutoCreateGridLayout", "重试[" + std::to_string(retryTimes) + "]次生成布局成功", *board);
	}
}

void CrushGame::PlaceFirstBoard(std::shared_ptr<BoardData> board) {
	std::shared_ptr<LevelSaveData> state = CurrentLevelState();
	if (!state || !gridHandler) {
		Pelkan::Log::Error(_LogTag(), "A board arrived with no level in play; it is dropped.");
		return;
	}
	// Stored before the words are refreshed, because UpdateSelectableWords reads the board from
	// the save state.
	state->boardData = std::move(board);
	UpdateSelectableWords();
	if (_GuideDicWordPos.empty()) {
		gridHandler->Setup(state);
	} else {
		gridHandler->Setup(state, _GuideDicWordPos);
		UpdateSelectableWords();
	}
	Pelkan::Log::Info(_LogTag(), "当前面板上的单词:" + JoinSelectable(state->SelectableWords));
}

// The counterpart of OnBoardCreated for a board that replaces one in play, with the same guard
// against a second result.
void CrushGame::AfterBoardRenewed(std::shared_ptr<BoardData> board, int retryTimes) {
	if (!_HasNeedRenewBoard) {
		Pelkan::Log::Info(_LogTag(), "不可重复刷新布局");
		return;
	}
	_HasNeedRenewBoard = false;
	Pelkan::Log::Info(_LogTag(),
	                  "刷新布局完成,行数:" + std::to_string(board->rows) + ",列数:" + std::to_string(board->cols));
	PlaceRenewedBoard(board);
	if (retryTimes > 0) {
		ReportLayoutRetry("AutoRenewGridLayout", "重试[" + std::to_string(retryTimes) + "]次刷新布局成功", *board);
	}
}

void CrushGame::PlaceRenewedBoard(std::shared_ptr<BoardData> board) {
	// Both flags drop before the state check, so even a board that is then discarded does not
	// leave the tools blocked.
	_CreateBoardIsBusy = false;
	_HasLayoutFailedInLevel = false;
	std::shared_ptr<LevelSaveData> state = CurrentLevelState();
	if (!state || !gridHandler) {
		Pelkan::Log::Error(_LogTag(), "A renewed board arrived with no level in play; it is dropped.");
		return;
	}
	state->boardData = std::move(board);
	UpdateSelectableWords();
	// The grid is notified of a replacement here, where a first board goes through Setup.
	gridHandler->NotifyRenewBoard(state);
	Pelkan::Log::Info(_LogTag(), "当前面板上的单词:" + JoinSelectable(state->SelectableWords));
}

void CrushGame::AfterCreateBoardTimeOut(std::shared_ptr<CreateBoardEntity> request) {
	RetryBoard(std::move(request));
}

void CrushGame::AfterCreateBoardFailed(std::shared_ptr<CreateBoardEntity> request) {
	RetryBoard(std::move(request));
}

// Timeouts and failures are treated alike. PrepareRetry chooses the step from the request, the
// current panel size and whether a renewal has already failed in this level.
void CrushGame::RetryBoard(std::shared_ptr<CreateBoardEntity> request) {
	if (!request) {
		return;
	}
	Engine::Vector2 panel = PanelSize();
	switch (BoardSizePolicy::PrepareRetry(*request, _HasLayoutFailedInLevel, panel.x, panel.y)) {
	case BoardSizePolicy::RetryStep::Retry:
		// The same request goes out again with its callbacks, and the board stays awaited, so a
		// late success is still accepted.
		BoardCreator::CreateBoardAsync(request);
		return;
	case BoardSizePolicy::RetryStep::GiveUp:
		GiveUpRenewal(*request);
		return;
	case BoardSizePolicy::RetryStep::Fallback:
		// Not a success, so no retry report: the fallback logs its own.
		if (!_HasNeedRenewBoard) {
			// A board was already accepted, and the fallback must not overwrite it.
			return;
		}
		// Cleared before placing, so a generator result that comes in after the fallback is
		// dropped.
		_HasNeedRenewBoard = false;
		request->IsFirstTime ? PlaceFirstBoard(BoardSizePolicy::CreateFallbackBoard(*request))
		                     : PlaceRenewedBoard(BoardSizePolicy::CreateFallbackBoard(*request));
		return;
	}
}

// The save state is not touched, so the player goes on with the board already there. Busy is
// lifted to free the tools, and the failure is remembered for later calls to PrepareRetry until
// PlaceRenewedBoard resets it.
void CrushGame::GiveUpRenewal(const CreateBoardEntity& request) {
	_CreateBoardIsBusy = false;
	_HasLayoutFailedInLevel = true;
	int level = request.LevelData ? request.LevelData->GameLevelNumber : 0;
	auto entity =
	    CommHelper::CreateEventEntity(_LogTag(), Pelkan::EventCategory::Feedback, "RenewGridLayoutFailedByTool",
	                                  std::to_string(level), "使用道具刷新布局失败", Pelkan::EventPriority::Normal);
	Pelkan::EventLog::Instance().Info(entity);
	// No new board will come to end the shuffle, so the grid is told here that it is over.
	if (gridHandler) {
		gridHandler->SetIsShuffling(false);
	}
	if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance()) {
		popups->Show("TopMessagePopup", Engine::Args{MessageType::NoNeedUseShuffle(),
		                                             std::string("You can solve puzzles without shuffing.")});
	}
}

// Logs level 0 when none is in play. A board of 8 rows and 7 columns is recorded as "R:8,C:7".
void CrushGame::ReportLayoutRetry(const std::string& subCategory, const std::string& remark, const BoardData& board) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	auto entity = CommHelper::CreateEventEntity(_LogTag(), Pelkan::EventCategory::Feedback, subCategory,
	                                            std::to_string(level ? level->CurrentLevelNumber() : 0), remark,
	                                            Pelkan::EventPriority::Normal);
	entity->AddParameter("Layout", "R:" + std::to_string(board.rows) + ",C:" + std::to_string(board.cols));
	Pelkan::EventLog::Instance().Info(entity);
}

} // namespace Gridwell
