#include "Figures.h"
#include "Generator.h"
#include "Quotes.h"
#include "ShippedContent.h"
#include "Themes.h"

#include <gtest/gtest.h>

// What keeps the content fit for a game of all ages: the quotation rules and the figures the generator
// reports about its levels.

namespace Gridwell::Content::Testing {

namespace {

std::filesystem::path DataFolder() {
	return std::filesystem::absolute(ResourcesFolder()).parent_path() / "tools" / "content" / "data";
}

class FamilyContentTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		Options defaults;
		wordNet = new WordNet();
		lexicon = new Lexicon();
		loaded =
		    wordNet->Load(defaults.wordNet) &&
		    lexicon->Load(defaults.commonWords, defaults.allWords, DataFolder() / "spoken-frequency.txt", *wordNet) &&
		    lexicon->AvoidListed(DataFolder() / "offensive-words.txt");
	}

	static void TearDownTestSuite() {
		delete wordNet;
		delete lexicon;
	}

	void SetUp() override { ASSERT_TRUE(loaded) << "the word packages or the committed lists are missing"; }

	static inline WordNet* wordNet = nullptr;
	static inline Lexicon* lexicon = nullptr;
	static inline bool loaded = false;
};

TEST_F(FamilyContentTest, QuotationsOfCriminalsOrAboutKillingAndOffensiveWordsAreBanned) {
	struct Case {
		const char* text;
		const char* source;
		bool banned;
	};
	const std::vector<Case> cases = {
	    {"Never interrupt your enemy when he is making a mistake.", "Napoleon Bonaparte", false},
	    {"I never killed a man that didn't deserve it.", "Mickey Cohen", true}, // a gangster, and killing
	    {"Kindness is a language the deaf can hear.", "Charles Manson", true},  // a cult murderer
	    {"Time is a great teacher, but it kills all its pupils.", "Hector Berlioz", true},
	    {"Bondage maybe, discipline never!", "T.K.", true},
	    {"You can hide the fire, but what will you do with the smoke?", "Joel Chandler Harris",
	     true},                                                 // mocking dialect
	    {"That song was sexy and loud.", "Someone Else", true}, // on the offensive list
	};
	for (const auto& c : cases) {
		EXPECT_EQ(IsBannedQuote(c.text, c.source, *lexicon), c.banned) << c.text << " / " << c.source;
	}
}

TEST(QuoteTextTest, SourcesAreTidiedAndEveryQuotationEndsWithItsStop) {
	const std::vector<std::pair<const char*, const char*>> sources = {{"Dorthy Parker", "Dorothy Parker"},
	                                                                  {"Edwim Schrodinger", "Erwin Schrodinger"},
	                                                                  {"Wittgenstein.", "Wittgenstein"},
	                                                                  {"A. Einstein.", "Albert Einstein"},
	                                                                  {"Edward A. Murphy Jr.", "Edward A. Murphy Jr."},
	                                                                  {"Wm. Shakespeare", "William Shakespeare"},
	                                                                  {"Mark Twain", "Mark Twain"},
	                                                                  {"C. S. Lewis", "C. S. Lewis"}};
	for (const auto& [given, shown] : sources) {
		EXPECT_EQ(TidySource(given), shown);
	}
	const std::vector<std::pair<const char*, const char*>> texts = {
	    {"A city is where people are lonesome together", "A city is where people are lonesome together."},
	    {"Why not?", "Why not?"},
	    {"Stop!", "Stop!"},
	    {"It ends (as it began.)", "It ends (as it began.)"},
	    {"Done.", "Done."}};
	for (const auto& [given, stopped] : texts) {
		EXPECT_EQ(WithStop(given), stopped);
	}
}

TEST_F(FamilyContentTest, TheFamilyFiguresCountWhatAPlayerWouldStumbleOver) {
	std::vector<Theme> themes = FindThemes(*wordNet, *lexicon);
	auto level = [](int m, std::vector<std::string> words) { return LevelRecord{m, "", std::move(words)}; };
	std::vector<LevelFile> chapters = {{
	    {"Fruits", {level(1, {"APPLE", "BANANA", "PEAR"}), level(2, {"LEMON", "GRAPE", "MELON"})}},
	    {"Birds", {level(3, {"ROBIN", "EAGLE", "SEXY"})}},
	    // Back within a hundred levels of its last one.
	    {"Fruits", {level(90, {"APPLE", "PEAR", "LEMON"})}},
	    // Fine again after more than a hundred.
	    {"Birds", {level(400, {"ROBIN", "OWL", "SWAN"})}},
	    {"Skilled Trades", {level(401, {"ENVOY", "JUDGE", "SAILOR"})}},
	}};
	std::vector<LevelFile> none;
	std::vector<QuoteRecord> quotes = {{"A ## is where people are lonesome", "city", "Herbert Prochnow"},
	                                   {"I never ## a man.", "killed", "Mickey Cohen"},
	                                   {"Well ## is half ##.", "begun,done", "Aristotle"}};
	FamilyFigures figures =
	    MeasureFamily({{&chapters, false, 3200}, {&none, true, 3200}}, quotes, themes, *wordNet, *lexicon);
	EXPECT_EQ(figures.offensiveWords, 1u);
	EXPECT_EQ(figures.bannedQuotes, 1u);
	EXPECT_EQ(figures.quotesWithoutStop, 1u);
	EXPECT_EQ(figures.nameRepeats, 1u);
	EXPECT_EQ(figures.unknownNames, 1u);
	EXPECT_EQ(figures.topWord, "APPLE");
	EXPECT_EQ(figures.topWordLevels, 2);
	// Levels 1-3 and 90 lie in chapters 1-10; "SEXY" is no bird; 400 and 401 lie in chapters 11-50, and
	// the names no theme has count as missing their hint.
	EXPECT_DOUBLE_EQ(figures.offSense[0], 25.0);
	EXPECT_DOUBLE_EQ(figures.offSense[1], 50.0);
	EXPECT_DOUBLE_EQ(figures.offSense[2], 0.0);
}

TEST_F(FamilyContentTest, AWordCountsOnlyInTheMeaningItIsMostlyUsedIn) {
	struct Case {
		const char* word;
		int sense; // 1-based, in the database's order
		bool everyday;
	};
	const std::vector<Case> cases = {
	    {"apple", 1, true},    {"cherry", 3, true}, // the fruit, listed after two cherry trees
	    {"bumper", 2, false},  // the brimming glass, listed after the car's bumper with neither seen in use
	    {"hammock", 1, false}, // listed first as a knoll, with no use seen, and a bed too: no landform
	    {"hanger", 1, false},  // listed first as one who hangs things, no use seen
	    {"heart", 2, false},   // the organ: the feelings are the meaning most often seen
	};
	for (const auto& c : cases) {
		EXPECT_EQ(IsEverydaySense(*wordNet, 'n', c.word, c.sense - 1), c.everyday) << c.word << " sense " << c.sense;
	}
}

} // namespace

} // namespace Gridwell::Content::Testing
