/*
 * Takes the word-search view through its show cycle: one-time wiring, a reset before a show, the
 * reveal after it and the clean-up on hide. Initial makes this view the game view of its sources
 * and connects tools and events, and BeforeFirstShow then builds the grid that the guides and the
 * swipe display depend on. BeforeShow empties what the last level left, so that AfterShow can fill
 * the word list and start RenewUI, which brings in the board. CurrentPlayMode picks the source and
 * decides which corner button and tutorial parts take part.
 */
#include "play/view/CrushGame.h"

#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/ObjPool.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "play/game/IGamePlay.h"
#include "play/guide/DailyPuzzleGuideWidget.h"
#include "play/guide/FirstLevelGuideWidget.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushToolButtons.h"
#include "play/view/GamePage.h"
#include "play/view/GameViewHooks.h"
#include "play/view/LevelBeginHint.h"
#include "play/view/ToolButtonUI.h"
#include "play/words/SelectedWordHandler.h"
#include "play/words/WordListHandler.h"

namespace Gridwell {

// Only a source that still points at this view is reset; one that has since been given another
// view keeps it. Without the reset a source would be left with a dangling pointer.
CrushGame::~CrushGame() {
	if (!initialised)
		return;
	// The sources outlive the scene; they are not looked up here, since the scene may be going.
	for (IGamePlay* source : viewOf)
		if (source->GameView() == this)
			source->SetGameView(nullptr);
	Pelkan::EventManager::Instance().UnRegisterEventHandler(
	    Pelkan::EventId::FadeOutLevelBeginHint(), Engine::MakeDelegate(this, &CrushGame::OnFadeOutLevelBeginHint));
	Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::AnimGamePageUI(),
	                                                        Engine::MakeDelegate(this, &CrushGame::OnAnimGamePageUI));
	Pelkan::EventManager::Instance().UnRegisterEventHandler(
	    Pelkan::EventId::StopGamePlayPageRenewUI(), Engine::MakeDelegate(this, &CrushGame::OnStopGamePlayPageRenewUI));
	Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::ShowComboEffects(),
	                                                        Engine::MakeDelegate(this, &CrushGame::OnShowComboEffects));
}

// Any mode other than DailyChallenge is answered with the Normal source.
IGamePlay* CrushGame::GamePlay() {
	return GamePage::SourceFor(
	    GameCategory::Crush, CurrentPlayMode == PlayMode::DailyChallenge ? PlayMode::DailyChallenge : PlayMode::Normal);
}

void CrushGame::Initial() {
	GameBase::Initial();
	// A mode without a source is skipped. The ones found are kept in viewOf, which is all the
	// destructor has to go by.
	for (PlayMode mode : {PlayMode::Normal, PlayMode::DailyChallenge})
		if (IGamePlay* source = GamePage::SourceFor(GameCategory::Crush, mode)) {
			source->SetGameView(this);
			viewOf.push_back(source);
		}
	// Passing false marks a press by the player, which is charged and obeys the busy check, unlike
	// the automatic shuffle.
	if (shuffleTool)
		shuffleTool->AddListener([this] { UseShuffleTool(false); });
	// The hint and search tools are looked up from their buttons here, before BeforeFirstShow
	// hands them to CrushToolButtons.
	if (lettersHintButton)
		lettersHintTool = lettersHintButton->GetComponent<ToolButtonUI>();
	if (lettersHintTool)
		lettersHintTool->AddListener([this] { UseLettersHint(); });
	if (searchButton)
		searchTool = searchButton->GetComponent<ToolButtonUI>();
	if (searchTool)
		searchTool->AddListener([this] { UseSearchTool(); });
	Pelkan::EventManager::Instance().RegisterEventHandler(
	    Pelkan::EventId::FadeOutLevelBeginHint(), Engine::MakeDelegate(this, &CrushGame::OnFadeOutLevelBeginHint));
	Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::AnimGamePageUI(),
	                                                      Engine::MakeDelegate(this, &CrushGame::OnAnimGamePageUI));
	Pelkan::EventManager::Instance().RegisterEventHandler(
	    Pelkan::EventId::StopGamePlayPageRenewUI(), Engine::MakeDelegate(this, &CrushGame::OnStopGamePlayPageRenewUI));
	Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::ShowComboEffects(),
	                                                      Engine::MakeDelegate(this, &CrushGame::OnShowComboEffects));
	Pelkan::EventManager::Instance().RegisterEventHandler(
	    Pelkan::EventId::QuestProgressChanged(), Engine::MakeDelegate(this, &CrushGame::OnQuestProgressChanged));
	Pelkan::EventManager::Instance().RegisterEventHandler(
	    Pelkan::EventId::GroupLeaderboardScoreChanged(),
	    Engine::MakeDelegate(this, &CrushGame::OnGroupLeaderboardScoreChanged));
	// Set last: the destructor skips its clean-up unless setup got this far.
	initialised = true;
}

