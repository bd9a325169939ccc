/*
 * Checks the decisions of the quotes mode as plain functions, with no scene, clock or shared
 * handler involved. Judging a word and finding the next hint letter read a level and its save
 * data, while paying for a hint, reacting to repeated errors and giving a category gift depend
 * only on the values passed in. The cases sit close to each limit, so that a shifted comparison or
 * a changed order of checks shows up.
 */
#include "modes/quotes/QuotesRules.h"

#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

using namespace QuotesRules;

// The sentence has two slots, so words has to name two words.
LevelData Quote(const std::string& words) {
	return LevelData(QuoteLevelData{"Life is ##, not a ##.", words, "Someone"}, "7");
}

TEST(QuotesRules, JudgesLevelWordsBeforeBonusWordsAndCountsNoBonusInTheFirstTutorial) {
	const LevelData level = Quote("short,race");
	LevelSaveData state(level);
	state.foundLevelWords = {"RACE"};
	state.foundExtraWords = {"CARE"};
	// The library also holds SHORT and RACE, so these cases prove that the level's own words are
	// matched first.
	const std::unordered_set<std::string> library = {"SHORT", "HORSE", "CARE", "ACRE", "RACE"};
	struct Case {
		std::string word;
		bool tutorial;
		WordKind kind;
		int result;
	} cases[] = {
	    {"SHORT", false, WordKind::LevelWord, -1}, {"RACE", false, WordKind::LevelWord, 1},
	    {"HORSE", false, WordKind::BonusWord, -1}, {"CARE", false, WordKind::BonusWord, 2},
	    {"HORSE", true, WordKind::Invalid, -1},    {"SHORT", true, WordKind::LevelWord, -1},
	    {"XQZT", false, WordKind::Invalid, -1},    {"A", false, WordKind::Invalid, -1},
	    {"", false, WordKind::Invalid, -1},
	};
	// A result of -1 means the word was not found before, 1 that it is among the found level
	// words, and 2 among the found bonus words. The tutorial flag turns HORSE from a bonus word
	// into an invalid one but leaves SHORT a level word.
	for (const Case& item : cases) {
		SCOPED_TRACE(item.word + (item.tutorial ? " in the tutorial" : ""));
		const Judgement judgement = Judge(item.word, level, state, library, item.tutorial);
		EXPECT_EQ(judgement.kind, item.kind);
		EXPECT_EQ(judgement.result, item.result);
	}
}

TEST(QuotesRules, AHintRevealsTheNextLetterUntilTheWordShowsWhole) {
	const LevelData level = Quote("short,race");
	LevelSaveData state(level);
	// Without an entry the first letter is next, at index 0. An entry of 3 gives 4, the last index
	// of a five-letter word, and after that -1 says nothing is left.
	EXPECT_EQ(NextHintIndex("SHORT", state), 0);
	state.letterHints["SHORT"] = 3;
	EXPECT_EQ(NextHintIndex("SHORT", state), 4) << "the fifth letter, which completes the word";
	state.letterHints["SHORT"] = 4;
	EXPECT_EQ(NextHintIndex("SHORT", state), -1);
}

TEST(QuotesRules, AHintIsPaidByAFreeUseFirstThenCoinsAndOnlyWhenItCanReveal) {
	struct Case {
		bool canReveal;
		int freeUses;
		int coins;
		HintPayment payment;
	} cases[] = {
	    {true, 1, 0, HintPayment::FreeUse},
	    {true, 2, 500, HintPayment::FreeUse},
	    {true, 0, 75, HintPayment::Coins},
	    {true, 0, 74, HintPayment::Shortage},
	    {false, 1, 500, HintPayment::NothingToReveal},
	    {false, 0, 0, HintPayment::NothingToReveal},
	};
	for (const Case& item : cases) {
		SCOPED_TRACE(testing::Message() << item.canReveal << " " << item.freeUses << " " << item.coins);
		// The price is 75, so 75 coins just pay and 74 fall short. A free use goes first even with
		// 500 coins, and a hint that can reveal nothing costs neither.
		EXPECT_EQ(PayLettersHint(item.canReveal, item.freeUses, item.coins, 75), item.payment);
	}
}

