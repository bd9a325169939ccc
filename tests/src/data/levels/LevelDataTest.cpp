/*
 * Checks how a level is built from a chapter entry or a quote, how its words and their display
 * spellings are kept, and how the player's state in a level is saved and read. LevelData stores
 * words in upper case and keeps a separate mapping back to the spelling in the source.
 * LevelSaveData turns its state into JSON with compact text for the hints, and forgives most
 * malformed values on reading.
 */
#include "data/levels/LevelData.h"

#include "data/levels/LevelSaveData.h"
#include "platform/base/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace Gridwell {
namespace {

using Json = nlohmann::ordered_json;
using Words = std::vector<std::string>;

TEST(LevelData, BuildsAChapterEntryWithUpperCaseWordsShortestFirst) {
	LevelData level(DestionEntity2{12, "TEAR", {"rate", "Tear", "ear"}});

	EXPECT_EQ(level.Id, "12");
	EXPECT_EQ(level.Letters, "TEAR");
	EXPECT_EQ(level.Hint, "TEAR");
	// Sorted by length, so ear comes first, while rate and Tear have four letters each and keep
	// their source order.
	EXPECT_EQ(level.Words, (Words{"EAR", "RATE", "TEAR"}));
	EXPECT_EQ(level.MaxWordLength, 4);
	EXPECT_EQ(level.GetDisplayWord("TEAR"), "Tear");
	// A word without a stored spelling is returned as it was passed.
	EXPECT_EQ(level.GetDisplayWord("NOPE"), "NOPE");
	EXPECT_TRUE(level.IsWordInLevel("RATE"));
	// Lookup is case-sensitive and expects the upper-case form.
	EXPECT_FALSE(level.IsWordInLevel("rate"));
}

TEST(LevelData, WordsOfEqualLengthKeepTheirFileOrder) {
	// Long enough, and with enough lengths, that an unstable sort would reorder equal lengths.
	DestionEntity2 entry{1, "", {}};
	std::vector<Words> byLength(6);
	for (int i = 0; i < 40; i++) {
		// The first two letters make each word unique, and (i * 7) % 4 adds 0 to 3 letters, giving
		// lengths 2 to 5. For i = 1 this is "ab" plus three x, so it lands in byLength[5], the
		// last of the six groups.
		std::string word{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)};
		word += std::string((i * 7) % 4, 'x');
		entry.r.push_back(word);
		byLength[word.size()].push_back(Engine::Format::Upper(word));
	}
	Words expected;
	for (const auto& group : byLength)
		expected.insert(expected.end(), group.begin(), group.end());

	EXPECT_EQ(LevelData(entry).Words, expected);
}

// Duplicates are not merged in the word list, so code that counts Words counts them twice.
TEST(LevelData, ADuplicateWordStaysTwiceAndMapsToTheLaterSpelling) {
	LevelData level(DestionEntity2{3, "", {"tea", "Tea"}});

	EXPECT_EQ(level.Words, (Words{"TEA", "TEA"}));
	EXPECT_EQ(level.GetDisplayWord("TEA"), "Tea");
}

TEST(LevelData, KeepsOnlySpellingsThatDifferAndTheLaterOneWins) {
	LevelData level(DestionEntity2{4, "", {"Tea", "OAK", "TEA", "elm", "Elm"}});

	// A spelling equal to the upper-case word needs no entry, and a later one of that kind removes
	// what was stored: TEA cancels Tea. For elm and then Elm the last one stays.
	EXPECT_EQ(level.Mapping, (std::map<std::string, std::string>{{"ELM", "Elm"}}));
	EXPECT_EQ(level.GetDisplayWord("TEA"), "TEA");
	EXPECT_EQ(level.GetDisplayWord("OAK"), "OAK");
	EXPECT_EQ(level.GetDisplayWord("ELM"), "Elm");
}

TEST(LevelData, ALevelWithoutWordsKeepsTheSmallestLength) {
	// The longest length starts at the smallest int and no word raises it, so a caller must not
	// use it as a size without checking for words.
	EXPECT_EQ(LevelData(DestionEntity2{}).MaxWordLength, INT_MIN);
}

TEST(LevelData, QuotesKeepSentenceOrderAndDropEmptyPieces) {
	LevelData level(QuoteLevelData{"Love is all", "LOVE,,is", "hint line"}, "q7");

	EXPECT_EQ(level.Id, "q7");
	EXPECT_EQ(level.Letters, "Love is all");
	EXPECT_EQ(level.Hint, "hint line");
	// Unlike chapter words these are not sorted by length, since they follow the sentence.
	EXPECT_EQ(level.Words, (Words{"LOVE", "IS"}));
	EXPECT_EQ(level.GetDisplayWord("IS"), "is");
	EXPECT_EQ(level.MaxWordLength, 4);
}