void CrushGame::BeforeFirstShow() {
	GameBase::BeforeFirstShow();
	CrushToolButtons::Initial(shuffleTool, "Shuffle");
	CrushToolButtons::Initial(lettersHintTool, "LettersHint");
	CrushToolButtons::Initial(searchTool, "Search");
	if (wordListHandler)
		wordListHandler->Initialize();
	// The grid has to exist before the guides are given it and before the swipe callback is
	// attached below.
	InitialGrid();
	// The casts give the braced list a single element type, which two different widget pointers
	// would not; a null guide stays null and is skipped.
	for (GuideWidgetAnim* guide :
	     {static_cast<GuideWidgetAnim*>(firstLevelGuid), static_cast<GuideWidgetAnim*>(dailyPuzzleGuide)})
		if (guide)
			guide->gridHandler = gridHandler;
	CreateAnimationContainer();
	if (gridHandler && selectedWordHandler)
		gridHandler->OnSelectedWordChanged = [this](const std::string& letters) {
			selectedWordHandler->SetSelectedLetters(letters);
		};
}

void CrushGame::BeforeShow() {
	GameBase::BeforeShow();
	// A shuffle cut off with the last level must not leave the tools of this one refusing.
	_CreateBoardIsBusy = false;
	GameToolsExitAnimShow();
	// Alpha hides the list without deactivating the object.
	if (auto* list = wordListContainer ? wordListContainer->GetComponent<Engine::CanvasGroup>() : nullptr)
		list->alpha = 0;
	if (levelHintText && levelHintText->gameObject()->Parent())
		levelHintText->gameObject()->Parent()->SetActive(false);
	// Spyglass copies still out from an earlier daily puzzle go back before the new level can ask
	// for one.
	if (dailyPuzzleGuidePool)
		dailyPuzzleGuidePool->ReturnAllObjectsToPool();
	if (CurrentPlayMode == PlayMode::DailyChallenge) {
		if (!dailyPuzzleGuidePool && dailyPuzzleGuide) {
			// The factory keeps these values rather than the view, so a gridHandler replaced later
			// would not reach copies the pool makes afterwards.
			GridHandler* grid = gridHandler;
			Engine::GameObject* overlay = hintSelectOverlay;
			Engine::GameObject* parent = dailyPuzzleGuide->gameObject()->Parent();
			dailyPuzzleGuidePool = std::make_unique<Pelkan::ObjPool>(
			    [grid, overlay](Engine::GameObject* under) {
				    return GuideWidgetAnim::Build<DailyPuzzleGuideWidget>(under, "dailyPuzzleGuide", grid, overlay)
				        ->gameObject();
			    },
			    5, Pelkan::ObjPool::CreatePoolContainer(parent->GetTransform(), "dailyPuzzleGuide_pool_container"));
		}
		// The first daily puzzle's tutorial cannot be left before it starts.
		std::shared_ptr<ActiveLevel> level = CurrentLevel();
		if (backBtn && level && IsFirstDailyTutorial(*level))
			backBtn->SetInteractable(false);
	}
	ShowCornerButtons();
	if (selectedWordHandler)
		selectedWordHandler->Clear();
	// The old letters go now, because RenewUI puts the new board in only 0.8 s after AfterShow
	// starts it.
	if (gridHandler) {
		gridHandler->SetAllTileParticleDown();
		gridHandler->Clear(false);
		gridHandler->SetFlagOfShuffleException(false);
	}
}

