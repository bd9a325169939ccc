/*
 * Checks the rules behind the crush game's hints, tutorials, win sound, error offers and word
 * judging. The first tests call static functions of CrushGame with hand-built words and counters,
 * mostly as tables whose case names label a failure. The later ones run a real view on a fixture:
 * Start hands it a level, OnWordSelected plays a swipe, and the outcome is read from the level's
 * save data, the score kept through a hook and the events received. Rows count upward from the
 * bottom of the board throughout, which decides what counts as highest and which swipes are
 * reversed.
 */
#include "ViewFixture.h"
#include "core/framework/EventManager.h"
#include "data/levels/GameDataHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "play/view/CrushGame.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

// The row and column name the lowest or leftmost cell even when the word is reversed; reversal
// changes which end holds the first letter, not the cells covered.
SelectableWord Word(std::string text, int row, int col, bool vertical = false, bool reversed = false) {
	return SelectableWord{std::move(text), row, col, vertical, reversed};
}

// DOG at row 1, vertical and reversed, has its first letter at row 1 + 2 = 3 and so beats CAT at
// row 2. A word with some letters shown comes before this height rule: CAT at row 0 goes on
// although DOG starts at row 3.
TEST(CrushGameHints, TheSearchFinishesAHintedWordElseStartsTheOneWhoseFirstLetterIsHighest) {
	struct Case {
		const char* name;
		std::vector<SelectableWord> words;
		// Letter indexes already shown for each word. A set can have gaps, so with 0 and 2 shown
		// the next letter is 1, not 3.
		std::map<std::string, std::set<int>> hints;
		bool chosen;
		std::string word;
		int index;
	};
	const std::vector<Case> cases = {
	    {"no word", {}, {}, false, "", 0},
	    {"highest start row wins", {Word("CAT", 0, 0), Word("DOG", 2, 0), Word("EEL", 1, 0)}, {}, true, "DOG", 0},
	    // A reversed vertical word's first letter sits at its top.
	    {"reversed vertical counts its top", {Word("CAT", 2, 0), Word("DOG", 1, 1, true, true)}, {}, true, "DOG", 0},
	    {"equal rows keep the earlier", {Word("CAT", 1, 0), Word("DOG", 1, 3)}, {}, true, "CAT", 0},
	    {"a begun word goes on", {Word("CAT", 0, 0), Word("DOG", 3, 0)}, {{"CAT", {0}}}, true, "CAT", 1},
	    {"lowest missing index", {Word("CAT", 0, 0)}, {{"CAT", {0, 2}}}, true, "CAT", 1},
	    // The player must swipe a fully shown word first, though later words have no hints.
	    {"a fully shown word stops the search",
	     {Word("CAT", 0, 0), Word("DOG", 3, 0)},
	     {{"CAT", {0, 1, 2}}},
	     false,
	     "",
	     0},
	};
	for (const Case& c : cases) {
		// The search writes the chosen letter into the map, so each case works on a copy and the
		// table stays constant.
		auto hints = c.hints;
		SelectableWord word;
		int index = -1;
		EXPECT_EQ(CrushGame::SelectHintSearchTool("Search", c.words, hints, word, index), c.chosen) << c.name;
		// With nothing chosen, the word and index carry no result worth checking.
		if (!c.chosen)
			continue;
		EXPECT_EQ(word.word, c.word) << c.name;
		EXPECT_EQ(index, c.index) << c.name;
		EXPECT_TRUE(hints[c.word].count(c.index)) << c.name << ": the letter is recorded";
	}
}

