/*
 * Runs guided play in the game view: it picks the tutorial for a level, puts up mask, finger and
 * message tips, and shows the combo banner. StartTutorial sets GameMode::Guid and shows the first
 * step; ContinueGuid then hides the current pointer and asks FirstLevelGuid or DailyPuzzleGuide
 * for the next one. Both work out that step from the words found in the save data, so there is no
 * step counter to keep in line. The daily guide also depends on _GuideDicWordPos, which stays
 * filled while that guide runs and is cleared at its end. The mask, the board's place in the
 * sibling order and the raised tool buttons have to be put up and taken down together.
 */
#include "core/framework/Log.h"
#include "core/framework/ObjPool.h"
#include "core/themes/FrequencySpriteSource.h"
#include "data/hub/CommHelper.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Format.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "play/grid/GridHandler.h"
#include "play/grid/GridLetterTile.h"
#include "play/guide/DailyPuzzleGuideWidget.h"
#include "play/guide/FirstLevelGuideWidget.h"
#include "play/guide/GuidUI.h"
#include "play/guide/GuidWidget.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GameViewHooks.h"
#include "play/view/ToolButtonUI.h"
#include "play/words/BonusWordsButton.h"

#include <algorithm>
#include <array>

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;

namespace {

// Passed to the tiles' particles when the daily guide ends and the board goes back under the mask.
constexpr int PARTICLE_ORDER_DOWN = -3;
// Above the view's tip mask, which draws with the view.
constexpr int TOOL_ABOVE_MASK_ORDER = 1;
// Indexed through ComboIndex, so a combo longer than the table repeats the last entry.
constexpr std::array<const char*, 4> COMBO_AUDIO = {"attaboy_01", "attaboy_02", "attaboy_03", "attaboy_04"};

GuidUI* Tips() {
	return GuidUI::Exists() ? GuidUI::Instance() : nullptr;
}

} // namespace

// The first match decides. A completed level or one started twice gets no tutorial, and a daily
// challenge ignores levelNumber. For example, normal level 3 with startTimes 1 gives Shuffle, and
// with startTimes 2 gives None.
CrushGame::Tutorial CrushGame::TutorialFor(PlayMode mode, int levelNumber, bool completed, int startTimes,
                                           bool hasPlayDailyPuzzle) {
	if (completed || startTimes >= 2)
		return Tutorial::None;
	if (mode == PlayMode::DailyChallenge)
		return hasPlayDailyPuzzle ? Tutorial::None : Tutorial::DailyPuzzle;
	switch (levelNumber) {
	case 1:
		return Tutorial::FirstLevel;
	case 3:
		return Tutorial::Shuffle;
	case 6:
		return Tutorial::LettersHint;
	case 9:
		return Tutorial::Search;
	default:
		return Tutorial::None;
	}
}

// Cells are {row, column}. USE runs along column 3 in rows 0 to 2 and QUIP along row 0 in columns
// 2 to 5, so they cross at {0, 3}, the U of both. ExplainClues needs that shared cell to have a
// clue to show.
std::map<std::string, std::vector<CellPos>> CrushGame::DailyGuideWords() {
	return {{"USE", {{0, 3}, {1, 3}, {2, 3}}}, {"QUIP", {{0, 2}, {0, 3}, {0, 4}, {0, 5}}}};
}

// USE takes its U from QUIP, so S and E must come from other words of the level. The words QUIP
// and SET pass; QUIP and SUN fail for lack of an E. Letters alone are checked here, not where they
// lie.
bool CrushGame::GuideWordsFit(const LevelData& level) {
	const auto& words = level.Words;
	if (std::find(words.begin(), words.end(), "QUIP") == words.end())
		return false;
	const auto holds = [&](char letter) {
		return std::any_of(words.begin(), words.end(), [letter](const std::string& word) {
			return word != "QUIP" && word.find(letter) != std::string::npos;
		});
	};
	return holds('S') && holds('E');
}

