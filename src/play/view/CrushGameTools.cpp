/*
 * Carries out the shuffle, search and letter-hint tools, and the spyglass that reveals clues when
 * a bonus word crosses puzzle words. The two hint tools go through LevelForHintTool, choose a hint
 * on a copy of the saved hints, charge, and then store the copy, so a failed charge changes
 * nothing. Shuffle asks BoardCreator for a board and charges when it arrives. Spyglass clues go
 * into the same tileHints that Search reads, so each affects what the other reveals next.
 */
#include "core/framework/Log.h"
#include "core/framework/ObjPool.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/popups/TopMessagePopup.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Format.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardCreator.h"
#include "play/board/BoardData.h"
#include "play/game/ExtensionMethod.h"
#include "play/grid/GridHandler.h"
#include "play/guide/DailyPuzzleGuideWidget.h"
#include "play/guide/GuidUI.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/CrushToolButtons.h"
#include "play/view/GameViewHooks.h"
#include "play/words/WordListHandler.h"

#include <algorithm>

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;

namespace {

constexpr int SPYGLASS_PARTICLE_ORDER_DOWN = -3;

void ShowTopMessage(const std::string& type, const std::string& text) {
	if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance())
		popups->Show("TopMessagePopup", Engine::Args{type, text});
}

void ShowAllLettersRevealed() {
	ShowTopMessage(MessageType::AllLettersRevealed(), "All letters revealed!Let's swipte them off!");
}

// Used to spot a shuffle that changed nothing, which is then not charged.
bool SameBoard(const BoardData& a, const BoardData& b) {
	return a.rows == b.rows && a.cols == b.cols && a.board == b.board;
}

} // namespace

int CrushGame::FreeUses(const std::string& type) const {
	return UserInfoEx::GetFreeToolTimes(UserInfo::Instance(), type);
}

// Returns true when the tool can't be paid for, after starting the lack-of-coins handling. Nothing
// is spent here; ChargeTool does that later. One free use is enough whatever the balance.
bool CrushGame::ToolRefused(const std::string& type, int price) {
	if (FreeUses(type) > 0 || UserInfo::Instance().Coins() >= price)
		return false;
	LackOfCoinWhenUseTool(type);
	return true;
}

// Returns the coins spent: 0 for a free use, the price when paid, -1 when the charge failed. With
// 2 free uses it stores 1 and returns 0. Callers must test for a negative value, since 0 is a
// success.
int CrushGame::ChargeTool(const std::string& type, int price) {
	if (const int free = FreeUses(type); free > 0) {
		if (GameViewHooks::SetFreeToolTimes)
			GameViewHooks::SetFreeToolTimes(type, free - 1);
		return 0;
	}
	// With no SpendCoins hook set, the charge counts as failed.
	if (GameViewHooks::SpendCoins && GameViewHooks::SpendCoins(price, "使用" + type + "道具"))
		return price;
	return -1;
}

// An automatic shuffle skips the busy and balance checks, as it comes when the board has no
// selectable word left and costs nothing. A shuffle already running on the grid stops both kinds.
void CrushGame::UseShuffleTool(bool isAutoTrigger) {
	if (_HasGuidMsgPopup)
		ClearGuid();
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level || !level->levelSaveData || !level->levelSaveData->boardData || ExtensionMethod::CheckCompleted(*level))
		return;
	if (isAutoTrigger) {
		Log::Info(_LogTag(), "自动重新生成布局");
		CommHelper::PlayAudio("auto_shuffle");
	} else {
		if (_CreateBoardIsBusy) {
			Log::Info(_LogTag(), "当前正忙");
			return;
		}
		if (ToolRefused("Shuffle", ConfigHelper::Instance().CoinCostPerShuffle()))
			return;
	}
	if (!gridHandler)
		return;
	if (gridHandler->IsShuffling()) {
		Log::Info(_LogTag(), "当前正在Shuffle, 不支持重复Shuffle");
		return;
	}
	StartShuffle(isAutoTrigger);
}