// Progress here is one number per word, the index of the last letter shown, and not a set as in
// the search. A word of three letters is finished at 2, and a word without an entry starts at 0.
TEST(CrushGameHints, TheLettersHintFinishesOneWordBeforeItStartsTheNextInListOrder) {
	struct Case {
		const char* name;
		std::map<std::string, int> hints;
		bool chosen;
		std::string word;
		int index;
	};
	const std::vector<SelectableWord> words = {Word("DOG", 3, 0), Word("CAT", 0, 0), Word("EEL", 1, 0)};
	// With CAT at 0 the hint gives CAT's letter 1 although DOG stands earlier in the list and is
	// untouched. With DOG at 2 and no other word begun, the next one in the list, CAT, starts at
	// 0.
	const std::vector<Case> cases = {
	    {"first in list order", {}, true, "DOG", 0},
	    {"a begun word goes on", {{"CAT", 0}}, true, "CAT", 1},
	    {"a finished word is skipped", {{"DOG", 2}}, true, "CAT", 0},
	    {"every word shown", {{"DOG", 2}, {"CAT", 2}, {"EEL", 2}}, false, "", 0},
	};
	for (const Case& c : cases) {
		auto hints = c.hints;
		SelectableWord word;
		int index = -1;
		EXPECT_EQ(CrushGame::SelectHint("LettersHint", words, hints, word, index), c.chosen) << c.name;
		if (!c.chosen)
			continue;
		EXPECT_EQ(word.word, c.word) << c.name;
		EXPECT_EQ(index, c.index) << c.name;
		// The stored number moves on to the letter just given, so the next call continues from
		// there.
		EXPECT_EQ(hints[c.word], c.index) << c.name;
	}
	// An empty word list must return false instead of reading a first word.
	std::map<std::string, int> none;
	SelectableWord word;
	int index = 0;
	EXPECT_FALSE(CrushGame::SelectHint("LettersHint", {}, none, word, index));
}

// The result lists just the newly revealed cells, while the map gathers letter indexes under the
// crossed word. SHE covers (0,0), which is letter 0 of SEA, so SEA gains 0; HEN lies in row 1 and
// gains nothing.
TEST(CrushGameHints, ABonusWordTurnsTheCellsItSharesWithSelectableWordsIntoClues) {
	// SEA runs up column 0 from the bottom; SHE crosses it at S (0,0) along the bottom row.
	const std::vector<SelectableWord> words = {Word("SEA", 0, 0, true), Word("HEN", 1, 1)};
	const std::vector<CellPos> she = {{0, 0}, {0, 1}, {0, 2}};
	struct Case {
		const char* name;
		std::map<std::string, std::set<int>> before;
		std::vector<CellPos> clues;
		std::map<std::string, std::set<int>> after;
	};
	const std::vector<Case> cases = {
	    {"a new clue", {}, {{0, 0}}, {{"SEA", {0}}}},
	    {"added to a word's clues", {{"SEA", {2}}}, {{0, 0}}, {{"SEA", {0, 2}}}},
	    {"a letter already shown gives nothing", {{"SEA", {0}}}, {}, {{"SEA", {0}}}},
	};
	for (const Case& c : cases) {
		auto hints = c.before;
		EXPECT_EQ(CrushGame::CollectSpyglassClues("SHE", she, words, hints), c.clues) << c.name;
		// Comparing the whole map also proves that HEN, which is not crossed, gets no entry.
		EXPECT_EQ(hints, c.after) << c.name;
	}
	std::map<std::string, std::set<int>> none;
	EXPECT_TRUE(CrushGame::CollectSpyglassClues("HEN", {{5, 0}, {5, 1}, {5, 2}}, words, none).empty())
	    << "no shared cell, no clue";
	// A swipe without a shared cell must not leave empty entries behind either.
	EXPECT_TRUE(none.empty());
}

// In normal play both flags must hold for the 0.3 wait; in the daily challenge the swipe alone is
// enough, and the first-time flag has no effect.
TEST(CrushGameCompletion, TheWinSoundWaitsOnlyAfterASwipeAndInNormalPlayOnlyTheFirstTime) {
	struct Case {
		PlayMode mode;
		bool first;
		bool fromSelect;
		double wait;
	};
	for (const Case& c : std::vector<Case>{{PlayMode::Normal, true, true, 0.3},
	                                       {PlayMode::Normal, false, true, 0},
	                                       {PlayMode::Normal, true, false, 0},
	                                       {PlayMode::DailyChallenge, false, true, 0.3},
	                                       {PlayMode::DailyChallenge, true, false, 0}})
		EXPECT_DOUBLE_EQ(CrushGame::WaitBeforeWinSound(c.mode, c.first, c.fromSelect), c.wait)
		    << PlayModeName(c.mode) << " first " << c.first << " swipe " << c.fromSelect;
	// Stars are held between 1 and 3, so a count of 0 still gives one star and 5 gives three.
	EXPECT_EQ(CrushGame::ClampDailyPuzzleStar(0), 1);
	EXPECT_EQ(CrushGame::ClampDailyPuzzleStar(2), 2);
	EXPECT_EQ(CrushGame::ClampDailyPuzzleStar(5), 3);
}

