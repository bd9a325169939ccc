#include "modes/quotes/QuoteSentenceEntity.h"

#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gridwell {
namespace {

// Tokens written as text: plain tokens as they are, hidden words in brackets with their display
// text, '+' marking found ones; "_" before a token that has a space before it.
std::string Describe(const std::vector<QuoteSentenceEntity>& tokens) {
	std::string text;
	for (const QuoteSentenceEntity& token : tokens) {
		text += token.BeforeSpacing ? "_" : "";
		text += token.IsAnswer ? "[" + token.DisplayText + (token.HasFound ? "+" : "") + "]" : token.DisplayText;
		text += "|";
	}
	return text;
}

LevelData Quote(const std::string& sentence, const std::string& words) {
	return LevelData(QuoteLevelData{sentence, words, "Someone"}, "1");
}

TEST(QuoteSentenceEntity, CutsTheQuotationIntoTokensAndSlots) {
	struct Case {
		const char* sentence;
		const char* words;
		const char* tokens;
	};
	const std::vector<Case> cases = {
	    {"Life is ##, not a ##.", "short,race", "Life|_is|_[short]|,|_not|_a|_[race]|.|"},
	    {"## no ## unturned.", "Leave,stone", "[Leave]|_no|_[stone]|_unturned.|"},
	    {"A word (##) here", "hidden", "A|_word|_(|[hidden]|)|_here|"},
	    {"Two  blanks", "", "Two|_|_blanks|"},
	    {"  Trimmed ##  ", "end", "Trimmed|_[end]|"},
	    {"##-##", "a,b", "[a]|-|[b]|"},
	};
	for (const Case& item : cases) {
		EXPECT_EQ(Describe(QuoteSentenceEntity::Tokenize(Quote(item.sentence, item.words), nullptr)), item.tokens)
		    << item.sentence;
	}
}

TEST(QuoteSentenceEntity, SlotsTakeTheLevelWordsInOrderAndShowWhatIsFound) {
	// One spelling per word: the last one written.
	const LevelData level = Quote("## and ## and ##", "Salt,pepper,salt");
	LevelSaveData state(level);
	state.foundLevelWords.insert("SALT");
	const std::vector<QuoteSentenceEntity> tokens = QuoteSentenceEntity::Tokenize(level, &state);
	EXPECT_EQ(Describe(tokens), "[salt+]|_and|_[pepper]|_and|_[salt+]|");
	EXPECT_EQ(tokens[0].Content, "SALT");
	EXPECT_EQ(tokens[4].Index, 2);
}

TEST(QuoteSentenceLayout, WrapsLikeTextAtTheRowWidth) {
	const LevelData level = Quote("Life is ##, not a ##.", "short,race");
	const std::vector<QuoteSentenceEntity> tokens = QuoteSentenceEntity::Tokenize(level, nullptr);
	// Ten units a letter: Life 42, is 22, SHORT 52, "," 12, not 32, a 12, RACE 42, "." 12; spaces 15.
	auto measure = [](const std::string& text) { return 10.0f * static_cast<float>(text.size()); };
	const std::vector<QuoteSentenceLayout::Place> places = QuoteSentenceLayout::Wrap(tokens, 150, 1, 15, 0, measure);
	std::string rows;
	for (size_t i = 0; i < places.size(); ++i) {
		rows += std::to_string(places[i].row) + (places[i].spaceBefore ? "s" : "") + " ";
	}
	// Life (42) + is (37) + short (67) = 146; "," (27) starts row 1 with no space; then not, a; RACE
	// (57) on row 1 reaches 27 + 47 + 27 + 57 = 158 > 150, so row 2 takes RACE and the stop.
	EXPECT_EQ(rows, "0 0s 0s 1 1s 1s 2 2 ");
	EXPECT_FLOAT_EQ(places[2].width, 52);

	const std::vector<QuoteSentenceLayout::Place> scaled = QuoteSentenceLayout::Wrap(tokens, 150, 2, 15, 0, measure);
	EXPECT_FLOAT_EQ(scaled[1].width, 44);
	EXPECT_EQ(scaled[0].row, 0) << "a token wider than the row keeps the first row";
}

} // namespace
} // namespace Gridwell
