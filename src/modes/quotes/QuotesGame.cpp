/*
 * Runs the play screen of a quote level: words spelled on the wheel go to QuotesRules, and the
 * verdict becomes changes to save data, sentence, score and sound. Initial registers the view and
 * wires the tools, BeforeFirstShow connects the wheel, BeforeShow loads the current level, and
 * AfterShow reveals it and picks a tutorial. A new level word is saved first, then moves the
 * sentence on, and the wheel is set up for the word now current. A paid hint that reveals a word's
 * last letter joins the same path. BeforeHide undoes input locks and effects left from play.
 */
#include "modes/quotes/QuotesGame.h"

#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "core/framework/ObjPool.h"
#include "core/pages/PopupManager.h"
#include "data/hub/CommHelper.h"
#include "data/levels/GameDataHelper.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "modes/hooks/ModesHooks.h"
#include "modes/quotes/QuoteSentenceHandler.h"
#include "modes/quotes/QuotesFirstLevelGuide.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "modes/quotes/QuotesRules.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/board/BoardData.h"
#include "play/game/ExtensionMethod.h"
#include "play/guide/GuidUI.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameViewHooks.h"
#include "play/view/ToolButtonUI.h"
#include "play/wheel/LetterWheel.h"
#include "play/words/BonusWordsButton.h"
#include "play/words/FounWordButton.h"
#include "play/words/SelectedWordHandler.h"

