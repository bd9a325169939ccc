#pragma once

#include "platform/scene/Ref.h"
#include "play/board/BoardSizePolicy.h"
#include "play/board/CreateBoardEntity.h"
#include "play/grid/GridHandler.h"
#include "play/view/GameBase.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class RectTransform;
class Text;
} // namespace Engine

namespace Pelkan {
class ObjPool;
}

namespace Gridwell {

class DailyPuzzleGuideWidget;
class FirstLevelGuideWidget;
class GridLetterTile;
class WordListHandler;

// The word-search view on the "Game" screen, one instance for normal levels and the daily puzzle: the play
// mode of the level in play picks its source. It greets each level with the begin banner, drops its board
// into the grid (the saved one, or a generated one, retried with a growing size), judges every swipe
// against the level words and the word library, keeps the selectable words, runs the three paid tools and
// leads a finished level to the level-complete page. Board results arrive on the main thread; one that is
// no longer awaited is dropped. Main thread only.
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
	// To the chapter map; shown in normal play while the tournament's cup is not.
	Engine::GameObject* mapButton = nullptr;
	// The quest button; quest stars fly to it.
	Engine::GameObject* questButton = nullptr;
	// The tournament's cup; a star flies to it for every word that scored, and it counts the point on arrival.
	Engine::GameObject* cupButton = nullptr;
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
	// Rebuilds the selectable words from the board and the unfound words and hands them to the grid.
	void UpdateSelectableWords();
	// A released run: a level word, a bonus word or an invalid word.
	void OnWordSelected(const std::string& word, const std::vector<CellPos>& cells);
	void HandleWordInLevelSelected(const std::string& word, const std::vector<CellPos>& cells);
	void HandleBonusWordSelected(const std::string& word, const std::vector<CellPos>& cells);
	void HandleInvalidWordSelected(const std::string& word, const std::vector<CellPos>& cells);
	// The level words currently lying intact on the board.
	const std::vector<SelectableWord>& selectableWords();

	// Tools. The automatic shuffle is free and skips the busy check; a pressed tool refuses while a
	// shuffle generates, so no other tool works on a board about to be replaced.
	void UseShuffleTool(bool isAutoTrigger);
	void UseSearchTool();
	void UseLettersHint();
	// Pick the word and letter to reveal and record it in the hints; false when nothing can be revealed.
	static bool SelectHintSearchTool(const std::string& type, const std::vector<SelectableWord>& words,
	                                 std::map<std::string, std::set<int>>& tileHints, SelectableWord& hintWord,
	                                 int& hintIndex);
	static bool SelectHint(const std::string& type, const std::vector<SelectableWord>& words,
	                       std::map<std::string, int>& letterHints, SelectableWord& hintWord, int& hintIndex);

	// Daily puzzle: the cells a new or repeated bonus word shares with selectable words become clues in
	// tileHints and show on their tiles.
	void TrigSpyglassAnim(const std::string& extraWord, const std::vector<CellPos>& gridCellPositions);
	// The clue cells collected, in the bonus word's order; tileHints gains their letters. pointAt, when
	// given and empty, gets the first selectable word the bonus word crosses.
	static std::vector<CellPos> CollectSpyglassClues(const std::string& extraWord, const std::vector<CellPos>& cells,
	                                                 const std::vector<SelectableWord>& words,
	                                                 std::map<std::string, std::set<int>>& tileHints,
	                                                 std::string* pointAt = nullptr);

	// Letter flights from the grid to the word list and to the bonus button, in pooled texts.
	Engine::RectTransform* animationContainer = nullptr;
	std::unique_ptr<Pelkan::ObjPool> tileLetterTextPool;
	std::unique_ptr<Pelkan::ObjPool> tileExtraWordPool;
	void CreateAnimationContainer();
	void CreateTileLetterTextPool(GridLetterTile* tile);
	void LettersToWordListAnim(const std::string& word, const std::vector<CellPos>& cells);
	void LettersToBonusWordAnim(const std::string& word, const std::vector<CellPos>& cells);