// The start counter must be 1 and the level not completed. Levels 2 and 10 show that the level
// must match exactly. The daily flag matters in the daily challenge alone: level 6 in normal play
// keeps its tutorial with the flag set.
TEST(CrushGameTutorials, OnlyAFirstPlayOfLevelsOneThreeSixNineOrOfTheFirstDailyPuzzleHasATutorial) {
	using T = CrushGame::Tutorial;
	struct Case {
		PlayMode mode;
		int level;
		bool completed;
		int starts;
		bool playedDaily;
		T tutorial;
	};
	for (const Case& c : std::vector<Case>{{PlayMode::Normal, 1, false, 1, false, T::FirstLevel},
	                                       {PlayMode::Normal, 3, false, 1, false, T::Shuffle},
	                                       {PlayMode::Normal, 6, false, 1, true, T::LettersHint},
	                                       {PlayMode::Normal, 9, false, 1, false, T::Search},
	                                       {PlayMode::Normal, 2, false, 1, false, T::None},
	                                       {PlayMode::Normal, 10, false, 1, false, T::None},
	                                       {PlayMode::Normal, 3, true, 1, false, T::None},
	                                       {PlayMode::Normal, 3, false, 2, false, T::None},
	                                       {PlayMode::DailyChallenge, 1, false, 1, false, T::DailyPuzzle},
	                                       {PlayMode::DailyChallenge, 1, false, 1, true, T::None},
	                                       {PlayMode::DailyChallenge, 5, false, 2, false, T::None},
	                                       {PlayMode::DailyChallenge, 5, true, 1, false, T::None}})
		EXPECT_EQ(CrushGame::TutorialFor(c.mode, c.level, c.completed, c.starts, c.playedDaily), c.tutorial)
		    << PlayModeName(c.mode) << " level " << c.level << " completed " << c.completed << " starts " << c.starts
		    << " played daily " << c.playedDaily;
	// A tool tutorial's free use is raised only from none or less.
	EXPECT_EQ(CrushGame::FreeUseForTutorial(-1), 1);
	EXPECT_EQ(CrushGame::FreeUseForTutorial(0), 1);
	// A player who already holds two free uses keeps them; the tutorial does not reset the stock
	// to 1.
	EXPECT_EQ(CrushGame::FreeUseForTutorial(2), 2);
}

// CAT going up from (1,2) ends at (3,2). DOGS across from (0,1) ends at column 4, so the last but
// one is (0,3), and its reversed flag does not move the bubble to the other end.
TEST(CrushGameTutorials, TheBubblePointsAtTheLastCellUpOrTheLastButOneAcrossWhateverTheDirection) {
	const std::vector<SelectableWord> words = {Word("CAT", 1, 2, true), Word("DOGS", 0, 1, false, true),
	                                           Word("CAT", 4, 4)};
	EXPECT_EQ(CrushGame::GuideCell(words, "CAT"), (CellPos{3, 2})) << "the first word of that text";
	EXPECT_EQ(CrushGame::GuideCell(words, "DOGS"), (CellPos{0, 3})) << "reversal not considered";
	// A text missing from the list gives no cell, which callers have to handle.
	EXPECT_EQ(CrushGame::GuideCell(words, "EMU"), std::nullopt);
}

// One bonus word leads to the explanation, and the third flag moves on to the puzzle word while no
// level word is found. Two found words end the guide, whether one of each kind or two bonus words;
// a single level word leaves it at the bonus step.
TEST(CrushGameTutorials, TheDailyStepsFollowTheBonusAndLevelWordsFound) {
	using S = CrushGame::DailyGuideStep;
	struct Case {
		int bonus;
		int level;
		bool third;
		S step;
	};
	for (const Case& c : std::vector<Case>{{0, 0, false, S::PlayBonusWord},
	                                       {1, 0, false, S::ExplainClues},
	                                       {0, 0, true, S::PlayPuzzleWord},
	                                       {1, 0, true, S::PlayPuzzleWord},
	                                       {1, 1, false, S::End},
	                                       {2, 0, false, S::End},
	                                       {0, 1, false, S::PlayBonusWord}})
		EXPECT_EQ(CrushGame::DailyGuideStepOf(c.bonus, c.level, c.third), c.step)
		    << "bonus " << c.bonus << " level " << c.level << " third " << c.third;
	// Only a level with QUIP and, beside it, an S and an E can take the tutorial.
	LevelData fit;
	// The S comes from SLOGAN and the E from PROVERB, so the two letters may come from different
	// words.
	fit.Words = {"QUIP", "SLOGAN", "PROVERB", "LOOPHOLE"};
	EXPECT_TRUE(CrushGame::GuideWordsFit(fit));
	fit.Words = {"QUIP", "SLOGAN"};
	EXPECT_FALSE(CrushGame::GuideWordsFit(fit)) << "no E";
	fit.Words = {"USE", "PROVERB", "SLOGAN"};
	EXPECT_FALSE(CrushGame::GuideWordsFit(fit)) << "no QUIP";
	// USE runs up column 3 and QUIP along the bottom row; they share the U.
	const auto cells = CrushGame::DailyGuideWords();
	EXPECT_EQ(cells.at("USE"), (std::vector<CellPos>{{0, 3}, {1, 3}, {2, 3}}));
	EXPECT_EQ(cells.at("QUIP"), (std::vector<CellPos>{{0, 2}, {0, 3}, {0, 4}, {0, 5}}));
}