// Level number 0 is a filler, as the daily branch of TutorialFor doesn't read it. The levelData
// test has to stay ahead of GuideWordsFit, which dereferences it.
bool CrushGame::IsFirstDailyTutorial(const ActiveLevel& level) const {
	return level.PlayMode == PlayMode::DailyChallenge && level.levelData &&
	       TutorialFor(level.PlayMode, 0, level.IsCompleted(), level.StartTimes(),
	                   UserInfo::Instance().GuidContext().HasPlayDailyPuzzle) == Tutorial::DailyPuzzle &&
	       GuideWordsFit(*level.levelData);
}

void CrushGame::StartTutorial(std::shared_ptr<ActiveLevel> level, Tutorial tutorial) {
	CurrentGameMode = GameMode::Guid;
	// Locks and masks the tiles and lifts the board over the mask. The end of each guide that uses
	// this has to undo the same steps, as FirstLevelGuid and the End step of DailyPuzzleGuide do.
	const auto applyMask = [this] {
		ShowMask(true);
		if (gridHandler) {
			gridHandler->SetAllTileInteractable(false);
			PutGridAboveMask(true);
			gridHandler->SetAllTileMask(true);
		}
	};
	switch (tutorial) {
	case Tutorial::None:
		return;
	case Tutorial::DailyPuzzle:
		Log::Info(_LogTag(), "每日挑战新手指引");
		applyMask();
		// Rebuilt with their own drawing layer, above the mask.
		DestroyLetterPools();
		DailyPuzzleGuide(false);
		// From here on TutorialFor gives None for daily challenges, so IsFirstDailyTutorial turns
		// false even while this guide is still running. Use _GuideDicWordPos to tell whether the
		// guide is under way.
		UserInfo::Instance().GuidContext().HasPlayDailyPuzzle = true;
		if (backBtn)
			backBtn->SetInteractable(true);
		return;
	case Tutorial::FirstLevel:
		Log::Info(_LogTag(), "第1关卡新手指引");
		for (Engine::GameObject* button : {lettersHintButton, searchButton, shuffleButton})
			if (button)
				button->SetActive(false);
		if (bonusWordsButton)
			bonusWordsButton->SetActive(false, true);
		applyMask();
		FirstLevelGuid();
		return;
	case Tutorial::Shuffle:
		Log::Info(_LogTag(), "第3关卡新手指引");
		ShowToolTutorial("Shuffle", shuffleButton);
		return;
	case Tutorial::LettersHint:
		Log::Info(_LogTag(), "第6关卡新手指引");
		ShowToolTutorial("LettersHint", lettersHintButton);
		return;
	case Tutorial::Search:
		Log::Info(_LogTag(), "第9关卡新手指引");
		ShowToolTutorial("Search", searchButton);
		return;
	}
	(void)level;
}

// Shows one tool button over the mask with its tip. The tip's callback clears the guide and, for
// LettersHint and Search, goes on to use the tool; for Shuffle it does no more than clear the
// guide.
void CrushGame::ShowToolTutorial(const std::string& type, Engine::GameObject* button) {
	if (button)
		button->SetActive(true);
	// The entry may be null when the button is missing; RaiseToolButtons skips null entries.
	std::vector<ToolButtonUI*> only{button ? button->GetComponent<ToolButtonUI>() : nullptr};
	SetToolButtonMask(&only);
	ShowMask(true);
	// The free uses are written back just when the tutorial's amount differs from what the player
	// has.
	const int free = FreeUses(type);
	if (FreeUseForTutorial(free) != free && GameViewHooks::SetFreeToolTimes)
		GameViewHooks::SetFreeToolTimes(type, FreeUseForTutorial(free));
	if (GuidUI* tips = Tips()) {
		if (type == "Shuffle")
			tips->ShowShuffleToolGuid(true, [this] { ClearGuid(); });
		else if (type == "LettersHint")
			tips->ShowLettersToolButtonGuid(true, [this] {
				ClearGuid();
				UseLettersHint();
			});
		else
			tips->ShowSearchToolGuid(true, [this] {
				ClearGuid();
				UseSearchTool();
			});
	}
	// UseShuffleTool and LevelForHintTool test this flag and call ClearGuid, so pressing the real
	// button also takes the tip and mask away.
	_HasGuidMsgPopup = true;
}