namespace Gridwell {

using Engine::Format::Fill;
using Pelkan::Log;

namespace {

constexpr int SHAKES_OF_HINT = 5;

// Makes a new object with the original's size and position but none of its other components or
// children. The CanvasGroup is added here because RevealLetter sets alpha on a pooled copy without
// testing for the group.
Engine::GameObject* CopyOf(Engine::GameObject* original, Engine::GameObject* parent) {
	Engine::GameObject* copy = Engine::RectTransform::Create(original->Name() + "Copy", parent);
	auto* rect = Engine::RectTransform::Of(copy);
	auto* from = Engine::RectTransform::Of(original);
	rect->SetSizeDelta(from->sizeDelta());
	rect->SetPosition(from->Position());
	copy->AddComponent<Engine::CanvasGroup>();
	copy->SetActive(false);
	return copy;
}

} // namespace

// Unregisters only while this view is still the registered one, so destroying an old view cannot
// cut off a newer one. The initialised flag keeps a view that never registered away from the
// handler.
QuotesGame::~QuotesGame() {
	if (initialised && QuotesGameHandler::Instance().GameView() == this) {
		QuotesGameHandler::Instance().SetGameView(nullptr);
	}
}

IGamePlay* QuotesGame::GamePlay() {
	return &QuotesGameHandler::Instance();
}

void QuotesGame::Initial() {
	GameBase::Initial();
	GamePlay()->SetGameView(this);
	initialised = true;
	if (lettersHintTool) {
		// Drops listeners added earlier, so that a press runs UseLettersHint and is charged
		// through that path alone.
		lettersHintTool->RemoveAllListeners();
		lettersHintTool->AddListener([this] { UseLettersHint(); });
	}
	if (shuffleTool) {
		shuffleTool->AddListener([this] { UseShuffle(); });
	}
	if (dictionaryButton) {
		dictionaryButton->AddListener([this] { OpenDictionary(); });
		dictionaryButton->SetActive(false, true);
	}
	// Any of these may be null, since the parts are optional; each loop over the list tests its
	// entries.
	_QuotesToolButtons = {watchAd, shuffleTool, bonusWordsButton, lettersHintTool};
	if (boardContainer) {
		_BoarderContainerPos = boardContainer->anchoredPosition();
	}
	if (quotesHintParticle && quotesHintParticleContainer) {
		// The pointer is copied into the lambda, so the factory keeps making copies of this object
		// even if the member changes later.
		Engine::GameObject* templ = quotesHintParticle;
		_QuotesHintParticlePool =
		    std::make_unique<Pelkan::ObjPool>([templ](Engine::GameObject* parent) { return CopyOf(templ, parent); }, 1,
		                                      quotesHintParticleContainer->GetTransform());
	}
	if (quotesHintMoveParticle && quotesHintMoveParticleContainer) {
		Engine::GameObject* templ = quotesHintMoveParticle;
		_QuotesHintMoveParticlePool =
		    std::make_unique<Pelkan::ObjPool>([templ](Engine::GameObject* parent) { return CopyOf(templ, parent); }, 1,
		                                      quotesHintMoveParticleContainer->GetTransform());
	}
}

void QuotesGame::BeforeFirstShow() {
	GameBase::BeforeFirstShow();
	if (lettersHintTool) {
		lettersHintTool->Initial(ConfigHelper::Instance().CoinCostPerLettersHint(),
		                         UserInfoEx::GetFreeToolTimes(UserInfo::Instance(), "LettersHint"), false, false);
	}
	if (shuffleTool) {
		shuffleTool->Initial(0, 0, false, false);
	}
	if (letterWheel) {
		letterWheel->Initialize();
		// These callbacks capture this, so the wheel must not call them after the view is gone.
		letterWheel->OnPointDown = [this] { OnWheelDown(); };
		letterWheel->OnPointUp = [this](bool hadSelection) { OnWheelUp(hadSelection); };
		letterWheel->OnWordSelected = [this](const std::string& word) { return OnWordSelected(word); };
		letterWheel->OnSelectedLettersUpdated = [this](const std::string& letters) {
			if (selectedWordHandler) {
				selectedWordHandler->SetSelectedLetters(letters);
			}
		};
	}
	if (quoteSource) {
		quoteSource->SetText("");
	}
	if (sentenceHandler) {
		sentenceHandler->Initial();
	}
	GamePlay()->SetNextLevelIndices();
}

// The view is made transparent while the level is loaded, and AfterShow restores it. With no level
// data the method stops early, leaving the previous contents of the sentence and wheel untouched.
void QuotesGame::BeforeShow() {
	GameBase::BeforeShow();
	SetViewAlpha(0);
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level || !level->levelData) {
		return;
	}
	if (quoteSource) {
		quoteSource->SetText(level->levelData->Hint);
	}
	if (topBarLevelText) {
		topBarLevelText->SetText(Fill("Puzzle {0}", level->CurrentLevelNumber()));
		topBarLevelText->gameObject()->SetActive(true);
	}
	if (selectedWordHandler) {
		selectedWordHandler->Clear();
	}
	if (sentenceHandler) {
		sentenceHandler->Setup(level);
	}
	// Must follow the sentence's Setup, because the wheel is given the current word that Setup
	// settles on.
	if (letterWheel && sentenceHandler) {
		letterWheel->Setup(level, sentenceHandler->CurrentWord(), false);
	}
	if (dictionaryButton) {
		// A reopened level may already hold found words, so the button shows at once; in a fresh
		// level it waits for HandleLevelWord to show it after the first find.
		dictionaryButton->SetActive(level->levelSaveData && !level->levelSaveData->foundLevelWords.empty(), false);
	}
	if (bonusWordsButton) {
		bonusWordsButton->SetHeaderStatus(level->IsCompleted());
		bonusWordsButton->Renew(level->IsCompleted(), true);
	}
}

void QuotesGame::AfterShow() {
	GameBase::AfterShow();
	SetViewAlpha(1);
	CommHelper::PlayAudio("level_begin");
	EntryAnim();
	StartTutorial();
	for (ToolButtonUI* button : _QuotesToolButtons) {
		if (button) {
			button->gameObject()->GetTransform()->SetLocalScale({1, 1, 1});
		}
	}
	// Reads the flag StartTutorial has just set, so it must come after that call. Outside the
	// first-level tutorial this brings back the tools which an earlier tutorial hid.
	if (!tutorialOfFirstLevel) {
		if (bonusWordsButton) {
			bonusWordsButton->SetActive(true, true);
		}
		if (shuffleTool) {
			shuffleTool->gameObject()->SetActive(true);
		}
		if (lettersHintTool) {
			lettersHintTool->SetActive(true, true);
		}
	}
}