// The cup, the quest button and the map share their corner and show with the screen, before the board: the
// cup while a tournament counts this level, else the quest button while a quest runs, else the map; none in
// the daily puzzle.
void CrushGame::ShowCornerButtons() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	const bool normal = CurrentPlayMode == PlayMode::Normal;
	bool cup = false;
	// The hook both updates the button and answers whether it is shown; a missing hook counts as
	// no. The level it receives is null when none is in play.
	if (cupButton) {
		if (normal && GameViewHooks::ShowCup)
			cup = GameViewHooks::ShowCup(cupButton, level.get());
		else
			cupButton->SetActive(false);
	}
	bool quest = false;
	if (questButton) {
		if (normal && !cup && GameViewHooks::ShowQuestButton)
			quest = GameViewHooks::ShowQuestButton(questButton, level.get());
		else
			questButton->SetActive(false);
	}
	// In normal play with cup false and quest true the map is hidden; with both false it shows. In
	// the daily puzzle normal is false, so it is hidden whatever the others are.
	if (mapButton)
		mapButton->SetActive(normal && !cup && !quest);
}

void CrushGame::AfterShow() {
	GameBase::AfterShow();
	CommHelper::PlayAudio("level_begin");
	if (levelBeginHintContainer)
		levelBeginHintContainer->SetActive(true);
	if (std::shared_ptr<ActiveLevel> level = CurrentLevel(); level && wordListHandler)
		wordListHandler->Setup(*level);
	// A reveal still waiting from an earlier show would otherwise set up the board a second time.
	if (renewUIRoutine.IsRunning())
		StopCoroutine(renewUIRoutine);
	renewUIRoutine = StartCoroutine(RenewUI());
}

void CrushGame::BeforeHide() {
	GameBase::BeforeHide();
	// Stopped first, so that a reveal still in its wait cannot put a board on a page that is
	// leaving.
	StopReveal();
	// A tutorial left midway leaves no mask, finger or bubble behind; it does not come back.
	if (spyglassGuiding)
		EndSpyglassGuide();
	if (CurrentGameMode == GameMode::Guid) {
		if (firstLevelGuid)
			firstLevelGuid->Hide();
		if (dailyPuzzleGuide && dailyPuzzleGuide->gameObject()->ActiveSelf())
			dailyPuzzleGuide->Hide(false, true);
		ClearGuid();
		// PlaceFirstBoard picks the tutorial layout whenever this map is filled, so it must not
		// outlast the tutorial.
		_GuideDicWordPos.clear();
		if (gridHandler) {
			PutGridAboveMask(false);
			gridHandler->SetAllTileMask(false);
		}
	}
	if (wordListHandler)
		wordListHandler->SetAllLetterHintParticleDown();
	if (gridHandler) {
		gridHandler->SetAllTileParticleDown();
		gridHandler->StopAllTilesFallAnim();
		gridHandler->SetFlagOfShuffleException(false);
	}
}

void CrushGame::RenewToolButton(const std::string& type, int freeNumber) {
	// An unknown type, or a tool the scene lacks, ends as null and the call does nothing.
	ToolButtonUI* tool = type == "Shuffle"       ? shuffleTool
	                     : type == "LettersHint" ? lettersHintTool
	                     : type == "Search"      ? searchTool
	                                             : nullptr;
	if (!tool)
		return;
	tool->Initial(CrushToolButtons::PriceOf(type), freeNumber, false, false);
	// Free uses bring a hidden tool into view, but running out of them does not hide it again.
	if (freeNumber > 0 && !tool->gameObject()->ActiveSelf())
		tool->gameObject()->SetActive(true);
}

void CrushGame::OnFadeOutLevelBeginHint(const Engine::Args&) {
	if (levelBeginHintContainer)
		levelBeginHintContainer->SetActive(false);
}

// Four passed levels are too few, five are enough. A tool bar without a CanvasGroup counts as
// fully visible; one in mid-fade, say at alpha 0.5, does not.
bool CrushGame::EnableShowWatchAdButton() {
	if (UserInfo::Instance().PassedLevel() < 5 || !toolButtonsContainer || !toolButtonsContainer->ActiveInHierarchy())
		return false;
	auto* group = toolButtonsContainer->GetComponent<Engine::CanvasGroup>();
	return !group || group->alpha >= 1;
}

bool CrushGame::EnableShowRate() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level || !level->levelData || level->PlayMode != PlayMode::Normal)
		return false;
	const LevelData& data = *level->levelData;
	// At LevelIndex 0, categories 3 and 5 pass; 1 fails the lower bound and 4 is even.
	return data.LevelIndex == 0 && data.CategoryNumber % 2 == 1 && data.CategoryNumber > 2;
}

} // namespace Gridwell
