/*
 * Judges a swiped word and carries out the result. OnWordSelected sorts it into level word, bonus
 * word or invalid word and passes it to the matching handler, which updates the save, animations,
 * score and sound. Afterwards it moves a running tutorial on, so the handlers must have stored the
 * word by then. A found level word also rebuilds the selectable list, and either ends the level
 * or, when no word can be swiped any more, starts a free shuffle.
 */
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/themes/KvText.h"
#include "core/themes/ThemeManager.h"
#include "data/hub/CommHelper.h"
#include "data/levels/GameDataHelper.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "platform/base/Format.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/board/BoardData.h"
#include "play/game/ExtensionMethod.h"
#include "play/grid/GridHandler.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GameViewHooks.h"
#include "play/words/BonusWordsButton.h"
#include "play/words/SelectableWords.h"
#include "play/words/SelectedWordHandler.h"
#include "play/words/WordListHandler.h"

#include <array>

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;

namespace {

std::vector<std::array<int, 2>> AsPairs(const std::vector<CellPos>& cells) {
	std::vector<std::array<int, 2>> pairs;
	pairs.reserve(cells.size());
	for (const CellPos& cell : cells)
		pairs.push_back({cell.first, cell.second});
	return pairs;
}

void AddScore(int score) {
	if (GameViewHooks::AddScore)
		GameViewHooks::AddScore(score);
}

// Puts a copy where the original is on screen, with the original's size.
void CopyPlacement(Engine::RectTransform* original, Engine::RectTransform* copy) {
	Engine::Vector3 corners[4];
	original->GetWorldCorners(corners);
	copy->SetSizeDelta(original->Size());
	// Corners 0 and 2 are opposite, so their mean is the centre: (100, 200) and (300, 260) give
	// (200, 230).
	copy->SetPosition({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, 0});
}

} // namespace

// Returns the save's own list, or a shared empty one when there is no level state. The reference
// sees later rebuilds by UpdateSelectableWords, so don't keep iterators into it across such a
// call.
const std::vector<SelectableWord>& CrushGame::selectableWords() {
	static const std::vector<SelectableWord> none;
	std::shared_ptr<LevelSaveData> state = CurrentLevelState();
	return state ? state->SelectableWords : none;
}

void CrushGame::UpdateSelectableWords() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level || !level->levelSaveData || !level->levelData)
		return;
	LevelSaveData& state = *level->levelSaveData;
	// Cleared before the board is tested, so a level without a board ends up with an empty list,
	// not a stale one.
	state.SelectableWords.clear();
	if (state.boardData)
		state.SelectableWords =
		    SelectableWords::Find(*state.boardData, ExtensionMethod::FoundRemaingWords(state, *level->levelData));
	// Set in the same call so that the grid and the save agree on what can be swiped.
	if (gridHandler)
		gridHandler->selectableWords = state.SelectableWords;
}

void CrushGame::OnWordSelected(const std::string& word, const std::vector<CellPos>& cells) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level || !level->levelSaveData || !level->levelData) {
		Log::Error(_LogTag(), "A word was swiped with no level in play; it is not judged.");
		return;
	}
	Log::DebugLog(_LogTag(), "选中单词:" + word);
	const LevelSaveData& state = *level->levelSaveData;
	// Must be read before the handlers run, because they insert the word and a new find would then
	// look like a repeat.
	const bool foundBefore = state.foundExtraWords.count(word) > 0 || state.foundLevelWords.count(word) > 0;
	const bool isLevelWord = level->levelData->IsWordInLevel(word);
	// The level-1 tutorial teaches level words only.
	const bool tutorialOfFirstLevel =
	    CurrentGameMode == GameMode::Guid && CurrentPlayMode == PlayMode::Normal && level->CurrentLevelNumber() == 1;
	// A bonus word is in the dictionary but not in the level. During the level-1 tutorial such a
	// word falls through to the invalid branch.
	const bool isBonusWord =
	    !isLevelWord && !tutorialOfFirstLevel && GameDataHelper::Instance().Words().count(word) > 0;
	if (isLevelWord) {
		HandleWordInLevelSelected(word, cells);
	} else if (isBonusWord) {
		if (CurrentPlayMode == PlayMode::DailyChallenge)
			TrigSpyglassAnim(word, cells);
		HandleBonusWordSelected(word, cells);
		UserInfo& user = UserInfo::Instance();
		const bool guideCellsFree = CurrentPlayMode != PlayMode::DailyChallenge || _GuideDicWordPos.empty();
		// TrigSpyglassAnim may have just set _HasGuidMsgPopup, so it has to run before this test;
		// otherwise two guides could open at once. In a daily challenge the popup also waits until
		// the guided words are cleared.
		if (!_HasGuidMsgPopup && !user.GuidContext().HasFoundExtraWords && guideCellsFree) {
			FirstFoundExtraWord();
			std::vector<ToolButtonUI*> bonusOnly{bonusWordsButton};
			SetToolButtonMask(&bonusOnly);
		}
	} else {
		HandleInvalidWordSelected(word, cells);
	}
	if (CurrentGameMode != GameMode::Guid)
		return;
	if (CurrentPlayMode == PlayMode::DailyChallenge) {
		// In the daily guide bonus words move the steps on too, and repeats count, since the step
		// is worked out from the saved words.
		if (!_GuideDicWordPos.empty() && (isLevelWord || isBonusWord))
			ContinueGuid(true, isLevelWord);
	} else if (foundBefore) {
		// Passing false makes ContinueGuid return at once, so a repeated word leaves the present
		// tip in place.
		ContinueGuid(false, true);
	} else {
		ContinueGuid(isLevelWord, true);
	}
}