// Chooses between the shuffle lesson, the finger lesson and normal play. A lesson needs an
// uncompleted level started at most once: level 1 with StartTimes 1 gets the finger, while the
// same level with StartTimes 2 goes to normal play. A missing level counts as number 0 and also
// ends in normal play.
void QuotesGame::StartTutorial() {
	tutorialOfFirstLevel = false;
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	const int number = level ? level->CurrentLevelNumber() : 0;
	const bool fresh = level && !level->IsCompleted() && level->StartTimes() <= 1;
	if (fresh && number == 2) {
		Log::Info(_LogTag(), "第2关卡新手指引");
		if (shuffleTool) {
			shuffleTool->gameObject()->SetActive(true);
		}
		ShowMask(true);
		SetKeepStoreStatus(true);
		SetToolMask(shuffleTool);
		if (GuidUI* tips = GuidUI::Exists() ? GuidUI::Instance() : nullptr) {
			tips->QuotesShowShuffleToolGuid(
			    true, [this] { ClearToolTip(); }, 1);
		}
		// Tells UseShuffle and UseLettersHint to take the guide down before they act. The
		// first-level flag stays false in this lesson, so AfterShow still shows the other tools,
		// under their masks.
		_HasGuidMsgPopup = true;
		CurrentGameMode = GameMode::Guid;
		return;
	}
	if (fresh && number == 1) {
		Log::Info(_LogTag(), "第1关卡新手指引");
		tutorialOfFirstLevel = true;
		if (bonusWordsButton) {
			bonusWordsButton->SetActive(false, true);
		}
		if (shuffleTool) {
			shuffleTool->gameObject()->SetActive(false);
		}
		if (lettersHintTool) {
			lettersHintTool->SetActive(false, true);
		}
		ShowMask(true);
		SetKeepStoreStatus(true);
		ShowFirstLevelGuide(FIRST_GUIDE_DELAY);
		CurrentGameMode = GameMode::Guid;
		return;
	}
	CurrentGameMode = GameMode::Normal;
	if (GameViewHooks::DisableTopButton) {
		GameViewHooks::DisableTopButton(false, false);
	}
}

// The delay also selects the kind of run: a value above 0 marks the finger's first showing, while
// the 0 passed by OnWheelUp marks a repeat and shows the tip without waiting.
void QuotesGame::ShowFirstLevelGuide(double delay) {
	if (!sentenceHandler) {
		return;
	}
	const std::string word = sentenceHandler->CurrentWord();
	if (GuidUI* tips = GuidUI::Exists() ? GuidUI::Instance() : nullptr) {
		tips->QuotesFirstLevelGuid(true, Fill(ConfigHelper::Instance().Msg9(), word), {1, 1, 1},
		                           static_cast<float>(delay), true);
	}
	if (quotesFirstLevelGuide) {
		quotesFirstLevelGuide->Show(word, delay > 0);
	}
}

// Tests the live mode, unlike tutorialOfFirstLevel, which keeps its value until the next
// StartTutorial. It can therefore turn false in the middle of a level once the mode leaves Guid.
bool QuotesGame::InFirstLevelTutorial() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	return CurrentGameMode == GameMode::Guid && CurrentPlayMode == PlayMode::Normal && level &&
	       level->CurrentLevelNumber() == 1;
}

// A press clears the finger out of the player's way, but only until the first level word is found;
// after that the lesson is over and presses change nothing here.
void QuotesGame::OnWheelDown() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!InFirstLevelTutorial() || !level || !level->levelSaveData || !level->levelSaveData->foundLevelWords.empty()) {
		return;
	}
	if (quotesFirstLevelGuide) {
		quotesFirstLevelGuide->Hide();
	}
	SetKeepStoreStatus(false);
}

// Counterpart of OnWheelDown: if the release leaves the level without a found word, the finger and
// tip come back. The state check keeps them from returning once play has stopped.
void QuotesGame::OnWheelUp(bool) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!InFirstLevelTutorial() || !level || !level->levelSaveData || !level->levelSaveData->foundLevelWords.empty() ||
	    GameState() != GameState::Playing) {
		return;
	}
	ShowFirstLevelGuide(0);
}

