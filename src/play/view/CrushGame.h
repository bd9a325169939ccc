#pragma once

#include "play/board/BoardSizePolicy.h"
#include "play/board/CreateBoardEntity.h"
#include "play/grid/GridHandler.h"
#include "play/view/GameBase.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

class WordListHandler;

// The word-search view on the "Game" screen, one instance for normal levels and the daily puzzle: the play
// mode of the level in play picks its source. For now it lays out the board panel, the word-list area,
// the hint line and the tool bar, greets each level with the begin banner and drops its board into the
// grid (the saved one, or a generated one, retried with a growing size). Board results arrive on the main
// thread; one that is no longer awaited is dropped. Main thread only.
class CrushGame : public GameBase {
public:
	~CrushGame() override;

	// Scene references of its own.
	// The fixed-size panel inside the board area that holds the grid.
	Engine::GameObject* boardPanel = nullptr;
	Engine::GameObject* wordListContainer = nullptr;
	Engine::GameObject* searchButton = nullptr;
	Engine::GameObject* lettersHintButton = nullptr;
	Engine::Text* levelHintText = nullptr;

	// The level's target words above the board.
	WordListHandler* wordListHandler = nullptr;
	ToolButtonUI* lettersHintTool = nullptr;
	ToolButtonUI* searchTool = nullptr;
	// The letter grid, made inside the board panel at the first show.
	GridHandler* gridHandler = nullptr;

	// Board generation.
	bool _CreateBoardIsBusy = false;
	bool _HasNeedRenewBoard = false;
	bool _HasLayoutFailedInLevel = false;
	// Guide words and the cells a tutorial wants them on; empty outside tutorials.
	std::map<std::string, std::vector<CellPos>> _GuideDicWordPos;
	void CreateInitialBoardData(std::shared_ptr<LevelData> levelData);
	// The panel's size is the board panel's own rectangle.
	BoardSize CalculateSize(const LevelData& level, const std::vector<std::string>& words, bool isFirstTime,
	                        int minRowNum, int minColNum);
	void OnBoardCreated(std::shared_ptr<BoardData> board, int retryTimes);
	void AfterBoardRenewed(std::shared_ptr<BoardData> board, int retryTimes);
	void AfterCreateBoardTimeOut(std::shared_ptr<CreateBoardEntity> request);
	void AfterCreateBoardFailed(std::shared_ptr<CreateBoardEntity> request);
	// Word judging fills the list; until then the grid takes what the level state holds.
	void UpdateSelectableWords();
	// A released run; judged by the word-search rules once they are in.
	void OnWordSelected(const std::string& word, const std::vector<CellPos>& cells);

	// GameBase.
	IGamePlay* GamePlay() override;
	void AfterSynachronizedData() override {}
	Engine::Routine CompleteLevelCore(std::shared_ptr<ActiveLevel> level, bool isFirstCompleted,
	                                  bool isFromSelect) override;
	std::vector<ToolButtonUI*> GetToolButtons() override { return {lettersHintTool, searchTool}; }
	void RenewToolButton(const std::string& type, int freeNumber) override;
	std::string _LogTag() const override { return "CrushGame"; }
	void Initial() override;
	void BeforeFirstShow() override;
	void BeforeShow() override;
	void AfterShow() override;
	// The watch-ad button from passed level 5 on, while the tool bar is fully on screen.
	bool EnableShowWatchAdButton() override;
	// The rate prompt on the first level of the odd categories from the third on, in normal play.
	bool EnableShowRate() override;
	void BeforeHide() override;

private:
	void OnFadeOutLevelBeginHint(const Engine::Args& data);
	void OnAnimGamePageUI(const Engine::Args& data);
	void OnStopGamePlayPageRenewUI(const Engine::Args& data);
	void InitialGrid();
	Engine::Routine RenewUI();
	Engine::Routine DelayShow();
	void StopReveal();
	std::shared_ptr<LevelSaveData> CurrentLevelState();
	Engine::Vector2 PanelSize() const;
	void PlaceFirstBoard(std::shared_ptr<BoardData> board);
	void PlaceRenewedBoard(std::shared_ptr<BoardData> board);
	void RetryBoard(std::shared_ptr<CreateBoardEntity> request);
	void GiveUpRenewal(const CreateBoardEntity& request);
	void ReportLayoutRetry(const std::string& subCategory, const std::string& remark, const BoardData& board);

	Engine::RoutineHandle renewUIRoutine;
	Engine::RoutineHandle delayShowRoutine;

	bool initialised = false;
	// The sources this view plays for.
	std::vector<IGamePlay*> viewOf;
};

} // namespace Gridwell
