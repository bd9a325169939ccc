/*
 * Checks the levels against the content generator's own rules and word data: senses, word ranks,
 * repetition, category names and outlines of pictures. ThemedContentTest loads levels and spoken
 * ranks once into static data, and Products() hands the three level lists to tests that apply one
 * rule to each list. Tests about meaning load the lexical database themselves and stop if it is
 * missing. The limits come from constants of the generator, so a change there moves these tests
 * along. The icon test is separate and compares decoded PNG masks.
 */
#include "Figures.h"
#include "Generator.h"
#include "Levels.h"
#include "Lexicon.h"
#include "ShippedContent.h"
#include "Themes.h"
#include "WordNet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <zlib.h>

// The shipped levels read as themes a player knows: each word in one of its first senses under its
// category, common words first, little repetition, and pictures of different things that look different.

namespace Gridwell::Content::Testing {

namespace {

// Levels are written in upper case, while the ranks and the lexical database are looked up in
// lower case. Taking unsigned char keeps a negative char away from std::tolower, where it would be
// undefined.
std::string Lower(std::string text) {
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
	return text;
}

// Takes the parent of the resources folder, which therefore has to lie directly in the repository.
// The path is made absolute first, because the parent of a bare "resources" would be empty.
std::filesystem::path RepositoryFolder() {
	return std::filesystem::absolute(ResourcesFolder()).parent_path();
}

class ThemedContentTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		std::vector<std::string> problems;
		auto root = ResourcesFolder() / "LevelFiles";
		normal = new std::vector<ShippedLevel>();
		for (int chapter = 1; chapter <= 100; ++chapter) {
			std::string name = "Word_" + std::to_string(chapter);
			auto levels = ParseLevelFile(ReadFile(root / (name + ".json")), name, problems);
			normal->insert(normal->end(), levels.begin(), levels.end());
		}
		backup = new std::vector<ShippedLevel>(ReadLevelFolder(root / "Backup", problems));
		daily = new std::vector<ShippedLevel>(ReadLevelFolder(root / "DailyChallenge", problems));
		// The folder is read in name order, where Daily_10 comes before Daily_2. Sorting by level
		// number restores the play order that the neighbour test needs.
		std::sort(daily->begin(), daily->end(), [](const auto& a, const auto& b) { return a.m < b.m; });
		ranks = new std::unordered_map<std::string, int>();
		ReadSpokenRanks(RepositoryFolder() / "tools" / "content" / "data" / "spoken-frequency.txt", *ranks);
	}

	static void TearDownTestSuite() {
		delete normal;
		delete backup;
		delete daily;
		delete ranks;
	}

	// Pairs each list with a label for failure messages. The lists are passed as pointers, so a
	// test can also tell which one it has by comparing the pointer with daily.
	static std::vector<std::pair<std::string, const std::vector<ShippedLevel>*>> Products() {
		return {{"chapters", normal}, {"backup", backup}, {"daily", daily}};
	}

	static inline std::vector<ShippedLevel>* normal = nullptr;
	static inline std::vector<ShippedLevel>* backup = nullptr;
	static inline std::vector<ShippedLevel>* daily = nullptr;
	static inline std::unordered_map<std::string, int>* ranks = nullptr;
};