// The return value goes back to the wheel: the rules' result for a judged word, or -1 when no
// level is in play.
int QuotesGame::OnWordSelected(const std::string& word) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level || !level->levelData || !level->levelSaveData || GameState() != GameState::Playing) {
		Log::Info(_LogTag(), "A word was spelled with no quote level in play; it is not judged.");
		return -1;
	}
	Log::DebugLog(_LogTag(), "选中单词:" + word);
	// Judged before any handler changes the save data, so foundBefore speaks of earlier finds and
	// not of this one.
	const QuotesRules::Judgement judgement = QuotesRules::Judge(
	    word, *level->levelData, *level->levelSaveData, GameDataHelper::Instance().Words(), InFirstLevelTutorial());
	switch (judgement.kind) {
	case QuotesRules::WordKind::LevelWord:
		// The guide comes down before the word is handled, because HandleLevelWord may complete
		// the level and return early.
		if (InFirstLevelTutorial()) {
			ClearGuid();
			if (quotesFirstLevelGuide) {
				quotesFirstLevelGuide->Hide();
			}
		}
		HandleLevelWord(word, judgement.foundBefore);
		break;
	case QuotesRules::WordKind::BonusWord:
		HandleBonusWord(word, judgement.foundBefore);
		break;
	case QuotesRules::WordKind::Invalid:
		HandleInvalidWord(word);
		break;
	}
	return judgement.result;
}

// Reached from a spelled word and from a hint that showed the last letter; the hint passes false
// for foundBefore after checking that itself. It uses the level and its save data without testing
// them, so callers must have done so.
void QuotesGame::HandleLevelWord(const std::string& word, bool foundBefore) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (selectedWordHandler) {
		selectedWordHandler->FadeOut(0);
	}
	if (foundBefore) {
		if (sentenceHandler) {
			sentenceHandler->Shake(word);
		}
		CommHelper::PlayAudio("word-already-found");
		return;
	}
	// Saved ahead of the event and the completion check, so that both meet a level which already
	// holds the word.
	level->levelSaveData->foundLevelWords.insert(word);
	// Finds in a level that is already completed add no score.
	if (!level->IsCompleted() && GameViewHooks::AddScore) {
		GameViewHooks::AddScore(1);
	}
	CommHelper::PlayAudio("word-correct");
	SetContinueSelectWord(true);
	// A correct word ends the run of errors, and the light that may have been turned on for that
	// run goes off with it.
	SetMaxContinueErrorTimes(0);
	if (lettersHintTool) {
		lettersHintTool->ShowRotateLightAnim(false);
	}
	if (sentenceHandler) {
		sentenceHandler->FoundWord(word);
	}
	if (dictionaryButton) {
		dictionaryButton->SetActive(true, true);
	}
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FoundLevelWord(), Engine::MakeArgs(word, level, false));
	// The last word leaves no next one to spell, so the wheel is not set up again.
	if (ExtensionMethod::CheckCompleted(*level)) {
		CompleteLevel(level, true);
		return;
	}
	// FoundWord has moved the focus by now, so CurrentWord is the next hidden word and not the one
	// just found.
	if (letterWheel && sentenceHandler) {
		letterWheel->Setup(level, sentenceHandler->CurrentWord(), true);
	}
}

// A bonus word is kept apart from the level words, so the sentence, the wheel and the completion
// check are not involved. It still ends the run of errors.
void QuotesGame::HandleBonusWord(const std::string& word, bool foundBefore) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (selectedWordHandler) {
		selectedWordHandler->FadeOut(0.5f);
	}
	if (foundBefore) {
		CommHelper::PlayAudio("word-already-found");
		if (bonusWordsButton) {
			bonusWordsButton->Shake();
		}
		return;
	}
	level->levelSaveData->foundExtraWords.insert(word);
	if (!level->IsCompleted() && GameViewHooks::AddScore) {
		GameViewHooks::AddScore(1);
	}
	CommHelper::PlayAudio("word-extra");
	SetMaxContinueErrorTimes(0);
	// The bonus-words button counts it from the event below.
	StartCoroutine(BonusWordFlight());
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FoundBonusWord(), Engine::MakeArgs(word, level));
}

void QuotesGame::HandleInvalidWord(const std::string& word) {
	// The length is that of the board form, so a touch on a single letter is not an error: one
	// letter only shakes and fades, while two wrong letters also raise the error count by 1 and
	// play the sound.
	if (BoardData::ToBoardWord(word).size() >= 2) {
		SetMaxContinueErrorTimes(MaxContinueErrorTimes() + 1);
		SetContinueSelectWord(false);
		CommHelper::PlayAudio("word-invalid");
	}
	if (selectedWordHandler) {
		selectedWordHandler->ShakeAndFadeOut();
	}
}