	// Stars from a found word to the quest button and to the cup, with their trails; made on first need.
	std::unique_ptr<Pelkan::ObjPool> questStarPool;
	std::unique_ptr<Pelkan::ObjPool> questStarTrailPool;
	void CreateStarPools();
	void PlayQuestAddProgressAnim(const std::string& word);
	// No word and not a level word: the cup only refreshes.
	void PlayLeaderboardScoreChangedAnim(const std::string& word, bool isLevelWord);

	// Tutorials: levels 1, 3, 6 and 9 and the first daily puzzle, on their first play.
	FirstLevelGuideWidget* firstLevelGuid = nullptr;
	DailyPuzzleGuideWidget* dailyPuzzleGuide = nullptr;
	// Copies of dailyPuzzleGuide for spyglass passes; made at the first daily show.
	std::unique_ptr<Pelkan::ObjPool> dailyPuzzleGuidePool;
	enum class Tutorial { None, DailyPuzzle, FirstLevel, Shuffle, LettersHint, Search };
	static Tutorial TutorialFor(PlayMode mode, int levelNumber, bool completed, int startTimes,
	                            bool hasPlayDailyPuzzle);
	// A tool tutorial's free use: raised to one only from none or less.
	static int FreeUseForTutorial(int current) { return current <= 0 ? 1 : current; }
	// The tutorial cells of the first daily puzzle: USE up column 3, QUIP along the bottom row.
	static std::map<std::string, std::vector<CellPos>> DailyGuideWords();
	// The daily tutorial can only run on a level whose words hold QUIP and, besides it, the S and the E of
	// USE; on any other first daily puzzle the player plays without it.
	static bool GuideWordsFit(const LevelData& level);
	// The first daily puzzle, its tutorial not yet started and its level fit for it.
	bool IsFirstDailyTutorial(const ActiveLevel& level) const;
	void FirstLevelGuid();
	Engine::Routine FirstLevelShowGuide(bool isFirst, std::string word);
	// The cell a bubble about a selectable word points at; none without that word.
	static std::optional<CellPos> GuideCell(const std::vector<SelectableWord>& words, const std::string& word);
	Engine::Vector3 GetGuidePosition(const std::string& word);
	void ContinueGuid(bool foundWords, bool isInteractable);
	enum class DailyGuideStep { PlayBonusWord, ExplainClues, PlayPuzzleWord, End };
	static DailyGuideStep DailyGuideStepOf(int bonusWords, int levelWords, bool isThird);
	void DailyPuzzleGuide(bool isThird);
	void ShowMask(bool show) override;
	void ClearGuid() override;
	// The mask covers the tool bar; a raised tool's holder draws on a sorted canvas of its own until the
	// mask goes.
	void RaiseToolButtons(const std::vector<ToolButtonUI*>& tools) override;
	void LowerToolButtons();
	// The grid over the tutorial mask, so its tiles take the swipes the tutorial asks for, or back under it.
	void PutGridAboveMask(bool above);

	// The combo banner after consecutive new level words.
	Engine::Image* comboImage = nullptr;
	// The sprite and sound index of a combo: num - 1 within 0 .. count - 1.
	static int ComboIndex(int num, int count);
	void ShowComboEffects(int num);