TEST_F(ThemedContentTest, EveryLevelWordMeansItsCategoryInOneOfItsFirstSenses) {
	Options defaults;
	WordNet wordNet;
	ASSERT_TRUE(wordNet.Load(defaults.wordNet)) << "the lexical database is not installed";
	Lexicon lexicon;
	ASSERT_TRUE(lexicon.Load(defaults.commonWords, defaults.allWords,
	                         RepositoryFolder() / "tools" / "content" / "data" / "spoken-frequency.txt", wordNet));
	std::map<std::string, Theme> byName;
	for (auto& theme : FindThemes(wordNet, lexicon)) {
		// The key is copied before the theme is moved, as a pair builds its first member before
		// its second. If two themes have the same name, the first one stays.
		byName.emplace(theme.name, std::move(theme));
	}
	for (const auto& [product, levels] : Products()) {
		for (const auto& level : *levels) {
			// The first daily level is built around its tutorial's guide word.
			if (levels == daily && level.m == 1) {
				continue;
			}
			auto theme = byName.find(level.category);
			// ASSERT is needed here, because the iterator is dereferenced for each word below.
			ASSERT_NE(theme, byName.end()) << product << " level " << level.m << ": no theme " << level.category;
			for (const auto& word : level.words) {
				std::string lower = Lower(word);
				// Looks for the word below the theme's own place in the database. The rank counts
				// from 0 and is negative when no sense fits, so it is tested before IsFirstSense
				// may use it; the message adds 1 to match the database's numbering.
				int rank = SenseRankUnder(wordNet, theme->second.pos, lower, theme->second.offset, theme->second.depth);
				EXPECT_TRUE(rank >= 0 && IsFirstSense(wordNet, theme->second.pos, lower, rank))
				    << product << " level " << level.m << ": " << word << " under " << level.category << " (sense "
				    << rank + 1 << ")";
				EXPECT_TRUE(IsMainlyPos(wordNet, theme->second.pos, lower, theme->second.takesAdjectives)) << word;
			}
		}
	}
}

TEST_F(ThemedContentTest, TheGeneratorsFamilyFiguresHoldForEveryShippedLevelAndQuote) {
	Options defaults;
	WordNet wordNet;
	ASSERT_TRUE(wordNet.Load(defaults.wordNet)) << "the lexical database is not installed";
	Lexicon lexicon;
	auto data = RepositoryFolder() / "tools" / "content" / "data";
	ASSERT_TRUE(lexicon.Load(defaults.commonWords, defaults.allWords, data / "spoken-frequency.txt", wordNet));
	// Loaded into the lexicon before MeasureFamily receives it, so that the listed words are known
	// when the figures are taken.
	ASSERT_TRUE(lexicon.AvoidListed(data / "offensive-words.txt"));
	auto root = ResourcesFolder() / "LevelFiles";
	std::vector<LevelFile> chapters = ReadLevelFiles(root, "Word_");
	std::vector<LevelFile> dailyFiles = ReadLevelFiles(root / "DailyChallenge", "Daily_");
	std::vector<LevelFile> backupFiles = ReadLevelFiles(root / "Backup", "Backup_");
	std::vector<QuoteRecord> quotes = ReadQuotes(root / "Quotes");
	// The counts are checked before measuring, because figures over missing files could meet the
	// limits below without having looked at any content.
	ASSERT_EQ(chapters.size(), 100u);
	ASSERT_FALSE(dailyFiles.empty());
	ASSERT_FALSE(backupFiles.empty());
	ASSERT_EQ(quotes.size(), 1540u);
	int total = static_cast<int>(normal->size());
	FamilyFigures figures =
	    MeasureFamily({{&chapters, false, total}, {&backupFiles, false, total}, {&dailyFiles, true, total}}, quotes,
	                  FindThemes(wordNet, lexicon), wordNet, lexicon);
	EXPECT_EQ(figures.offensiveWords, 0u);
	EXPECT_EQ(figures.bannedQuotes, 0u);
	EXPECT_EQ(figures.quotesWithoutStop, 0u);
	for (double share : figures.offSense) {
		EXPECT_LT(share, 10.0);
	}
	EXPECT_LT(figures.offSenseDaily, 10.0);
	EXPECT_EQ(figures.nameRepeats, 0u);
	EXPECT_LE(figures.topWordLevels, MAX_WORD_USES) << figures.topWord;
}