// Works in a fixed order: find the next letter, settle the payment, then reveal. Each early return
// comes before the reveal, so a hint that is not paid for shows nothing. Also called directly
// after a watched ad.
void QuotesGame::UseLettersHint() {
	if (_HasGuidMsgPopup) {
		ClearGuid();
	}
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level || !level->levelSaveData || !level->levelData || ExtensionMethod::CheckCompleted(*level) ||
	    !sentenceHandler) {
		Log::Info(_LogTag(), "当前关卡数据未初始化或者关卡已完成");
		return;
	}
	const std::string word = sentenceHandler->CurrentWord();
	// -1 stands for nothing to reveal, either because no current word is left or because the rules
	// find no further letter.
	const int index = word.empty() ? -1 : QuotesRules::NextHintIndex(word, *level->levelSaveData);
	const int price = ConfigHelper::Instance().CoinCostPerLettersHint();
	const int freeUses = UserInfoEx::GetFreeToolTimes(UserInfo::Instance(), "LettersHint");
	int coins = 0;
	switch (QuotesRules::PayLettersHint(index >= 0, freeUses, UserInfo::Instance().Coins(), price)) {
	case QuotesRules::HintPayment::NothingToReveal:
		Log::Info(_LogTag(), "Every letter of \"" + word + "\" shows already; the hint takes nothing.");
		return;
	case QuotesRules::HintPayment::Shortage:
		LackOfCoinWhenUseTool("LettersHint");
		return;
	case QuotesRules::HintPayment::FreeUse:
		// With 2 free uses left the hook stores 1, and coins stays 0, so DealWhenUseTool is told
		// that the hint cost nothing.
		if (GameViewHooks::SetFreeToolTimes) {
			GameViewHooks::SetFreeToolTimes("LettersHint", freeUses - 1);
		}
		break;
	case QuotesRules::HintPayment::Coins:
		// The coins must really be taken before the reveal; a missing hook or a refusal ends the
		// hint here.
		if (!GameViewHooks::SpendCoins || !GameViewHooks::SpendCoins(price, "使用LettersHint道具")) {
			return;
		}
		coins = price;
		break;
	}
	CommHelper::PlayAudio("magic_hint");
	RevealLetter(word, index);
	if (lettersHintTool) {
		lettersHintTool->ShowRotateLightAnim(false);
	}
	DealWhenUseTool("LettersHint", coins);
}

// Records the letter at once and leaves the rest to the callback at the end of the animation. The
// index must be a valid letter of the word, which UseLettersHint has established.
void QuotesGame::RevealLetter(const std::string& word, int index) {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (lettersHintTool) {
		// Blocks further presses during the flight. The callback unlocks the button, and
		// BeforeHide does so too in case the view closes first.
		lettersHintTool->SetInteractable(false);
	}
	// One index is kept per word, so each hint replaces the last. Writing it before the animation
	// means a paid letter is kept even if the flight is cut short.
	level->levelSaveData->letterHints[word] = index;
	if (index == 0) {
		Log::DebugLog(_LogTag(), "提示新的单词" + word);
	} else {
		Log::DebugLog(_LogTag(), Fill("提示单词{0},下标:{1}", word, index));
	}
	Engine::GameObject* burst = nullptr;
	Engine::GameObject* moving = nullptr;
	if (_QuotesHintParticlePool) {
		burst = _QuotesHintParticlePool->GetObject(quotesHintParticleContainer->GetTransform());
		// A reused copy may still be where its last flight left it, so it goes back to the
		// original's place; the moving one also gets its alpha back. Both stay inactive until the
		// animation needs them.
		burst->GetTransform()->SetPosition(quotesHintParticle->GetTransform()->Position());
		burst->SetActive(false);
	}
	if (_QuotesHintMoveParticlePool) {
		moving = _QuotesHintMoveParticlePool->GetObject(quotesHintMoveParticleContainer->GetTransform());
		moving->GetTransform()->SetPosition(quotesHintMoveParticle->GetTransform()->Position());
		moving->SetActive(false);
		moving->GetComponent<Engine::CanvasGroup>()->alpha = 1;
	}
	// Index is zero-based and counts board letters: for a word of 5 letters, index 4 gives 4 + 1
	// == 5 and the word is complete.
	const bool lastLetter = index + 1 == static_cast<int>(BoardData::ToBoardWord(word).size());
	// Held weakly, so a waiting callback does not keep a level alive after play has moved on.
	std::weak_ptr<ActiveLevel> hinted = level;
	sentenceHandler->HintLetterAnim(word, burst, moving, [this, word, lastLetter, hinted] {
		if (sentenceHandler) {
			sentenceHandler->AfterUseTool();
		}
		if (lettersHintTool) {
			lettersHintTool->SetInteractable(true);
		}
		// The level may have changed during the flight; only the level hinted gets its word.
		std::shared_ptr<ActiveLevel> level = hinted.lock();
		// The player may have spelled the word during the flight; the IsFound test keeps it from
		// being handled, scored and announced twice.
		if (lastLetter && level && level == CurrentLevel() && !level->IsFound(word) &&
		    GameState() == GameState::Playing) {
			HandleLevelWord(word, false);
		}
	});
}

