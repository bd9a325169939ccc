#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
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
#include "play/words/SelectableWords.h"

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

} // namespace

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
	state.SelectableWords.clear();
	if (state.boardData)
		state.SelectableWords =
		    SelectableWords::Find(*state.boardData, ExtensionMethod::FoundRemaingWords(state, *level->levelData));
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
	const bool foundBefore = state.foundExtraWords.count(word) > 0 || state.foundLevelWords.count(word) > 0;
	const bool isLevelWord = level->levelData->IsWordInLevel(word);
	// The level-1 tutorial teaches level words only.
	const bool tutorialOfFirstLevel =
	    CurrentGameMode == GameMode::Guid && CurrentPlayMode == PlayMode::Normal && level->CurrentLevelNumber() == 1;
	const bool isBonusWord =
	    !isLevelWord && !tutorialOfFirstLevel && GameDataHelper::Instance().AllWords.count(word) > 0;
	if (isLevelWord) {
		HandleWordInLevelSelected(word, cells);
	} else if (isBonusWord) {
		HandleBonusWordSelected(word, cells);
		UserInfo& user = UserInfo::Instance();
		const bool guideCellsFree = CurrentPlayMode != PlayMode::DailyChallenge || _GuideDicWordPos.empty();
		if (!_HasGuidMsgPopup && !user.GuidContext().HasFoundExtraWords && guideCellsFree) {
			FirstFoundExtraWord();
			std::vector<ToolButtonUI*> bonusOnly{reinterpret_cast<ToolButtonUI*>(bonusWordsButton)};
			SetToolButtonMask(&bonusOnly);
		}
	} else {
		HandleInvalidWordSelected(word, cells);
	}
	(void)foundBefore; // Read by the tutorials' dispatch, which comes with them.
}

void CrushGame::HandleWordInLevelSelected(const std::string& word, const std::vector<CellPos>& cells) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	LevelSaveData& state = *level->levelSaveData;
	if (state.foundLevelWords.count(word)) {
		gridHandler->NotifyWordAlreadyFound(cells);
		CommHelper::PlayAudio("word-already-found");
		return;
	}
	state.foundLevelWords.insert(word);
	gridHandler->NotifyWordFound(cells);
	if (!level->IsCompleted())
		AddScore(1);
	CommHelper::PlayAudio("word-correct");
	SetContinueSelectWord(true);
	SetMaxContinueErrorTimes(0);
	const bool reversed = SelectableWords::IsReversedSwipe(AsPairs(cells));
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FoundLevelWord(),
	                                           Engine::MakeArgs(word, level, reversed));
	if (ExtensionMethod::CheckCompleted(*level)) {
		gridHandler->NotifyLevelCompleted();
		StartCoroutine(CloneWordListToLevelCompletePage());
		CompleteLevel(level, true);
		return;
	}
	UpdateSelectableWords();
	if (!state.SelectableWords.empty())
		gridHandler->UpdateTileHints(false);
	else
		UseShuffleTool(true);
}

void CrushGame::HandleBonusWordSelected(const std::string& word, const std::vector<CellPos>& cells) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	LevelSaveData& state = *level->levelSaveData;
	if (state.foundExtraWords.count(word)) {
		gridHandler->NotifyWordAlreadyFound(cells);
		CommHelper::PlayAudio("word-already-found");
		return;
	}
	state.foundExtraWords.insert(word);
	if (!level->IsCompleted())
		AddScore(1);
	CommHelper::PlayAudio("word-extra");
	SetMaxContinueErrorTimes(0);
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FoundBonusWord(), Engine::MakeArgs(word, level));
}

void CrushGame::HandleInvalidWordSelected(const std::string& word, const std::vector<CellPos>& cells) {
	// A single letter is a slip of the finger, not a wrong word.
	if (BoardData::ToBoardWord(word).size() > 1) {
		SetMaxContinueErrorTimes(MaxContinueErrorTimes() + 1);
		SetContinueSelectWord(false);
		CommHelper::PlayAudio("word-invalid");
	}
	gridHandler->NotifyWordNotValid(cells);
}

Engine::Routine CrushGame::CloneWordListToLevelCompletePage() {
	if (CurrentPlayMode == PlayMode::DailyChallenge && levelHintText)
		levelHintText->SetText("");
	co_await Engine::Wait::Seconds(1);
	Engine::GameObject* container =
	    GameViewHooks::LevelCompletePageWordsContainer ? GameViewHooks::LevelCompletePageWordsContainer() : nullptr;
	if (!container) {
		Log::Info(_LogTag(), "没有完成页单词容器,不复制单词列表");
		co_return;
	}
	// The engine copies no object trees: the copies are made afresh from the level's state.
	if (levelHintText) {
		Engine::GameObject* hint = Engine::RectTransform::Create("LevelHintCopy", container);
		auto* text = hint->AddComponent<Engine::Text>();
		text->SetText(levelHintText->text());
		text->SetFontSize(levelHintText->fontSize());
	}
}

} // namespace Gridwell