TEST_F(ThemedContentTest, WordsGetRarerOnlyChapterBandByChapterBand) {
	// Without this check a missing rank file would show up as one failure per word instead of one
	// clear message.
	ASSERT_FALSE(ranks->empty()) << "the spoken-frequency list is missing";
	struct Band {
		int firstChapter;
		int lastChapter;
		int rarestRank;
	};
	// The bands join without gap or overlap and cover chapters 1 to 100. A lower rank means a more
	// common word, so each constant is the highest rank its band allows.
	const std::vector<Band> bands = {{1, 10, FIRST_BAND_RANK}, {11, 50, MIDDLE_BAND_RANK}, {51, 100, LAST_BAND_RANK}};
	for (const auto& band : bands) {
		size_t checked = 0;
		for (const auto& level : *normal) {
			// Takes the chapter from the file name: "Word_12" gives "12" and then 12.
			int chapter = std::stoi(level.file.substr(level.file.find('_') + 1));
			if (chapter < band.firstChapter || chapter > band.lastChapter) {
				continue;
			}
			for (const auto& word : level.words) {
				auto it = ranks->find(Lower(word));
				// A word missing from the list fails just like one that is too rare; the message
				// then shows -1 as its rank.
				EXPECT_TRUE(it != ranks->end() && it->second <= band.rarestRank)
				    << "chapter " << chapter << " level " << level.m << ": " << word << " ranks "
				    << (it == ranks->end() ? -1 : it->second);
				++checked;
			}
		}
		// Guards against a band that matches no chapter, whose loop would pass without testing a
		// word.
		EXPECT_GT(checked, 0u) << "chapters " << band.firstChapter << "-" << band.lastChapter;
	}
}

TEST_F(ThemedContentTest, NeighboursShareAtMostOneWordAndNoWordComesBackOften) {
	for (const auto& [product, levels] : Products()) {
		std::map<std::string, int> uses;
		for (size_t i = 0; i < levels->size(); ++i) {
			const auto& words = (*levels)[i].words;
			for (const auto& word : words) {
				++uses[word];
			}
			if (i == 0) {
				continue;
			}
			// The level before may belong to another file, so the last level of one chapter is
			// also compared with the first of the next. Uses are counted per list: a word may
			// reach the limit in the chapters and again in the daily levels.
			const auto& before = (*levels)[i - 1].words;
			auto shared = std::count_if(words.begin(), words.end(), [&](const std::string& word) {
				return std::find(before.begin(), before.end(), word) != before.end();
			});
			EXPECT_LE(shared, MAX_SHARED_WITH_PREVIOUS) << product << " level " << (*levels)[i].m;
		}
		for (const auto& [word, count] : uses) {
			EXPECT_LE(count, MAX_WORD_USES + MAX_CAP_SLACK) << product << ": " << word;
		}
	}
}

TEST_F(ThemedContentTest, NoCategoryNameStandsForMoreThanAFewCategories) {
	for (const auto& [product, levels] : Products()) {
		std::map<std::string, int> categories;
		for (size_t i = 0; i < levels->size(); ++i) {
			const auto& level = (*levels)[i];
			// A category is a run of levels under one name within one file.
			bool starts = i == 0 || (*levels)[i - 1].file != level.file || (*levels)[i - 1].category != level.category;
			// Counts runs and not levels: in one file, BIRDS, BIRDS, FISH, BIRDS gives 2 for BIRDS
			// and 1 for FISH. The same name going on in the next file starts a new run.
			categories[level.category] += starts ? 1 : 0;
		}
		// If a single name covered the whole list, it would form few runs and could pass the limit
		// below, so at least two names are required.
		EXPECT_GT(categories.size(), 1u) << product;
		for (const auto& [name, count] : categories) {
			EXPECT_LE(count, MAX_NAME_USES) << product << ": " << name;
		}
	}
}