void QuotesGame::UseShuffle() {
	// In the shuffle lesson the press itself is the goal, so using the tool ends the lesson before
	// the letters move.
	if (_HasGuidMsgPopup) {
		ClearToolTip();
	}
	if (letterWheel) {
		letterWheel->Scramble();
	}
}

void QuotesGame::OpenDictionary() {
	std::shared_ptr<ActiveLevel> level = CurrentLevel();
	if (!level || !level->levelSaveData) {
		return;
	}
	std::vector<std::string> words(level->levelSaveData->foundLevelWords.begin(),
	                               level->levelSaveData->foundLevelWords.end());
	if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance()) {
		popups->Insert("DictionaryPopup", Engine::MakeArgs(words));
	}
}

// Collects the counters, limits and user state into one value, so that the choice between an ad
// offer, a shake and no reaction is left to QuotesRules.
void QuotesGame::DealWhenContinousError(int errorCount) {
	const ConfigHelper& config = ConfigHelper::Instance();
	UserInfo& user = UserInfo::Instance();
	QuotesRules::ErrorState state;
	state.errorCount = errorCount;
	state.everyErrors = config.ContinuousErrorTimes;
	state.maxAdsTotal = config.TipWatchAdMaxTimes;
	state.maxAdsPerLevel = config.TipWatchAdMaxTimesPerLevel;
	state.passedQuoteLevel = user.PassedQuoteLevelNum();
	state.showWatchAdFlag = user.GuidContext().ShowWatchAdInPlayPage;
	state.normalMode = CurrentGameMode == GameMode::Normal;
	state.coins = user.Coins();
	state.hasFreeTool = UserInfoEx::GetFreeToolTimes(user, "LettersHint") > 0;
	state.tipWatchAdTotal = TipWatchAdTotal;
	state.tipWatchAdCurrent = TipWatchAdCurrent;
	state.tipWatchAdCurrentSum = TipWatchAdCurrentSum;
	// Asked only when the rest would act on it: the check counts towards the ad's own pacing.
	if (QuotesRules::ReactToContinousError(state) != QuotesRules::ErrorReaction::None) {
		state.rewardAdReady = CommHelper::EnabledShowRewardAd();
	}
	// Asked again because rewardAdReady may have been filled in since the first call, and the
	// reaction can depend on it.
	switch (QuotesRules::ReactToContinousError(state)) {
	case QuotesRules::ErrorReaction::None:
		return;
	case QuotesRules::ErrorReaction::WatchAdOffer:
		// Counted when the offer is made, not when the ad is watched, so a declined offer uses up
		// one as well. OnWatchAdOfferClosed may give back TipWatchAdCurrent, but not the other
		// two.
		++TipWatchAdTotal;
		++TipWatchAdCurrent;
		++TipWatchAdCurrentSum;
		if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance()) {
			popups->Enqueue("ContinousErrorTipWatchAdPopup",
			                [this](bool cancelled, const Engine::Args&) { OnWatchAdOfferClosed(cancelled); }, {});
		}
		return;
	case QuotesRules::ErrorReaction::ShakeHint:
		if (lettersHintTool) {
			ShakeContainer(lettersHintTool->RectT(), SHAKES_OF_HINT);
			lettersHintTool->ShowRotateLightAnim(true);
		}
		return;
	}
}