// Expects UseShuffleTool to have checked the level, its save, its board and gridHandler; none is
// tested again here.
void CrushGame::StartShuffle(bool isAutoTrigger) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	// Both flags go up before the request is made, so another press or a hint tool is turned away
	// while the board is being generated.
	gridHandler->SetIsShuffling(true);
	_CreateBoardIsBusy = true;
	// A deep copy, so the comparison in AfterShuffleCreated is made against the board as it was at
	// the press, whatever happens to the live one in between.
	auto before = std::make_shared<BoardData>(ExtensionMethod::DeepCloneBoardData(*level->levelSaveData->boardData));
	_HasNeedRenewBoard = true;

	auto request = std::make_shared<CreateBoardEntity>();
	request->IsFirstTime = false;
	request->IsAutoCreate = isAutoTrigger;
	request->LevelData = level->levelData;
	// The new board is asked to hold just the words still to be found, in the same number of rows
	// and columns as before.
	request->Words = ExtensionMethod::FoundRemaingWords(*level);
	request->Rows = before->rows;
	request->Cols = before->cols;
	request->Seed = 0;
	request->TimeOut = 1;
	// The callbacks may come after the view is gone, so they hold a testable reference instead of
	// a bare this.
	Engine::Ref<CrushGame> self(this);
	request->OnCompleted = [self, isAutoTrigger, before](std::shared_ptr<BoardData> board, int retryTimes) {
		if (self)
			self->AfterShuffleCreated(isAutoTrigger, *before, std::move(board), retryTimes);
	};
	request->OnTimeOut = [self](std::shared_ptr<CreateBoardEntity> entity) {
		if (self)
			self->AfterCreateBoardTimeOut(std::move(entity));
	};
	request->OnFailed = [self](std::shared_ptr<CreateBoardEntity> entity) {
		if (self)
			self->AfterCreateBoardFailed(std::move(entity));
	};
	BoardCreator::CreateBoardAsync(request);
}

// The player pays here, not at the press, so a generated board equal to the old one costs nothing.
// Automatic shuffles are not charged.
void CrushGame::AfterShuffleCreated(bool isAutoTrigger, const BoardData& before, std::shared_ptr<BoardData> board,
                                    int retryTimes) {
	if (!board)
		return;
	if (!isAutoTrigger && _HasNeedRenewBoard) {
		if (SameBoard(before, *board)) {
			Log::Info(_LogTag(), "交换前后布局没发生变化,不扣除金币或道具次数");
			ShowTopMessage(MessageType::NoNeedUseShuffle(), "You can solve puzzles without shuffing.");
		} else {
			ChargeShuffle();
		}
	}
	// Reached whether or not a charge was made, so the board is handed on even when it is
	// unchanged or the player could no longer pay.
	AfterBoardRenewed(std::move(board), retryTimes);
}

void CrushGame::ChargeShuffle() {
	// Checked again here: the press only saw the balance before the board was generated.
	const int coins = ChargeTool("Shuffle", ConfigHelper::Instance().CoinCostPerShuffle());
	// Coins or free uses may have gone elsewhere while the board was generated. The sound and the
	// follow-up of a paid use are skipped then.
	if (coins < 0) {
		Log::Info(_LogTag(), "Shuffle完成时已无免费次数且金币不足,不扣除");
		return;
	}
	CommHelper::PlayAudio("magic_shuffle_letters");
	DealWhenUseTool("Shuffle", coins);
}

// Shared entry check of the two hint tools; null means the tool must not go on. An open guide is
// cleared first, even if the tool is then refused.
std::shared_ptr<ActiveLevel> CrushGame::LevelForHintTool(const std::string& type, int price) {
	if (_HasGuidMsgPopup)
		ClearGuid();
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level || !level->levelSaveData || ExtensionMethod::CheckCompleted(*level)) {
		Log::Info(_LogTag(), "当前关卡数据未初始化或者关卡已完成");
		return nullptr;
	}
	// The selectable list belongs to the board being replaced.
	if (_CreateBoardIsBusy) {
		Log::Info(_LogTag(), "当前正忙");
		return nullptr;
	}
	return ToolRefused(type, price) ? nullptr : level;
}