	// Level start and completion.
	void AfterCreateLayout();
	void ShowCornerButtons();
	Engine::Routine DealPopupWhenLevelStart(float delay);
	void GameToolsInAnimShow();
	void GameToolsExitAnimShow();
	// Seconds before the win sound: a first completion by a swipe waits in normal play, any completion by a
	// swipe in the daily puzzle; otherwise one frame.
	static double WaitBeforeWinSound(PlayMode mode, bool isFirstCompleted, bool isFromSelect);
	static int ClampDailyPuzzleStar(int score);
	// What a run of wrong words leads to.
	enum class ErrorReaction {
		None,
		FirstTipWatchAd,
		WatchAdOffer,
		GiftPackage,
		ShakeLettersHint,
		ShakeSearch,
		ShakeShuffle
	};
	struct ErrorState {
		int errorTimes = 0;
		int passedLevel = 0;
		int coins = 0;
		int freeLettersHint = 0;
		int freeSearch = 0;
		int freeShuffle = 0;
		bool tipShownBefore = false;
		bool normalMode = true;
		bool rewardAdReady = false;
		int tipWatchAdTotal = 0;
		int tipWatchAdCurrent = 0;
		int tipWatchAdCurrentSum = 0;
		bool hasShownGiftPackage = false;
	};
	static ErrorReaction ReactToContinousError(const ErrorState& state);

	// GameBase.
	IGamePlay* GamePlay() override;
	void AfterSynachronizedData() override;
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
	void DealWhenContinousError(int errorTimes) override;
	void BeforeHide() override;
	void AfterBack() override;

private:
	void StartShuffle(bool isAutoTrigger);
	void AfterShuffleCreated(bool isAutoTrigger, const BoardData& before, std::shared_ptr<BoardData> board,
	                         int retryTimes);
	void ChargeShuffle();
	// Takes a free use of the tool when one is left, else its price; answers the coins paid, or -1 when
	// neither could be taken.
	int ChargeTool(const std::string& type, int price);
	bool ToolRefused(const std::string& type, int price);
	// The level a search or letters hint may work on; none (logged) when it is done, the board is being
	// regenerated or the tool is refused.
	std::shared_ptr<ActiveLevel> LevelForHintTool(const std::string& type, int price);
	int FreeUses(const std::string& type) const;
	void SetToolButtonsVisible();
	Engine::Routine CloneWordListToLevelCompletePage();
	void OnWatchAdOfferClosed(bool cancelled);
	Engine::Routine SwingTo(Engine::Ref<Engine::Text> flying, Engine::Ref<Engine::Text> target);
	void OnFadeOutLevelBeginHint(const Engine::Args& data);
	void OnShowComboEffects(const Engine::Args& data);
	void OnQuestProgressChanged(const Engine::Args& data);
	void OnGroupLeaderboardScoreChanged(const Engine::Args& data);
	// After 0.6 s a star flies from the source to starTarget and a trail to trailTarget; onArrive runs when
	// the star lands.
	Engine::Routine FlyStar(Engine::Ref<Engine::GameObject> source, Engine::Ref<Engine::GameObject> starTarget,
	                        Engine::Ref<Engine::GameObject> trailTarget, std::function<void()> onArrive);
	// A pooled spyglass pass over a bonus word's cells; its widget goes back to the pool when done.
	DailyPuzzleGuideWidget* PooledSpyglass();
	void PlaySpyglass(const std::vector<CellPos>& cells, const std::vector<CellPos>& clues, bool guide);
	// The first clue a bonus word finds outside the first daily puzzle's tutorial is explained once.
	Engine::Routine SpyglassGuide(std::vector<CellPos> cells, std::vector<CellPos> clues, std::string word);
	void EndSpyglassGuide();
	Engine::Routine ExplainClues();
	Engine::Routine PlayComboSound(int index);
	Engine::Routine DestroyLetterPoolsLater();
	void DestroyLetterPools();
	void StartTutorial(std::shared_ptr<ActiveLevel> level, Tutorial tutorial);
	void ShowToolTutorial(const std::string& type, Engine::GameObject* button);
	Engine::Vector3 TilePosition(const CellPos& cell);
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
	Engine::RoutineHandle spyglassGuideRoutine;
	bool spyglassGuiding = false;
	std::vector<Engine::Ref<Engine::GameObject>> raisedToolHolders;
	size_t overlayIndex = 0;
	Engine::RoutineHandle delayShowRoutine;

	bool initialised = false;
	// The sources this view plays for.
	std::vector<IGamePlay*> viewOf;
};

} // namespace Gridwell