// Taking the mask down also lowers the raised buttons; otherwise they would keep drawing above the
// rest of the view. ClearGuid relies on this.
void CrushGame::ShowMask(bool show) {
	GameBase::ShowMask(show);
	if (hintSelectOverlay)
		hintSelectOverlay->SetActive(show);
	if (!show)
		LowerToolButtons();
}

// Earlier holders are lowered first, so a new call replaces the raised set instead of adding to
// it. The canvas goes on the button's parent, and a button without a parent is skipped.
void CrushGame::RaiseToolButtons(const std::vector<ToolButtonUI*>& tools) {
	LowerToolButtons();
	for (ToolButtonUI* tool : tools) {
		Engine::GameObject* holder = tool ? tool->gameObject()->Parent() : nullptr;
		if (!holder)
			continue;
		// LowerToolButtons switches the override off but leaves the canvas in place, so a holder
		// raised before already has one to reuse.
		auto* canvas = holder->GetComponent<Engine::Canvas>();
		if (!canvas)
			canvas = holder->AddComponent<Engine::Canvas>();
		canvas->SetSortingOrder(TOOL_ABOVE_MASK_ORDER);
		canvas->SetOverrideSorting(true);
		raisedToolHolders.emplace_back(holder);
	}
}

void CrushGame::LowerToolButtons() {
	// A holder may have been destroyed since it was raised, so each reference is tested before
	// use.
	for (const Engine::Ref<Engine::GameObject>& holder : raisedToolHolders)
		if (holder)
			if (auto* canvas = holder->GetComponent<Engine::Canvas>())
				canvas->SetOverrideSorting(false);
	raisedToolHolders.clear();
}

void CrushGame::PutGridAboveMask(bool above) {
	if (gridHandler)
		gridHandler->SetGridInitialOrderPos(!above);
	// The view draws in sibling order: the mask goes just under the board, or back to its own place.
	if (!hintSelectOverlay || !boardContainer)
		return;
	Engine::GameObject* board = boardContainer->gameObject();
	// With the mask at index 5 and the board at 2, this stores 5 and moves the mask to 2. A
	// repeated call finds the mask already below the board and skips the branch, which keeps the
	// stored 5 from being overwritten before the way back.
	if (above && hintSelectOverlay->SiblingIndex() > board->SiblingIndex()) {
		overlayIndex = hintSelectOverlay->SiblingIndex();
		hintSelectOverlay->SetSiblingIndex(board->SiblingIndex());
	} else if (!above && hintSelectOverlay->SiblingIndex() < board->SiblingIndex()) {
		hintSelectOverlay->SetSiblingIndex(overlayIndex);
	}
}

void CrushGame::ClearGuid() {
	GameBase::ClearGuid();
	ShowMask(false);
}

// Works on the addresses of the two members so that reset() empties the members themselves. A pool
// already gone is skipped, so calling this again does nothing.
void CrushGame::DestroyLetterPools() {
	for (std::unique_ptr<Pelkan::ObjPool>* pool : {&tileLetterTextPool, &tileExtraWordPool}) {
		if (!*pool)
			continue;
		(*pool)->DestroyAllObjects();
		// The container is reached through the pool, so it has to be destroyed before the pool is
		// reset.
		if (Engine::GameObject* container = (*pool)->parent.Get())
			Engine::GameObject::Destroy(container);
		pool->reset();
	}
}

Engine::Routine CrushGame::DestroyLetterPoolsLater() {
	co_await Engine::Wait::Seconds(1);
	DestroyLetterPools();
}

