/*
 * Holds the decisions of the quotes view as functions that keep no state: they work on the values
 * passed in and return a verdict, and the caller does the paying, showing and saving.
 */
#include "modes/quotes/QuotesRules.h"

#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "play/board/BoardData.h"

#include <algorithm>

namespace Gridwell::QuotesRules {

namespace {

// From this many coins on, only a player with no offer counted so far still gets one.
constexpr int AD_OFFER_MAX_COINS = 1000;

size_t LetterCount(const std::string& word) {
	return BoardData::ToBoardWord(word).size();
}

} // namespace

Judgement Judge(const std::string& word, const LevelData& level, const LevelSaveData& state,
                const std::unordered_set<std::string>& allWords, bool firstLevelTutorial) {
	Judgement judgement;
	if (LetterCount(word) < 2) {
		return judgement;
	}
	// Level words are tested first, so a level word never counts as a bonus word. A new word of
	// either kind answers -1, a repeated one 1 or 2.
	if (level.IsWordInLevel(word)) {
		judgement.kind = WordKind::LevelWord;
		judgement.foundBefore = state.foundLevelWords.count(word) > 0;
		judgement.result = judgement.foundBefore ? 1 : -1;
		return judgement;
	}
	if (!firstLevelTutorial && allWords.count(word) > 0) {
		judgement.kind = WordKind::BonusWord;
		judgement.foundBefore = state.foundExtraWords.count(word) > 0;
		judgement.result = judgement.foundBefore ? 2 : -1;
	}
	return judgement;
}

int NextHintIndex(const std::string& word, const LevelSaveData& state) {
	const int length = static_cast<int>(LetterCount(word));
	auto hint = state.letterHints.find(word);
	// The state keeps the last revealed index: for a word of three letters, no entry gives 0,
	// entry 1 gives 2 and entry 2 gives -1.
	const int next = hint == state.letterHints.end() ? 0 : hint->second + 1;
	return next < length ? next : -1;
}

HintPayment PayLettersHint(bool canReveal, int freeUses, int coins, int price) {
	// Tested first, so a hint with nothing to show costs neither a free use nor coins.
	if (!canReveal) {
		return HintPayment::NothingToReveal;
	}
	if (freeUses > 0) {
		return HintPayment::FreeUse;
	}
	return coins >= price ? HintPayment::Coins : HintPayment::Shortage;
}

ErrorReaction ReactToContinousError(const ErrorState& s) {
	// With everyErrors at 3, errors 3, 6 and 9 can react. The test for 0 must precede the
	// remainder, which would divide by it.
	if (s.everyErrors <= 0 || s.errorCount < s.everyErrors || s.errorCount % s.everyErrors != 0 ||
	    s.passedQuoteLevel <= 1 || !s.showWatchAdFlag) {
		return ErrorReaction::None;
	}
	const bool wantsHelp = s.tipWatchAdTotal <= 0 || (s.coins < AD_OFFER_MAX_COINS && !s.hasFreeTool);
	const bool underLimits = s.tipWatchAdTotal < s.maxAdsTotal &&
	                         (s.tipWatchAdCurrent < s.maxAdsPerLevel || s.tipWatchAdCurrentSum < s.maxAdsPerLevel);
	if (wantsHelp && s.normalMode && s.rewardAdReady && underLimits) {
		return ErrorReaction::WatchAdOffer;
	}
	return ErrorReaction::ShakeHint;
}

int CategoryGift(const LevelData& level, bool isFirstCompleted, int maxLevelNumber, int rewardPerCategory) {
	// The last level of the catalogue pays no gift although it ends a category.
	if (!isFirstCompleted || !level.IsLastLevelInCategory || level.GameLevelNumber >= maxLevelNumber) {
		return 0;
	}
	return std::max(rewardPerCategory, 0);
}

} // namespace Gridwell::QuotesRules