TEST(LevelData, ReplaceKeepsIdAndNumbersAndNeverLowersTheLongestLength) {
	LevelData level(DestionEntity2{5, "ABCDEF", {"abcdef", "bad"}});
	level.GameLevelNumber = 5;
	level.PackIndex = 2;
	LevelData backup(DestionEntity2{99, "XY", {"xy", "yxy"}});

	level.Replace(backup);

	EXPECT_EQ(level.Id, "5");
	EXPECT_EQ(level.GameLevelNumber, 5);
	EXPECT_EQ(level.PackIndex, 2);
	EXPECT_EQ(level.Letters, "XY");
	EXPECT_EQ(level.Words, (Words{"XY", "YXY"}));
	// The old longest word has 6 letters and the new one only 3, so the value stays at 6.
	EXPECT_EQ(level.MaxWordLength, 6);
	// Spellings of the replaced words stay in the mapping, although BAD is no longer in the list.
	EXPECT_EQ(level.GetDisplayWord("BAD"), "bad");
}

TEST(LevelData, CloneTakesTheNewNumberAsIdAndLevelNumber) {
	LevelData level(DestionEntity2{5, "AB", {"ab"}});
	level.CategoryIndex = 3;

	LevelData copy = level.Clone(42);

	EXPECT_EQ(copy.Id, "42");
	EXPECT_EQ(copy.GameLevelNumber, 42);
	EXPECT_EQ(copy.CategoryIndex, 3);
	EXPECT_EQ(copy.Words, level.Words);
	// The source level is left untouched by the copy.
	EXPECT_EQ(level.Id, "5");
}

TEST(LevelSaveData, RoundTripsEveryStateKey) {
	LevelSaveData state(LevelData{});
	state.foundLevelWords = {"CAT", "DOG"};
	state.foundExtraWords = {"ACT"};
	state.completed = true;
	state.StartTimes = 3;
	state.letterHints = {{"CAT", 2}};
	state.tileHints = {{"DOG", {1, 4}}};

	Json saved = state.Save();
	LevelSaveData read(saved);

	// A letter hint is stored as word:count, and tile hints as the word followed by its numbers
	// joined with dashes.
	EXPECT_EQ(saved["LetterHints"], "CAT:2");
	EXPECT_EQ(saved["TileHints"], "DOG:1-4");
	EXPECT_TRUE(saved["BoardData"].is_null());
	EXPECT_EQ(read.foundLevelWords, state.foundLevelWords);
	EXPECT_EQ(read.foundExtraWords, state.foundExtraWords);
	EXPECT_TRUE(read.completed);
	EXPECT_EQ(read.StartTimes, 3);
	EXPECT_EQ(read.letterHints, state.letterHints);
	EXPECT_EQ(read.tileHints, state.tileHints);
}

TEST(LevelSaveData, ReadsLetterHintsOfTwoPartsOnly) {
	// DOG has no count and is skipped, while the valid entry beside it is kept.
	LevelSaveData state(Json{{"LetterHints", "CAT:2,DOG"}});

	EXPECT_EQ(state.letterHints, (std::map<std::string, int>{{"CAT", 2}}));
}

TEST(LevelSaveData, ALetterHintCountThatIsNoNumberFailsTheLoad) {
	// An entry with two parts is trusted to hold a number, so a bad one raises an exception out of
	// the constructor instead of being skipped.
	EXPECT_ANY_THROW(LevelSaveData(Json{{"LetterHints", "CAT:x"}}));
}

TEST(LevelSaveData, ToleratesOddValues) {
	// A text where a list belongs gives an empty list, and one number among the words empties the
	// whole list. Booleans and numbers written as text are still understood, and a null counts as
	// no hints.
	LevelSaveData state(Json{{"FoundWords", "CAT"},
	                         {"FoundExtraWords", {"A", 1}},
	                         {"Completed", "true"},
	                         {"StartTimes", "4"},
	                         {"TileHints", nullptr}});

	EXPECT_TRUE(state.foundLevelWords.empty());
	EXPECT_TRUE(state.foundExtraWords.empty());
	EXPECT_TRUE(state.completed);
	EXPECT_EQ(state.StartTimes, 4);
	EXPECT_TRUE(state.tileHints.empty());
}

TEST(LevelSaveData, KeepsASavedBoardWhenNoBoardReaderIsInstalled) {
	const std::string board = R"({"rows":1,"cols":1,"board":[["A"]]})";
	LevelSaveData state(Json{{"BoardData", board}});

	// The saved board text has to come back unchanged; otherwise saving without a reader would
	// lose the player's board.
	EXPECT_EQ(state.Save()["BoardData"], board);
}

} // namespace
} // namespace Gridwell