TEST(QuotesRules, RepeatedErrorsOfferAnAdOrShakeTheHintOnlyPastTheGate) {
	// This state earns an ad offer. Each case copies it and changes only what it tests, with the
	// fields not set here keeping their defaults.
	ErrorState base;
	base.errorCount = 3;
	base.passedQuoteLevel = 2;
	base.showWatchAdFlag = true;
	base.rewardAdReady = true;
	base.coins = 500;
	struct Case {
		const char* what;
		ErrorState state;
		ErrorReaction reaction;
	};
	std::vector<Case> cases;
	cases.push_back({"three errors, poor player, ad ready", base, ErrorReaction::WatchAdOffer});
	ErrorState s = base;
	s.errorCount = 2;
	cases.push_back({"below the count", s, ErrorReaction::None});
	s = base;
	s.errorCount = 4;
	cases.push_back({"not a multiple", s, ErrorReaction::None});
	s = base;
	s.errorCount = 6;
	cases.push_back({"the second multiple", s, ErrorReaction::WatchAdOffer});
	s = base;
	s.passedQuoteLevel = 1;
	cases.push_back({"passed quote level 1", s, ErrorReaction::None});
	s = base;
	s.showWatchAdFlag = false;
	cases.push_back({"watch-ad tip not seen", s, ErrorReaction::None});
	s = base;
	// A setting of 0 turns the reaction off, so it must not be used as a divisor for the error
	// count.
	s.everyErrors = 0;
	cases.push_back({"a setting of 0", s, ErrorReaction::None});
	s = base;
	// From here on the error count passes the gate but something rules the ad out, so the hint
	// shakes instead of nothing happening.
	s.rewardAdReady = false;
	cases.push_back({"no ad", s, ErrorReaction::ShakeHint});
	s = base;
	s.normalMode = false;
	cases.push_back({"in a tutorial", s, ErrorReaction::ShakeHint});
	s = base;
	s.tipWatchAdTotal = 1;
	s.hasFreeTool = true;
	cases.push_back({"offered before and a free tool left", s, ErrorReaction::ShakeHint});
	s = base;
	// Five offers are the limit, even for a player without coins.
	s.tipWatchAdTotal = 5;
	s.coins = 0;
	cases.push_back({"all ads offered", s, ErrorReaction::ShakeHint});
	s = base;
	s.tipWatchAdTotal = 1;
	s.tipWatchAdCurrent = 1;
	s.tipWatchAdCurrentSum = 1;
	cases.push_back({"this level's ad offered", s, ErrorReaction::ShakeHint});
	for (const Case& item : cases) {
		SCOPED_TRACE(item.what);
		EXPECT_EQ(ReactToContinousError(item.state), item.reaction);
	}
}

TEST(QuotesRules, OnlyAFirstCompletionOfACategorysLastLevelPaysItsGift) {
	LevelData last = Quote("short,race");
	last.GameLevelNumber = 5;
	last.IsLastLevelInCategory = true;
	LevelData middle = last;
	middle.GameLevelNumber = 4;
	middle.IsLastLevelInCategory = false;
	// Differs from last only in its number, which equals the highest level passed to CategoryGift,
	// and that alone removes the gift.
	LevelData final = last;
	final.GameLevelNumber = 1540;
	EXPECT_EQ(CategoryGift(last, true, 1540, 25), 25);
	EXPECT_EQ(CategoryGift(last, false, 1540, 25), 0) << "a replay";
	EXPECT_EQ(CategoryGift(middle, true, 1540, 25), 0);
	EXPECT_EQ(CategoryGift(final, true, 1540, 25), 0) << "the last quote level has no gift slot";
	// A negative gift pays 0, so a completed category cannot take coins away.
	EXPECT_EQ(CategoryGift(last, true, 1540, -5), 0);
}

} // namespace
} // namespace Gridwell