// The index is the combo number less one, held within the list: combo 6 gives 5 of 8 sprites but 3
// of 4. Combo 0 gives 0, and so does an empty list, so a caller must check for emptiness before
// using the index.
TEST(CrushGameTutorials, ACombosSpriteAndSoundClampToTheirLists) {
	struct Case {
		int num;
		int count;
		int index;
	};
	for (const Case& c : std::vector<Case>{{1, 4, 0}, {2, 4, 1}, {0, 4, 0}, {6, 4, 3}, {6, 8, 5}, {6, 0, 0}, {4, 4, 3}})
		EXPECT_EQ(CrushGame::ComboIndex(c.num, c.count), c.index) << "num " << c.num << " of " << c.count;
}

// The reaction is worked out from one snapshot of counters. Apart from the first tip, which holds
// from the third error on, it comes at multiples of three.
TEST(CrushGameErrors, ARunOfWrongWordsOffersTheAdTheGiftOrShakesATool) {
	using R = CrushGame::ErrorReaction;
	// The starting point is a player who has passed level 9, has seen the tip, has an ad ready and
	// holds 500 coins. Each case changes just the fields it is about.
	CrushGame::ErrorState base;
	base.passedLevel = 9;
	base.coins = 500;
	base.tipShownBefore = true;
	base.rewardAdReady = true;
	struct Case {
		const char* name;
		std::function<void(CrushGame::ErrorState&)> set;
		std::vector<R> byErrors; // reactions to 1 ... 9 wrong words in a row
	};
	const R N = R::None;
	// The order of choice shows in the pairs. A ready ad wins until an earlier offer meets 1000
	// coins or a free tool, then a tool shakes. With both free, the letters hint goes before the
	// search. With 50 coins and the level's offer used, nothing is left to suggest, but five
	// offers in total bring the gift.
	const std::vector<Case> cases = {
	    {"ad offered every third", [](auto&) {}, {N, N, R::WatchAdOffer, N, N, R::WatchAdOffer, N, N, R::WatchAdOffer}},
	    {"the first tip from the third on until shown",
	     [](auto& s) { s.tipShownBefore = false; },
	     {N, N, R::FirstTipWatchAd, R::FirstTipWatchAd, R::FirstTipWatchAd, R::FirstTipWatchAd, R::FirstTipWatchAd,
	      R::FirstTipWatchAd, R::FirstTipWatchAd}},
	    {"below level nine nothing", [](auto& s) { s.passedLevel = 8; }, {N, N, N, N, N, N, N, N, N}},
	    {"no ad ready shakes the search for coins",
	     [](auto& s) { s.rewardAdReady = false; },
	     {N, N, R::ShakeSearch, N, N, R::ShakeSearch, N, N, R::ShakeSearch}},
	    {"an earlier offer and 1000 coins shake",
	     [](auto& s) { s.tipWatchAdTotal = 1, s.coins = 1000; },
	     {N, N, R::ShakeSearch, N, N, R::ShakeSearch, N, N, R::ShakeSearch}},
	    {"an earlier offer and a free tool shake it",
	     [](auto& s) { s.tipWatchAdTotal = 1, s.freeShuffle = 1; },
	     {N, N, R::ShakeShuffle, N, N, R::ShakeShuffle, N, N, R::ShakeShuffle}},
	    {"the letters hint shakes first",
	     [](auto& s) { s.rewardAdReady = false, s.freeSearch = 1, s.freeLettersHint = 1; },
	     {N, N, R::ShakeLettersHint, N, N, R::ShakeLettersHint, N, N, R::ShakeLettersHint}},
	    {"the level's offer used",
	     [](auto& s) { s.tipWatchAdCurrent = 1, s.tipWatchAdCurrentSum = 1, s.coins = 50; },
	     {N, N, N, N, N, N, N, N, N}},
	    {"five offers in the run give the gift once",
	     [](auto& s) { s.tipWatchAdTotal = 5, s.coins = 50; },
	     {N, N, R::GiftPackage, N, N, R::GiftPackage, N, N, R::GiftPackage}},
	    {"after the gift, shaking",
	     [](auto& s) { s.tipWatchAdTotal = 5, s.hasShownGiftPackage = true; },
	     {N, N, R::ShakeSearch, N, N, R::ShakeSearch, N, N, R::ShakeSearch}},
	    {"a tutorial offers nothing", [](auto& s) { s.normalMode = false, s.coins = 50; }, {N, N, N, N, N, N, N, N, N}},
	};
	for (const Case& c : cases) {
		for (int errors = 1; errors <= 9; ++errors) {
			// Every error count starts from a fresh copy, so nothing carries over from one count
			// to the next. That is why the gift appears at 3, 6 and 9 in its row: the flag that it
			// was shown is set by a case, not by an earlier reaction.
			CrushGame::ErrorState state = base;
			c.set(state);
			state.errorTimes = errors;
			EXPECT_EQ(CrushGame::ReactToContinousError(state), c.byErrors[errors - 1]) << c.name << ", " << errors;
		}
	}
}