// Expects the level, its save and its data to be present, which OnWordSelected has checked.
void CrushGame::HandleWordInLevelSelected(const std::string& word, const std::vector<CellPos>& cells) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	LevelSaveData& state = *level->levelSaveData;
	if (selectedWordHandler)
		selectedWordHandler->FadeOut(0);
	// A repeat gets its feedback and leaves before scoring, animation and the found event.
	if (state.foundLevelWords.count(word)) {
		if (gridHandler)
			gridHandler->NotifyWordAlreadyFound(cells);
		CommHelper::PlayAudio("word-already-found");
		return;
	}
	// Stored before the completion check and the rebuild of the selectable list below, which must
	// both see this word as found.
	state.foundLevelWords.insert(word);
	LettersToWordListAnim(word, cells);
	if (wordListHandler)
		wordListHandler->NotifyWordFound(word);
	if (gridHandler)
		gridHandler->NotifyWordFound(cells);
	if (!level->IsCompleted())
		AddScore(1);
	CommHelper::PlayAudio("word-correct");
	SetContinueSelectWord(true);
	SetMaxContinueErrorTimes(0);
	const bool reversed = SelectableWords::IsReversedSwipe(AsPairs(cells));
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FoundLevelWord(),
	                                           Engine::MakeArgs(word, level, reversed));
	// Returns before the selectable list is rebuilt. A finished level has no words left, and the
	// empty list would set off the automatic shuffle.
	if (ExtensionMethod::CheckCompleted(*level)) {
		if (gridHandler)
			gridHandler->NotifyLevelCompleted();
		StartCoroutine(CloneWordListToLevelCompletePage());
		CompleteLevel(level, true);
		return;
	}
	UpdateSelectableWords();
	// Words remain but none can be swiped on this board, so a free automatic shuffle makes a new
	// one.
	if (!state.SelectableWords.empty()) {
		if (gridHandler)
			gridHandler->UpdateTileHints(false);
	} else
		UseShuffleTool(true);
}

void CrushGame::HandleBonusWordSelected(const std::string& word, const std::vector<CellPos>& cells) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	LevelSaveData& state = *level->levelSaveData;
	if (selectedWordHandler)
		selectedWordHandler->FadeOut(0.5f);
	if (state.foundExtraWords.count(word)) {
		if (gridHandler)
			gridHandler->NotifyWordAlreadyFound(cells);
		CommHelper::PlayAudio("word-already-found");
		if (bonusWordsButton)
			bonusWordsButton->Shake();
		return;
	}
	state.foundExtraWords.insert(word);
	LettersToBonusWordAnim(word, cells);
	if (!level->IsCompleted())
		AddScore(1);
	CommHelper::PlayAudio("word-extra");
	// A bonus word clears the error count but, unlike a level word, does not call
	// SetContinueSelectWord.
	SetMaxContinueErrorTimes(0);
	// The bonus-words button counts it from the event below, once.
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FoundBonusWord(), Engine::MakeArgs(word, level));
}

void CrushGame::HandleInvalidWordSelected(const std::string& word, const std::vector<CellPos>& cells) {
	// A single letter is a slip of the finger, not a wrong word.
	if (BoardData::ToBoardWord(word).size() > 1) {
		SetMaxContinueErrorTimes(MaxContinueErrorTimes() + 1);
		SetContinueSelectWord(false);
		CommHelper::PlayAudio("word-invalid");
	}
	// This feedback also runs for a single letter, which skips the error count and the sound
	// above.
	if (selectedWordHandler)
		selectedWordHandler->ShakeAndFadeOut();
	if (gridHandler)
		gridHandler->NotifyWordNotValid(cells);
}

Engine::Routine CrushGame::CloneWordListToLevelCompletePage() {
	// Emptied before the copy is made, so the hint copied below for a daily challenge is blank
	// too.
	if (CurrentPlayMode == PlayMode::DailyChallenge && levelHintText)
		levelHintText->SetText("");
	// The container is asked for after this wait, so it need not exist yet when the level ends.
	co_await Engine::Wait::Seconds(1);
	Engine::GameObject* container =
	    GameViewHooks::LevelCompletePageWordsContainer ? GameViewHooks::LevelCompletePageWordsContainer() : nullptr;
	if (!container) {
		Log::Info(_LogTag(), "没有完成页单词容器,不复制单词列表");
		co_return;
	}
	// The engine copies no object trees: the copies are rebuilt from the finished level, in the same places.
	if (levelHintText) {
		Engine::GameObject* hint = Engine::RectTransform::Create("LevelHintCopy", container);
		CopyPlacement(Engine::RectTransform::Of(levelHintText->gameObject()), Engine::RectTransform::Of(hint));
		auto* text = hint->AddComponent<Engine::Text>();
		text->SetText(levelHintText->text());
		text->SetFontSize(levelHintText->fontSize());
		text->SetAlignment(Engine::TextAnchor::MiddleCenter);
		// In the theme's colours, as the game view's hint is: drawn white under the skin's tint.
		text->SetColor(Engine::Color::White());
		Skinned(hint->AddComponent<KvText>(), "TitleText");
	}
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (wordListHandler && level) {
		Engine::GameObject* copy = Engine::RectTransform::Create("WordListCopy", container);
		CopyPlacement(Engine::RectTransform::Of(wordListHandler->gameObject()), Engine::RectTransform::Of(copy));
		auto* list = copy->AddComponent<WordListHandler>();
		// The templates and sizes are taken over before Initialize and Setup run, so the copy is
		// built from the same parts as the original list.
		list->letterTileTemplate = wordListHandler->letterTileTemplate;
		list->wordStringTemplate = wordListHandler->wordStringTemplate;
		list->tileSizes = wordListHandler->tileSizes;
		list->maxWidth = wordListHandler->maxWidth;
		list->Initialize();
		list->Setup(*level);
	}
}

} // namespace Gridwell