// Points at the first word in the level's own order that is not yet found and can be swiped on the
// present board. If the level is complete it ends the guide instead, and if no word qualifies it
// shows nothing.
void CrushGame::FirstLevelGuid() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level || !level->levelData || !level->levelSaveData)
		return;
	if (level->IsCompleted()) {
		if (firstLevelGuid)
			firstLevelGuid->Hide();
		ClearGuid();
		// Reverses what StartTutorial's applyMask did to the grid; ClearGuid has already taken the
		// mask down.
		if (gridHandler) {
			PutGridAboveMask(false);
			gridHandler->SetAllTileInteractable(true);
			gridHandler->SetAllTileMask(false);
		}
		if (GameViewHooks::DisableTopButton)
			GameViewHooks::DisableTopButton(true, false);
		StartCoroutine(DestroyLetterPoolsLater());
		return;
	}
	const LevelSaveData& state = *level->levelSaveData;
	const std::vector<SelectableWord>& words = selectableWords();
	for (const std::string& word : level->levelData->Words) {
		// Being in the level's list is not enough: a word that is not selectable now has no cells
		// for the finger to trace.
		const bool selectable =
		    std::any_of(words.begin(), words.end(), [&](const SelectableWord& w) { return w.word == word; });
		if (state.foundLevelWords.count(word) || !selectable)
			continue;
		Log::Info(_LogTag(), "提示单词:" + word);
		StartCoroutine(FirstLevelShowGuide(state.foundLevelWords.empty(), word));
		return;
	}
}

// The word is taken by value because the routine resumes after the caller has returned. The tip's
// position and the selectable list are read after the wait, so they match the board at that
// moment. The first word uses Msg1, later ones Msg2.
Engine::Routine CrushGame::FirstLevelShowGuide(bool isFirst, std::string word) {
	if (isFirst)
		co_await Engine::Wait::NextFrame();
	else
		co_await Engine::Wait::Seconds(0.2);
	const ConfigHelper& config = ConfigHelper::Instance();
	if (GuidUI* tips = Tips())
		tips->FirstLevelGuid(true, Fill(isFirst ? config.Msg1() : config.Msg2(), word), GetGuidePosition(word),
		                     isFirst);
	if (firstLevelGuid)
		firstLevelGuid->Show(word, selectableWords());
}

// Picks the cell the tip is placed by: the last cell of a vertical word, the last but one of a
// horizontal word. Five letters from {0, 2} vertically give {4, 2}; five from {1, 0} horizontally
// give {1, 3}. isReversed plays no part, and an unlisted word gives nullopt.
std::optional<CellPos> CrushGame::GuideCell(const std::vector<SelectableWord>& words, const std::string& word) {
	auto found = std::find_if(words.begin(), words.end(), [&](const SelectableWord& w) { return w.word == word; });
	if (found == words.end())
		return std::nullopt;
	const int length = static_cast<int>(found->word.size());
	if (found->isVertical)
		return CellPos{found->startRow + length - 1, found->startCol};
	return CellPos{found->startRow, found->startCol + length - 2};
}

// Falls back to the origin when there is no grid or no tile at the cell, so callers get a usable
// position but can't tell that the lookup failed.
Engine::Vector3 CrushGame::TilePosition(const CellPos& cell) {
	std::vector<GridLetterTile*> tiles =
	    gridHandler ? gridHandler->GetLetterTiles({cell}) : std::vector<GridLetterTile*>{};
	return !tiles.empty() && tiles.front() ? tiles.front()->transform()->Position() : Engine::Vector3{0, 0, 0};
}

Engine::Vector3 CrushGame::GetGuidePosition(const std::string& word) {
	std::optional<CellPos> cell = GuideCell(selectableWords(), word);
	return cell ? TilePosition(*cell) : Engine::Vector3{0, 0, 0};
}

// A swipe that found nothing leaves the present step on screen. Otherwise the old pointer is
// hidden before the next step is chosen, and the save must already hold the new word, since the
// step is worked out from it.
void CrushGame::ContinueGuid(bool foundWords, bool isInteractable) {
	if (!foundWords)
		return;
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (CurrentPlayMode == PlayMode::DailyChallenge) {
		if (dailyPuzzleGuide)
			dailyPuzzleGuide->Hide(true, isInteractable);
		DailyPuzzleGuide(false);
	} else if (level && level->CurrentLevelNumber() == 1) {
		if (firstLevelGuid)
			firstLevelGuid->Hide();
		FirstLevelGuid();
	}
}