void CrushGame::UseSearchTool() {
	const int price = ConfigHelper::Instance().CoinCostPerSearch();
	std::shared_ptr<ActiveLevel> level = LevelForHintTool("Search", price);
	if (!level)
		return;
	// A copy, because SelectHintSearchTool marks the chosen letter as shown before the charge is
	// known to succeed.
	auto hints = level->levelSaveData->tileHints;
	SelectableWord word;
	int index = 0;
	// No hint to give ends the use before ChargeTool, so the player loses nothing.
	if (!SelectHintSearchTool("Search", level->levelSaveData->SelectableWords, hints, word, index)) {
		ShowAllLettersRevealed();
		return;
	}
	const int coins = ChargeTool("Search", price);
	if (coins < 0)
		return;
	// Stored once the charge has gone through and before the grid shows the letter.
	level->levelSaveData->tileHints = std::move(hints);
	if (gridHandler)
		gridHandler->ShowHint(word, index, true, searchButton ? Engine::RectTransform::Of(searchButton) : nullptr);
	CommHelper::PlayAudio("magic_hint_tap");
	DealWhenUseTool("Search", coins);
}

void CrushGame::UseLettersHint() {
	const int price = ConfigHelper::Instance().CoinCostPerLettersHint();
	std::shared_ptr<ActiveLevel> level = LevelForHintTool("LettersHint", price);
	if (!level)
		return;
	// Copied for the same reason as in UseSearchTool. Here one number per word holds the last
	// letter index shown, since these hints are given from the first letter on without gaps.
	auto hints = level->levelSaveData->letterHints;
	SelectableWord word;
	int index = 0;
	if (!SelectHint("LettersHint", level->levelSaveData->SelectableWords, hints, word, index)) {
		ShowAllLettersRevealed();
		return;
	}
	const int coins = ChargeTool("LettersHint", price);
	if (coins < 0)
		return;
	level->levelSaveData->letterHints = std::move(hints);
	if (wordListHandler)
		wordListHandler->ShowLetterAsHint(word.word, index,
		                                  lettersHintButton ? Engine::RectTransform::Of(lettersHintButton) : nullptr);
	CommHelper::PlayAudio("magic_hint");
	DealWhenUseTool("LettersHint", coins);
}

// Chooses the next tile to reveal. The first word in the list with an entry in tileHints decides
// the result, even after fresh candidates were seen: either its next hidden letter is shown or the
// call fails. With no such word, the fresh word with the largest row key starts at letter 0.
bool CrushGame::SelectHintSearchTool(const std::string& type, const std::vector<SelectableWord>& words,
                                     std::map<std::string, std::set<int>>& tileHints, SelectableWord& hintWord,
                                     int& hintIndex) {
	if (words.empty()) {
		Log::Info(type, "界面无可选单词");
		return false;
	}
	const SelectableWord* candidate = nullptr;
	int candidateKey = 0;
	for (const SelectableWord& word : words) {
		const int length = static_cast<int>(BoardData::ToBoardWord(word.word).size());
		auto hinted = tileHints.find(word.word);
		if (hinted != tileHints.end()) {
			// A word begun is finished first; a fully shown one must be swiped off before another starts.
			for (int index = 0; index < length; ++index) {
				// Takes the lowest index missing from the set. Spyglass clues can leave gaps: {0,
				// 2} in a four-letter word gives 1 next.
				if (!hinted->second.count(index)) {
					hinted->second.insert(index);
					hintWord = word;
					hintIndex = index;
					Log::DebugLog(type, Fill("继续提示单词:{0},字母下标:{1}", word.word, index));
					return true;
				}
			}
			return false;
		}
		// A reversed vertical word is ranked by the far end of its span: startRow 1 with length 4
		// gives 4. Other words use startRow as it is.
		const int key = word.isVertical && word.isReversed ? word.startRow + length - 1 : word.startRow;
		// The strict comparison keeps the earlier word in the list when two keys are equal.
		if (!candidate || key > candidateKey) {
			candidate = &word;
			candidateKey = key;
		}
	}
	// candidate can't be null here: the list is not empty, and a loop that ran through without
	// returning has taken at least its first word.
	tileHints[candidate->word] = {0};
	hintWord = *candidate;
	hintIndex = 0;
	Log::DebugLog(type, Fill("提示新的单词:{0},字母下标:{1}", candidate->word, 0));
	return true;
}