TEST_F(ThemedContentTest, TheFirstSessionComesFromTheMostFamiliarThemesNeverTwiceInARow) {
	std::set<std::string> familiar;
	for (const auto& root : PreferredRoots()) {
		// Only roots with a familiarity of 3 or more qualify. Their names are compared with the
		// level categories as they stand, so both must be spelled the same.
		if (root.familiarity >= 3) {
			familiar.insert(root.name);
		}
	}
	ASSERT_GE(normal->size(), static_cast<size_t>(FIRST_SESSION_LEVELS));
	std::vector<std::string> categories;
	for (int i = 0; i < FIRST_SESSION_LEVELS; ++i) {
		const auto& level = (*normal)[static_cast<size_t>(i)];
		EXPECT_TRUE(familiar.contains(level.category)) << "level " << level.m << ": " << level.category;
		// Hints are the category's own name, no "TYPES OF".
		EXPECT_EQ(level.q.find(" OF "), std::string::npos) << level.q;
		// Adds a name when it differs from that of the level before, so the list has one entry per
		// run of levels. The minimum of 5 below counts these runs, and a name may come back later.
		if (i == 0 || (*normal)[static_cast<size_t>(i - 1)].category != level.category) {
			categories.push_back(level.category);
		}
	}
	EXPECT_TRUE(std::adjacent_find(categories.begin(), categories.end()) == categories.end());
	EXPECT_GE(categories.size(), 5u);
}

TEST(SenseRuleTest, WordsCountInTheMeaningAPlayerThinksOfFirst) {
	Options defaults;
	WordNet wordNet;
	ASSERT_TRUE(wordNet.Load(defaults.wordNet)) << "the lexical database is not installed";
	struct Case {
		const char* word;
		int sense; // 1-based, in the database's order
		bool first;
	};
	const std::vector<Case> cases = {
	    {"cherry", 3, true},   // the fruit, listed after two cherry trees
	    {"banana", 2, true},   // the fruit, listed after the plant
	    {"peach", 3, false},   // after the tree comes "a peach" of a person, a meaning of its own
	    {"coffee", 2, false},  // the drink first; the tree is no first sense
	    {"peacock", 1, false}, // listed first, yet a butterfly to nobody
	    {"peacock", 2, true},  // the bird
	    {"apple", 1, true},
	};
	for (const auto& c : cases) {
		// The table counts senses from 1 like the database listing, IsFirstSense from 0, hence the
		// subtraction.
		EXPECT_EQ(IsFirstSense(wordNet, 'n', c.word, c.sense - 1), c.first) << c.word << " sense " << c.sense;
	}
	// A colour is the same meaning as a noun and as an adjective; a box for odds and ends reads as "neat".
	EXPECT_TRUE(IsMainlyPos(wordNet, 'n', "red", true));
	// The same word gives another result when adjectives are not accepted, which shows that the
	// last argument decides the case and not the word alone.
	EXPECT_FALSE(IsMainlyPos(wordNet, 'n', "red", false));
	EXPECT_FALSE(IsMainlyPos(wordNet, 'n', "tidy", false));
}

TEST_F(ThemedContentTest, NoLevelHoldsTwoSpellingsOfOneMeaningOrItsCategorysName) {
	Options defaults;
	WordNet wordNet;
	ASSERT_TRUE(wordNet.Load(defaults.wordNet)) << "the lexical database is not installed";
	// Two words count as spellings of one meaning when they begin with the same 4 letters and
	// share a noun or verb sense. "colour" and "color" have "colo" in common and go on to the
	// sense check; "car" and "automobile" differ at once and may stand together.
	auto spellings = [&](const std::string& a, const std::string& b) {
		size_t common = 0;
		while (common < a.size() && common < b.size() && a[common] == b[common]) {
			++common;
		}
		if (common < 4) {
			return false;
		}
		for (char pos : {'n', 'v'}) {
			const auto& senses = wordNet.Senses(pos, b);
			for (uint32_t sense : wordNet.Senses(pos, a)) {
				if (std::find(senses.begin(), senses.end(), sense) != senses.end()) {
					return true;
				}
			}
		}
		return false;
	};
	for (const auto& [product, levels] : Products()) {
		for (const auto& level : *levels) {
			std::string name = Lower(level.category);
			for (size_t i = 0; i < level.words.size(); ++i) {
				std::string word = Lower(level.words[i]);
				// Bars the category's name and its singular formed by a plain s: under BIRDS
				// neither "birds" nor "bird" may be a word.
				EXPECT_TRUE(word != name && word + "s" != name) << product << " level " << level.m << ": " << word;
				for (size_t j = i + 1; j < level.words.size(); ++j) {
					EXPECT_FALSE(spellings(word, Lower(level.words[j])))
					    << product << " level " << level.m << ": " << level.words[i] << " and " << level.words[j];
				}
			}
		}
	}
}