// isThird overrides the counts because they are still 1 and 0 after the clues are explained, which
// would pick ExplainClues again. By counts alone, (0, 0) gives PlayBonusWord, (1, 0) gives
// ExplainClues, and (1, 1) or (2, 0) gives End.
CrushGame::DailyGuideStep CrushGame::DailyGuideStepOf(int bonusWords, int levelWords, bool isThird) {
	if (isThird)
		return DailyGuideStep::PlayPuzzleWord;
	if (bonusWords == 0)
		return DailyGuideStep::PlayBonusWord;
	if (bonusWords == 1 && levelWords == 0)
		return DailyGuideStep::ExplainClues;
	return DailyGuideStep::End;
}

void CrushGame::DailyPuzzleGuide(bool isThird) {
	std::shared_ptr<LevelSaveData> state = CurrentLevelState();
	if (!state)
		return;
	const ConfigHelper& config = ConfigHelper::Instance();
	GuidUI* tips = Tips();
	// Looked up with find because operator[] would insert an empty entry, and an empty map is what
	// marks this guide as over.
	const auto use = _GuideDicWordPos.find("USE");
	const auto quip = _GuideDicWordPos.find("QUIP");
	switch (DailyGuideStepOf(static_cast<int>(state->foundExtraWords.size()),
	                         static_cast<int>(state->foundLevelWords.size()), isThird)) {
	case DailyGuideStep::PlayBonusWord:
		if (use == _GuideDicWordPos.end())
			return;
		if (dailyPuzzleGuide)
			dailyPuzzleGuide->ShowFingerGuideAnim(use->second, true, false, true, 0.5f);
		if (tips)
			tips->ShowCommonMsg(Fill(config.Msg3(), "USE"), false, nullptr, TilePosition(use->second.back()), 0.5f,
			                    0.7f);
		return;
	case DailyGuideStep::ExplainClues:
		// ExplainClues reads both entries with operator[] and takes the front of QUIP's cells, so
		// both must exist before it starts.
		if (use != _GuideDicWordPos.end() && quip != _GuideDicWordPos.end())
			StartCoroutine(ExplainClues());
		return;
	case DailyGuideStep::PlayPuzzleWord:
		if (quip == _GuideDicWordPos.end())
			return;
		if (dailyPuzzleGuide)
			dailyPuzzleGuide->ShowFingerGuideAnim(quip->second, true, false, true, 0);
		if (tips)
			tips->ShowCommonMsg(Fill(config.Msg5(), "QUIP"), false, nullptr, TilePosition(quip->second.front()), 0,
			                    0.2f);
		return;
	case DailyGuideStep::End:
		ShowMask(true);
		if (tips)
			tips->ShowCommonMsg(
			    config.Msg6(), true,
			    [this] {
				    ClearGuid();
				    DestroyLetterPools();
			    },
			    GuidWidget::CENTRE, 0.5f, 0.7f);
		// The empty map tells OnWordSelected to stop advancing the guide and lets TrigSpyglassAnim
		// go on to its own guide. The mask stays up until the closing message's callback runs
		// ClearGuid.
		_GuideDicWordPos.clear();
		if (gridHandler) {
			gridHandler->SetAllTileInteractable(true);
			PutGridAboveMask(false);
			gridHandler->SetAllTileParticleRenderLayer(PARTICLE_ORDER_DOWN);
			gridHandler->SetAllTileMask(false);
		}
		return;
	}
}