// Continues the first word whose letters are not all shown, and otherwise starts the first word
// without a hint. Unlike the search tool, a fully shown word is passed over and does not block the
// others. It fails when the list is empty or all its words are fully shown.
bool CrushGame::SelectHint(const std::string& type, const std::vector<SelectableWord>& words,
                           std::map<std::string, int>& letterHints, SelectableWord& hintWord, int& hintIndex) {
	if (words.empty()) {
		Log::Info(type, "界面无可选单词");
		return false;
	}
	const SelectableWord* fresh = nullptr;
	for (const SelectableWord& word : words) {
		const int length = static_cast<int>(BoardData::ToBoardWord(word.word).size());
		auto hinted = letterHints.find(word.word);
		if (hinted == letterHints.end()) {
			if (!fresh)
				fresh = &word;
			continue;
		}
		if (hinted->second < length - 1) {
			// Advances the stored index and returns it in one step. For a four-letter word a
			// stored 1 becomes 2; at 3 the word is done and this branch is skipped.
			hintIndex = ++hinted->second;
			hintWord = word;
			Log::Info(type, Fill("继续提示单词:{0},字母下标:{1}", word.word, hintIndex));
			return true;
		}
	}
	if (!fresh) {
		Log::Info(type, "界面单词都已经提示完了");
		return false;
	}
	letterHints[fresh->word] = 0;
	hintWord = *fresh;
	hintIndex = 0;
	Log::Info(type, Fill("提示新的单词:{0},字母下标:{1}", fresh->word, 0));
	return true;
}

// Matches each letter of the bonus word to the first selectable word with the same letter on the
// same cell, and records that letter in tileHints. For USE crossing QUIP on the U, index 1 is
// recorded for QUIP. Returns the newly revealed cells; pointAt receives the first crossed word,
// even if its letter was already known.
std::vector<CellPos> CrushGame::CollectSpyglassClues(const std::string& extraWord, const std::vector<CellPos>& cells,
                                                     const std::vector<SelectableWord>& words,
                                                     std::map<std::string, std::set<int>>& tileHints,
                                                     std::string* pointAt) {
	const std::u16string letters = BoardData::ToBoardWord(extraWord);
	std::vector<CellPos> clues;
	for (size_t i = 0; i < letters.size() && i < cells.size(); ++i) {
		for (const SelectableWord& word : words) {
			const std::u16string wordLetters = BoardData::ToBoardWord(word.word);
			int shared = -1;
			for (int j = 0; j < static_cast<int>(wordLetters.size()) && shared < 0; ++j)
				if (wordLetters[j] == letters[i] && GridHandler::GetHintTileRowCol(word, j) == cells[i])
					shared = j;
			if (shared < 0)
				continue;
			if (pointAt && pointAt->empty())
				*pointAt = word.word;
			// insert reports false for a letter shown before, so its cell is not played as a clue
			// again. The entry also makes the search tool treat the word as begun.
			if (tileHints[word.word].insert(shared).second)
				clues.push_back(cells[i]);
			break;
		}
	}
	return clues;
}

// dailyPuzzleGuide serves here just to find the parent for the pooled widget, so that it is laid
// out beside the guide's own.
DailyPuzzleGuideWidget* CrushGame::PooledSpyglass() {
	if (!dailyPuzzleGuidePool || !dailyPuzzleGuide)
		return nullptr;
	return dailyPuzzleGuidePool->GetObject<DailyPuzzleGuideWidget>(
	    dailyPuzzleGuide->gameObject()->Parent()->GetTransform());
}

void CrushGame::PlaySpyglass(const std::vector<CellPos>& cells, const std::vector<CellPos>& clues, bool guide) {
	DailyPuzzleGuideWidget* widget = PooledSpyglass();
	if (!widget) {
		// Without its widget the clues still show on their tiles.
		if (!clues.empty() && gridHandler)
			gridHandler->UpdateTileHints(true);
		return;
	}
	// The callback returns the widget to the pool, but may run after the widget is destroyed,
	// hence the tested reference.
	Engine::Ref<DailyPuzzleGuideWidget> pooled(widget);
	widget->ShowSpyglassAnim(
	    cells, clues, guide, false,
	    [pooled] {
		    if (pooled)
			    Pelkan::ObjPool::ReturnObjectToPool(pooled->gameObject());
	    },
	    0);
}