// The view over the fake source, with a small word library and the game controller's score kept here.
class CrushGameJudgingTest : public ViewFixture {
protected:
	// The hooks, word library and guide flag are in place before the view is created and
	// initialised, so the view finds them from its first call. The base setup must run first
	// because the canvas comes from it.
	void SetUp() override {
		ViewFixture::SetUp();
		GameViewHooks::Games = [this] { return std::vector<IGamePlay*>{&source}; };
		GameViewHooks::AddScore = [this](int added) { score += added; };
		GameDataHelper::Instance().AllWords = {"SEA", "SHELL", "SHE", "HELL"};
		UserInfo::Instance().GuidContext().HasFoundExtraWords = true;
		Engine::GameObject* object = Engine::RectTransform::Create("Crush", canvas);
		view = object->AddComponent<CrushGame>();
		source.view = view;
		view->Initial();
		// The third argument of the event is the reversed flag. Recording it in arrival order lets
		// a test compare several swipes at once.
		found = Pelkan::EventManager::Instance().RegisterEventHandler(
		    "FoundLevelWord",
		    Engine::Delegate<const Engine::Args&>(std::function<void(const Engine::Args&)>(
		        [this](const Engine::Args& args) { reversed.push_back(*Engine::ArgAt<bool>(args, 2)); })));
	}
	// The handler and both hooks capture this fixture, so they must be removed before it is
	// destroyed, or a later test could call into a dead object. The word library is shared through
	// a singleton and is emptied for the same reason of isolation.
	void TearDown() override {
		Pelkan::EventManager::Instance().UnRegisterEventHandler("FoundLevelWord", found);
		GameViewHooks::Games = nullptr;
		GameViewHooks::AddScore = nullptr;
		GameDataHelper::Instance().AllWords.clear();
		ViewFixture::TearDown();
	}
	std::shared_ptr<ActiveLevel> Start(bool completed) {
		auto level = std::make_shared<ActiveLevel>(GameCategory::Crush, PlayMode::Normal);
		level->levelData = Level(5);
		// The save data is built from the level data, so that has to be assigned first.
		level->levelSaveData = std::make_shared<LevelSaveData>(*level->levelData);
		level->levelSaveData->completed = completed;
		// The source must hold the level before the countdown starts, so that the view and its
		// source work on the same one.
		source.current = level;
		view->StartCountdown(*level);
		return level;
	}

	CrushGame* view = nullptr;
	int score = 0;
	std::vector<bool> reversed;
	uint64_t found = 0;
};