// An accepted offer grants one free hint and tries to use it at once. If there is no letter to
// reveal, UseLettersHint takes nothing and the free use stays with the player.
void QuotesGame::OnWatchAdOfferClosed(bool cancelled) {
	if (cancelled) {
		return;
	}
	if (GameViewHooks::SetFreeToolTimes) {
		GameViewHooks::SetFreeToolTimes("LettersHint",
		                                UserInfoEx::GetFreeToolTimes(UserInfo::Instance(), "LettersHint") + 1);
	}
	UseLettersHint();
	// Up to the level's limit a watched ad does not count against TipWatchAdCurrent. With a limit
	// of 3, a sum of 3 takes the count back by 1, while a sum of 4 leaves it raised.
	if (TipWatchAdCurrentSum > ConfigHelper::Instance().TipWatchAdMaxTimesPerLevel) {
		Log::Info(_LogTag(), "连错用户看了激励视频,但是次数达到当前关卡上限");
	} else {
		Log::Info(_LogTag(), "连错用户看了激励视频,可看次数增1");
		--TipWatchAdCurrent;
	}
}

void QuotesGame::RenewToolButton(const std::string& type, int freeNumber) {
	if (type != "LettersHint" || !lettersHintTool) {
		return;
	}
	lettersHintTool->Initial(ConfigHelper::Instance().CoinCostPerLettersHint(), freeNumber, false, false);
	// Free uses bring a hidden button back, except in the first-level tutorial, which hides it on
	// purpose.
	if (freeNumber > 0 && !lettersHintTool->ActiveSelf() && !tutorialOfFirstLevel) {
		lettersHintTool->SetActive(true, false);
	}
}

void QuotesGame::AfterSynachronizedData() {
	// During play the indices are left alone, so synchronised data does not change them under a
	// running level.
	if (GameState() != GameState::Playing) {
		GamePlay()->SetNextLevelIndices();
	}
}

// Needs two passed quote levels and a fully visible toolbar. An alpha of 0.5, as in the middle of
// a fade, gives false; a toolbar without a CanvasGroup counts as visible. The small tolerance
// allows for float rounding.
bool QuotesGame::EnableShowWatchAdButton() {
	if (UserInfo::Instance().PassedQuoteLevelNum() < 2 || !toolButtonsContainer) {
		return false;
	}
	auto* group = toolButtonsContainer->GetComponent<Engine::CanvasGroup>();
	return !group || std::abs(group->alpha - 1) < 0.001f;
}

void QuotesGame::ShowMask(bool show) {
	GameBase::ShowMask(show);
	if (hintSelectOverlay) {
		hintSelectOverlay->SetActive(show);
	}
	if (toolContainerMaskLayer) {
		toolContainerMaskLayer->SetActive(show);
	}
}

void QuotesGame::ClearGuid() {
	GameBase::ClearGuid();
	ShowMask(false);
	ClearToolMask();
}

// Ends a lesson and also releases the keep-store status, which ClearGuid leaves alone. In the
// first level OnWheelDown has released it before a word can be spelled, so ClearGuid is enough
// there.
void QuotesGame::ClearToolTip() {
	SetKeepStoreStatus(false);
	ClearGuid();
}

void QuotesGame::SetKeepStoreStatus(bool keep) {
	if (ModesHooks::SetKeepStoreStatus) {
		ModesHooks::SetKeepStoreStatus(keep);
	}
}