// The clues are saved before it is decided how to show them, so they count even when the tutorial
// returns early below.
void CrushGame::TrigSpyglassAnim(const std::string& extraWord, const std::vector<CellPos>& gridCellPositions) {
	std::shared_ptr<LevelSaveData> state = CurrentLevelState();
	if (!state)
		return;
	std::string pointAt;
	const std::vector<CellPos> clues =
	    CollectSpyglassClues(extraWord, gridCellPositions, state->SelectableWords, state->tileHints, &pointAt);
	Log::Info(_LogTag(), Fill("奖励单词{0}揭示了{1}个线索", extraWord, clues.size()));
	GuidContext& guides = UserInfo::Instance().GuidContext();
	if (guides.HasShowExtraWordGuideInDailyPuzzle) {
		PlaySpyglass(gridCellPositions, clues, false);
		return;
	}
	// The first daily puzzle's tutorial plays its own spyglass.
	if (!_GuideDicWordPos.empty())
		return;
	// A guide needs a clue to point at. The profile flag stays unset, so a later bonus word that
	// does reveal something can still bring the guide up.
	if (clues.empty()) {
		PlaySpyglass(gridCellPositions, clues, false);
		return;
	}
	// Marked at the start, so the guide does not come up again if it is cut short.
	// _HasGuidMsgPopup also holds back the first-bonus-word popup that OnWordSelected might open
	// right after this call.
	guides.HasShowExtraWordGuideInDailyPuzzle = true;
	_HasGuidMsgPopup = true;
	spyglassGuiding = true;
	if (spyglassGuideRoutine.IsRunning())
		StopCoroutine(spyglassGuideRoutine);
	spyglassGuideRoutine = StartCoroutine(SpyglassGuide(gridCellPositions, clues, pointAt));
}

// The arguments are copies because the routine runs on after its caller returns. Tiles are locked
// at once, while the mask waits 1.4 s for the spyglass; EndSpyglassGuide releases both.
Engine::Routine CrushGame::SpyglassGuide(std::vector<CellPos> cells, std::vector<CellPos> clues, std::string word) {
	const Engine::Vector3 position = GetGuidePosition(word);
	PlaySpyglass(cells, clues, true);
	if (gridHandler)
		gridHandler->SetAllTileInteractable(false);
	co_await Engine::Wait::Seconds(1.4);
	ShowMask(true);
	if (gridHandler) {
		PutGridAboveMask(true);
		gridHandler->SetAllTileMask(true);
	}
	// Looked up after the first wait and used before the next, so no reference or iterator into
	// the list is kept across a pause in which it could be rebuilt.
	const std::vector<SelectableWord>& words = selectableWords();
	auto target = std::find_if(words.begin(), words.end(), [&](const SelectableWord& w) { return w.word == word; });
	if (dailyPuzzleGuide && target != words.end())
		dailyPuzzleGuide->ShowFingerGuideAnim(*target, false, false, true, 0);
	co_await Engine::Wait::Seconds(0.3);
	if (GuidUI* tips = GuidUI::Exists() ? GuidUI::Instance() : nullptr)
		tips->ShowCommonMsg(
		    ConfigHelper::Instance().Msg7(), true, [this] { EndSpyglassGuide(); }, position, 0, 0.7f);
}

// Undoes SpyglassGuide, at whatever point it stands. Stopping a routine that is still waiting
// comes first, or it would put the mask up again after this cleanup.
void CrushGame::EndSpyglassGuide() {
	spyglassGuiding = false;
	if (spyglassGuideRoutine.IsRunning())
		StopCoroutine(spyglassGuideRoutine);
	ClearGuid();
	if (dailyPuzzleGuide)
		dailyPuzzleGuide->Hide(false, true);
	if (gridHandler) {
		gridHandler->SetAllTileInteractable(true);
		gridHandler->SetAllTileParticleRenderLayer(SPYGLASS_PARTICLE_ORDER_DOWN);
		gridHandler->SetAllTileMask(false);
		PutGridAboveMask(false);
	}
}

void CrushGame::SetToolButtonsVisible() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	const int passed = UserInfo::Instance().PassedLevel();
	// With no level loaded, 0 is passed as the level number.
	const int number = level ? level->CurrentLevelNumber() : 0;
	for (auto [type, button] : {std::pair{"Shuffle", shuffleButton}, std::pair{"LettersHint", lettersHintButton},
	                            std::pair{"Search", searchButton}}) {
		if (button)
			button->SetActive(CrushToolButtons::Shown(type, FreeUses(type), passed, number));
	}
}

} // namespace Gridwell