Engine::Routine CrushGame::ExplainClues() {
	// Copied into the routine because the map can be cleared while it waits.
	const std::vector<CellPos> useCells = _GuideDicWordPos["USE"];
	const std::vector<CellPos> quipCells = _GuideDicWordPos["QUIP"];
	// The clues are the cells both words share; with the cells of DailyGuideWords that is {0, 3}
	// alone.
	std::vector<CellPos> clues;
	for (const CellPos& cell : useCells)
		if (std::find(quipCells.begin(), quipCells.end(), cell) != quipCells.end())
			clues.push_back(cell);
	if (auto* widget = dailyPuzzleGuidePool
	                       ? dailyPuzzleGuidePool->GetObject<DailyPuzzleGuideWidget>(
	                             dailyPuzzleGuide ? dailyPuzzleGuide->gameObject()->Parent()->GetTransform() : nullptr)
	                       : nullptr) {
		// The animation's callback may run after the widget is destroyed, so it holds a reference
		// it can test before returning the object to the pool.
		Engine::Ref<DailyPuzzleGuideWidget> pooled(widget);
		widget->ShowSpyglassAnim(
		    useCells, clues, true, true,
		    [pooled] {
			    if (pooled)
				    Pelkan::ObjPool::ReturnObjectToPool(pooled->gameObject());
		    },
		    0);
	}
	co_await Engine::Wait::Seconds(1.4);
	if (dailyPuzzleGuide)
		dailyPuzzleGuide->ShowFingerGuideAnim(quipCells, false, false, true, 0);
	co_await Engine::Wait::Seconds(0.3);
	if (GuidUI* tips = Tips())
		tips->ShowCommonMsg(
		    ConfigHelper::Instance().Msg4(), true,
		    [this] {
			    // The tip UI is fetched afresh, as it may be gone by the time the player closes
			    // the message. Passing true then leads to the PlayPuzzleWord step.
			    if (GuidUI* shown = Tips())
				    shown->HideCommonMsg();
			    DailyPuzzleGuide(true);
		    },
		    TilePosition(quipCells.front()), 0, 0.7f);
}

// Turns a combo count starting at 1 into a table index, held at both ends: with count 4, num 1
// gives 0 and num 7 gives 3. A count of 0 also gives 0, so callers must rule out an empty table
// themselves.
int CrushGame::ComboIndex(int num, int count) {
	return std::clamp(num - 1, 0, std::max(count - 1, 0));
}

void CrushGame::OnShowComboEffects(const Engine::Args& data) {
	if (!gameObject()->ActiveInHierarchy())
		return;
	if (const int* num = Engine::ArgAt<int>(data, 0))
		ShowComboEffects(*num);
}

// Restarts the banner from the beginning when combos follow closely. It grows for 0.3 s, holds for
// 0.2 s and fades for 0.3 s, about 0.8 s in all, and is then hidden.
void CrushGame::ShowComboEffects(int num) {
	if (!comboImage)
		return;
	Engine::GameObject* banner = comboImage->gameObject();
	Engine::Tweens::Kill(comboImage->transform());
	banner->SetActive(false);
	FrequencySpriteSource* sprites = FrequencySpriteSource::Exists() ? FrequencySpriteSource::Instance() : nullptr;
	if (sprites && !sprites->GameEffects().empty())
		comboImage->SetSprite(sprites->GameEffects()[ComboIndex(num, static_cast<int>(sprites->GameEffects().size()))]);
	// The banner fades as a whole, its caption with it.
	auto* group = banner->GetComponent<Engine::CanvasGroup>();
	if (!group)
		group = banner->AddComponent<Engine::CanvasGroup>();
	// The fade runs on the group, apart from the scale tween killed above. Left alive, it would go
	// on dimming the new banner and then hide it. Alpha is reset because an earlier fade may have
	// lowered it.
	Engine::Tweens::Kill(group);
	group->alpha = 1;
	comboImage->transform()->SetLocalScale({0, 0, 1});
	banner->SetActive(true);
	Engine::Ref<Engine::CanvasGroup> fading(group);
	Engine::TransformTweens::Scale(comboImage->transform(), 1.0f, 0.3)
	    ->SetEase(Engine::Ease::OutBack)
	    .OnComplete([fading] {
		    if (!fading)
			    return;
		    Engine::UiTweens::Fade(fading.Get(), 0.0f, 0.3)->SetDelay(0.2).OnComplete([fading] {
			    if (fading)
				    fading->gameObject()->SetActive(false);
		    });
	    });
	// The index is worked out again from the audio table, whose length need not match the number
	// of sprites.
	StartCoroutine(PlayComboSound(ComboIndex(num, static_cast<int>(COMBO_AUDIO.size()))));
}

// The index is not checked here; it must come from ComboIndex with the size of COMBO_AUDIO.
Engine::Routine CrushGame::PlayComboSound(int index) {
	co_await Engine::Wait::NextFrame();
	CommHelper::PlayAudio(COMBO_AUDIO[index]);
}

} // namespace Gridwell