// Leaves one tool usable and masks the rest; with a null choice every tool in the list stays
// masked.
void QuotesGame::SetToolMask(ToolButtonUI* chosen) {
	// The order of these moves counts: each object goes behind its siblings in the list, so where
	// they share a parent the result is toolbar, mask layer, then the chosen tool's parent, and
	// later siblings draw on top.
	if (toolButtonsContainer) {
		toolButtonsContainer->SetAsLastSibling();
	}
	if (toolContainerMaskLayer) {
		toolContainerMaskLayer->SetAsLastSibling();
	}
	if (chosen && chosen->gameObject()->Parent()) {
		chosen->gameObject()->Parent()->SetAsLastSibling();
	}
	for (ToolButtonUI* button : _QuotesToolButtons) {
		if (button) {
			button->ShowMask(true, false);
		}
	}
	// Comes after the loop, which has masked the chosen button along with the others.
	if (chosen) {
		chosen->ShowMask(false, true);
	}
}

void QuotesGame::ClearToolMask() {
	if (toolContainerMaskLayer) {
		toolContainerMaskLayer->SetAsFirstSibling();
	}
	for (ToolButtonUI* button : _QuotesToolButtons) {
		if (button) {
			button->ShowMask(false, true);
		}
	}
}

// Lowers both guide containers by the height and remembers where they stood before: from y 100
// with height 40, 100 is remembered and the container goes to 60. Each call starts from the
// current position, so repeated calls add up.
void QuotesGame::AdjustLayout(float height) {
	GameBase::AdjustLayout(height);
	for (auto [container, remembered] :
	     {std::pair{guideContainer, &_GuidPos}, {guideMiddleContainer, &_GuidMiddlePos}}) {
		if (!container) {
			continue;
		}
		auto* rect = Engine::RectTransform::Of(container);
		*remembered = rect->anchoredPosition();
		rect->SetAnchoredPosition({remembered->x, remembered->y - height});
	}
	if (boardContainer) {
		// Read again after the base class has laid out the view, since the position taken in
		// Initial may no longer hold.
		_BoarderContainerPos = boardContainer->anchoredPosition();
	}
}

void QuotesGame::AfterBack() {
	GameBase::AfterBack();
	if (Pelkan::PopupManager* popups = Pelkan::PopupManager::Instance()) {
		popups->Insert("QuotesLevelMapPopup", {});
	}
}

void QuotesGame::AfterLevelCompleted(std::shared_ptr<ActiveLevel> level, bool isFirstPlay) {
	GameBase::AfterLevelCompleted(level, isFirstPlay);
	// Stops touches from reaching the wheel once the level is done; BeforeHide lets them through
	// again for the next showing.
	if (Engine::CanvasGroup* group = WheelInputGroup()) {
		group->blocksRaycasts = false;
	}
}

void QuotesGame::SetViewAlpha(float alpha) {
	if (auto* group = gameObject()->GetComponent<Engine::CanvasGroup>()) {
		group->alpha = alpha;
	}
}

// The group sits on the parent of the wheel's container, so a switch there covers everything under
// that parent. Callers must expect null when the container, its parent or the group is absent.
Engine::CanvasGroup* QuotesGame::WheelInputGroup() {
	Engine::GameObject* parent = letterWheelContainer ? letterWheelContainer->Parent() : nullptr;
	return parent ? parent->GetComponent<Engine::CanvasGroup>() : nullptr;
}

// Resets what play may have left behind: a hint button locked in mid-flight, blocked wheel input,
// completion effects and the finger. Without this the next level would open with them.
void QuotesGame::BeforeHide() {
	GameBase::BeforeHide();
	if (lettersHintTool) {
		lettersHintTool->SetInteractable(true);
		lettersHintTool->ShowRotateLightAnim(false);
	}
	if (Engine::CanvasGroup* group = WheelInputGroup()) {
		group->blocksRaycasts = true;
	}
	for (Engine::GameObject* object : {completedBanner, fireworkMask}) {
		if (object) {
			object->SetActive(false);
		}
	}
	if (fireWorkPtcl) {
		fireWorkPtcl->gameObject()->SetActive(false);
	}
	if (quotesFirstLevelGuide) {
		quotesFirstLevelGuide->Hide();
	}
	// RevealLetter takes copies and does not hand them back itself, so the ones still out are
	// collected here together.
	if (_QuotesHintParticlePool) {
		_QuotesHintParticlePool->ReturnAllObjectsToPool();
	}
	if (_QuotesHintMoveParticlePool) {
		_QuotesHintMoveParticlePool->ReturnAllObjectsToPool();
	}
}

} // namespace Gridwell