// SEA is a level word; SHE and HELL are just in the library and count as bonus words; SAE is in
// neither. A repeat or a replayed level still keeps the word in its found set but pays no score.
TEST_F(CrushGameJudgingTest, ASwipeIsALevelWordABonusWordOrAWrongOne) {
	struct Case {
		const char* name;
		bool completed;
		std::vector<std::string> before;
		std::string word;
		bool level, bonus;
		int score, errors;
	};
	const std::vector<Case> cases = {
	    {"level word", false, {}, "SEA", true, false, 1, 0},
	    {"bonus word", false, {}, "SHE", false, true, 1, 0},
	    {"wrong word", false, {}, "SAE", false, false, 0, 1},
	    {"one letter counts as no error", false, {}, "S", false, false, 0, 0},
	    {"a level word again scores nothing", false, {"SEA"}, "SEA", true, false, 0, 0},
	    {"a bonus word again scores nothing", false, {"SHE"}, "SHE", false, true, 0, 0},
	    {"a replayed level scores nothing", true, {}, "SEA", true, false, 0, 0},
	    {"nor its bonus words", true, {}, "HELL", false, true, 0, 0},
	};
	for (const Case& c : cases) {
		std::shared_ptr<ActiveLevel> level = Start(c.completed);
		// Earlier swipes are played through the view itself, so the repeat cases meet the state a
		// real first find leaves.
		for (const std::string& word : c.before)
			view->OnWordSelected(word, {{0, 0}, {0, 1}, {0, 2}});
		// Score and error run are cleared after those swipes, so the checks below measure the last
		// swipe alone.
		score = 0;
		view->SetMaxContinueErrorTimes(0);
		// The same three cells go with each word, even the one-letter S, because the verdict
		// depends on the text.
		view->OnWordSelected(c.word, {{0, 0}, {0, 1}, {0, 2}});
		EXPECT_EQ(level->levelSaveData->foundLevelWords.count(c.word) > 0, c.level) << c.name;
		EXPECT_EQ(level->levelSaveData->foundExtraWords.count(c.word) > 0, c.bonus) << c.name;
		EXPECT_EQ(score, c.score) << c.name;
		EXPECT_EQ(view->MaxContinueErrorTimes(), c.errors) << c.name;
	}
}

TEST_F(CrushGameJudgingTest, InTheDailyPuzzleABonusWordLeavesCluesOnTheWordsItCrosses) {
	// The level from Start is created in normal mode, so the daily mode has to be set on both the
	// source and the view, and before the level starts.
	source.mode = PlayMode::DailyChallenge;
	view->CurrentPlayMode = PlayMode::DailyChallenge;
	std::shared_ptr<ActiveLevel> level = Start(false);
	// SEA is placed up column 0 so that it shares (0,0) with the swipe below, which makes letter 0
	// its clue.
	level->levelSaveData->SelectableWords = {Word("SEA", 0, 0, true)};
	view->OnWordSelected("SHE", {{0, 0}, {0, 1}, {0, 2}});
	EXPECT_EQ(level->levelSaveData->tileHints, (std::map<std::string, std::set<int>>{{"SEA", {0}}}));
	EXPECT_EQ(level->levelSaveData->foundExtraWords, std::set<std::string>{"SHE"});
	// The bonus word earns its usual point; the clue adds none.
	EXPECT_EQ(score, 1);
}

// SEA is swiped from column 2 to 0, leftward, and reports true. SHELL goes from row 4 to 0, which
// is downward, and reports false. The two are all of this level's words, so the second also moves
// the game to its end state.
TEST_F(CrushGameJudgingTest, AFoundWordTellsWhetherItWasSwipedUpOrLeftAndTheLastOneEndsTheLevel) {
	std::shared_ptr<ActiveLevel> level = Start(false);
	view->OnWordSelected("SEA", {{0, 2}, {0, 1}, {0, 0}});
	view->OnWordSelected("SHELL", {{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}});
	EXPECT_EQ(reversed, (std::vector<bool>{true, false}));
	EXPECT_TRUE(level->IsCompleted());
	EXPECT_EQ(view->GameState(), GameState::End);
}

// Category 1 is odd but too early, 4 is even, and in category 5 index 0 asks while index 1 does
// not.
TEST_F(CrushGameJudgingTest, TheRateHookAsksForTheFirstLevelOfAnOddCategoryFromTheThird) {
	struct Case {
		int category, index;
		bool shown;
	};
	for (const Case& c : std::vector<Case>{{1, 0, false}, {3, 0, true}, {4, 0, false}, {5, 0, true}, {5, 1, false}}) {
		std::shared_ptr<ActiveLevel> level = Start(false);
		// The numbers are changed after the level has started, so the hook has to read them from
		// the current level when it is called.
		level->levelData->CategoryNumber = c.category;
		level->levelData->LevelIndex = c.index;
		EXPECT_EQ(view->EnableShowRate(), c.shown) << "category " << c.category << " index " << c.index;
	}
}

} // namespace
} // namespace Gridwell