// The opaque cells of a picture as written by the content tool (8-bit RGBA, unfiltered rows).
std::vector<bool> Silhouette(const std::string& png, int& width, int& height) {
	// PNG stores its numbers with the highest byte first: the bytes 0, 0, 1, 0 give 256. The cast
	// to unsigned char stops bytes above 127 from being sign-extended.
	auto number = [&](size_t at) {
		return static_cast<uint32_t>(
		    static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
		    static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
	};
	std::string packed;
	// Starts behind the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, the data
	// and a 4-byte checksum, so data begins at at + 8 and the next chunk at at + 12 + length.
	for (size_t at = 8; at + 8 <= png.size();) {
		uint32_t length = number(at);
		std::string type = png.substr(at + 4, 4);
		if (type == "IHDR") {
			width = static_cast<int>(number(at + 8));
			height = static_cast<int>(number(at + 12));
		} else if (type == "IDAT") {
			// The image data may be split over several IDAT chunks that form one zlib stream, so
			// they are joined before unpacking.
			packed += png.substr(at + 8, length);
		}
		at += 12 + length;
	}
	// Each row is one filter byte followed by 4 bytes per pixel. A picture of 2 by 2 takes 2 * (2
	// * 4 + 1) = 18 bytes.
	std::string raw(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1), '\0');
	uLongf size = raw.size();
	if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
	               packed.size()) != Z_OK) {
		return {};
	}
	std::vector<bool> mask;
	for (int y = 0; y < height; ++y) {
		size_t row = static_cast<size_t>(y) * (static_cast<size_t>(width) * 4 + 1);
		// A filter other than 0 stores differences instead of pixel values, so the alpha bytes
		// could not be read directly. The empty result makes the caller fail.
		if (raw[row] != 0) {
			return {};
		}
		for (int x = 0; x < width; ++x) {
			// Skips the filter byte and the colours: for x = 1 the alpha value is at row + 1 + 4 +
			// 3. Values from 129 up count as opaque.
			mask.push_back(static_cast<unsigned char>(raw[row + 1 + static_cast<size_t>(x) * 4 + 3]) > 128);
		}
	}
	return mask;
}

TEST(IconPictureTest, PicturesOfDifferentThingsHaveDifferentShapes) {
	std::filesystem::path sheets = ResourcesFolder() / "Images" / "SpriteSheets";
	nlohmann::json root = nlohmann::json::parse(ReadFile(sheets / "Icons.json"), nullptr, false);
	ASSERT_TRUE(root.is_object() && root.contains("sprites"));
	std::map<std::string, std::vector<bool>> shapes;
	for (const auto& sprite : root["sprites"]) {
		if (sprite.contains("image")) {
			int width = 0;
			int height = 0;
			auto mask = Silhouette(ReadFile(sheets / sprite["image"].get<std::string>()), width, height);
			ASSERT_FALSE(mask.empty()) << sprite.dump();
			shapes[sprite["name"].get<std::string>()] = mask;
		}
	}
	ASSERT_GE(shapes.size(), 2u);
	for (const auto& [first, a] : shapes) {
		for (const auto& [second, b] : shapes) {
			// A name that starts with another is the same thing in another colour ("Gift", "GiftGreen").
			if (first >= second || second.starts_with(first) || first.starts_with(second) || a.size() != b.size()) {
				continue;
			}
			size_t differ = 0;
			for (size_t i = 0; i < a.size(); ++i) {
				differ += a[i] != b[i] ? 1 : 0;
			}
			// More than 5 percent of the cells must differ. For 64 by 64 pixels, which is 4096
			// cells, 204 differences give 4080 and fail, 205 give 4100 and pass. The ordering test
			// above leaves each pair to be compared once.
			EXPECT_GT(differ * 20, a.size()) << first << " and " << second << " have nearly the same outline";
		}
	}
}

} // namespace

} // namespace Gridwell::Content::Testing
