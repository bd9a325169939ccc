/*
 * Checks the files of the resources folder: levels, word lists, definitions, quotes, sound clips
 * and sprite sheets. ShippedContentTest loads the levels, word lists and dictionary once into
 * static data that its tests then read, while the daily and quotes tests also walk their own
 * folders. Defects met while loading are collected and reported by a test of their own, so the
 * other tests can work on the parsed levels. SoundClipTest runs once per clip id and decodes the
 * clip to its end, and SpriteSheetTest reads the sheets by itself.
 */
#include "ShippedContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vorbis/vorbisfile.h>

namespace Gridwell::Content::Testing {

namespace {

// Accepts A to Z and nothing else, so digits, spaces and hyphens fail too. The check for an empty
// word is needed because all_of is true for an empty range.
bool IsUpperWord(const std::string& word) {
	return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Gives the number behind a single underscore, or -1 when the name has no underscore or more than
// one: "Daily_12" gives 12, "Daily" and "A_1_2" give -1. The text behind the underscore has to
// start with a number, since std::stoi throws otherwise.
int IndexAfterUnderscore(const std::string& name) {
	auto at = name.find('_');
	return at == std::string::npos || name.find('_', at + 1) != std::string::npos ? -1 : std::stoi(name.substr(at + 1));
}

class ShippedContentTest : public ::testing::Test {
protected:
	// GoogleTest calls this once before the first test of the suite, so the files are parsed a
	// single time instead of once per test.
	static void SetUpTestSuite() {
		root = new std::filesystem::path(ResourcesFolder());
		std::vector<std::string> problems;
		normal = new std::vector<ShippedLevel>();
		// Chapters are loaded by number and not by a folder listing, which keeps the levels in
		// play order: sorted by name, Word_10 would come before Word_2. The numbering test and the
		// difficulty test rely on this order.
		for (int chapter = 1; chapter <= 100; ++chapter) {
			std::string name = "Word_" + std::to_string(chapter);
			auto levels = ParseLevelFile(ReadFile(*root / "LevelFiles" / (name + ".json")), name, problems);
			normal->insert(normal->end(), levels.begin(), levels.end());
		}
		backup = new std::vector<ShippedLevel>(ReadLevelFolder(*root / "LevelFiles" / "Backup", problems));
		daily = new std::vector<ShippedLevel>(ReadLevelFolder(*root / "LevelFiles" / "DailyChallenge", problems));
		library = new std::set<std::string>(ReadWordFile(*root / "WordLibrary.txt"));
		extra = new std::set<std::string>(ReadWordFile(*root / "ExtraWords.txt"));
		dictionary = new std::map<std::string, std::vector<std::string>>(
		    ReadDictionary(*root / "cloud" / "WordDictionary" / "Dictionary.json", problems));
		// Copied after the last read, so that it holds the defects of the chapters, both level
		// folders and the dictionary.
		parseProblems = new std::vector<std::string>(problems);
	}

	static void TearDownTestSuite() {
		delete root;
		delete normal;
		delete backup;
		delete daily;
		delete library;
		delete extra;
		delete dictionary;
		delete parseProblems;
	}

	// Collects pointers into the three static vectors instead of copies. They stay valid until a
	// vector is changed or TearDownTestSuite deletes it.
	static std::vector<const ShippedLevel*> AllLevels() {
		std::vector<const ShippedLevel*> all;
		for (const auto* list : {normal, backup, daily}) {
			for (const auto& level : *list) {
				all.push_back(&level);
			}
		}
		return all;
	}

	// The shared data is static because GoogleTest makes a new fixture object for each test. Tests
	// must leave it unchanged, as the next one reads the same objects.
	static inline std::filesystem::path* root = nullptr;
	static inline std::vector<ShippedLevel>* normal = nullptr;
	static inline std::vector<ShippedLevel>* backup = nullptr;
	static inline std::vector<ShippedLevel>* daily = nullptr;
	static inline std::set<std::string>* library = nullptr;
	static inline std::set<std::string>* extra = nullptr;
	static inline std::map<std::string, std::vector<std::string>>* dictionary = nullptr;
	static inline std::vector<std::string>* parseProblems = nullptr;
};

TEST_F(ShippedContentTest, EveryLevelFileAndTheDictionaryParse) {
	// The message is evaluated when the expectation fails, so front() is not called on an empty
	// list. It shows the first defect, not the whole list.
	EXPECT_TRUE(parseProblems->empty()) << parseProblems->front();
	EXPECT_FALSE(dictionary->empty());
}

TEST_F(ShippedContentTest, TheChaptersHoldAtLeastThreeThousandLevelsNumberedInPlayOrder) {
	EXPECT_GE(normal->size(), 3000u);
	for (size_t i = 0; i < normal->size(); ++i) {
		// Level numbers run on across chapter files without a gap: index 0 holds level 1, index
		// 2999 level 3000. ASSERT stops at the first mismatch, because one missing level would
		// shift the numbers after it and report them all.
		ASSERT_EQ((*normal)[i].m, static_cast<int>(i + 1)) << (*normal)[i].file;
	}
}

TEST_F(ShippedContentTest, DifficultyRisesFromThreeShortWordsToTwelveLongOnes) {
	// This has to be an ASSERT: front() needs a level to exist, and the subtraction of 100 below
	// is unsigned and would wrap around for a shorter list.
	ASSERT_GE(normal->size(), 3000u);
	const auto& first = normal->front();
	EXPECT_EQ(first.words.size(), 3u);
	for (const auto& word : first.words) {
		EXPECT_LE(word.size(), 4u) << word;
	}
	size_t most = 0;
	size_t longest = 0;
	// The maxima are taken over the last 100 levels together. One level with 12 words and one word
	// of 8 letters among them are enough; they need not be in the same level.
	for (size_t i = normal->size() - 100; i < normal->size(); ++i) {
		most = std::max(most, (*normal)[i].words.size());
		for (const auto& word : (*normal)[i].words) {
			longest = std::max(longest, word.size());
		}
	}
	EXPECT_GE(most, 12u);
	EXPECT_GE(longest, 8u);
}

TEST_F(ShippedContentTest, EveryLevelWordIsAnUpperCaseLibraryWordWithADefinition) {
	for (const auto* level : AllLevels()) {
		for (const auto& word : level->words) {
			ASSERT_TRUE(IsUpperWord(word)) << level->file << " level " << level->m << ": " << word;
			ASSERT_TRUE(library->contains(word)) << level->file << " level " << level->m << ": " << word;
			// The lookup uses the word as it stands, so dictionary keys have to be upper case as
			// well. An entry with an empty list of definitions counts as missing.
			auto entry = dictionary->find(word);
			ASSERT_TRUE(entry != dictionary->end() && !entry->second.empty()) << word << " has no definition";
		}
	}
}

TEST_F(ShippedContentTest, NoTwoLevelsShareAWordSetAndNoLevelRepeatsAWord) {
	std::map<std::string, std::string> seen;
	for (const auto* level : AllLevels()) {
		std::vector<std::string> words = level->words;
		// Sorting serves both checks: equal words become neighbours for adjacent_find, and the key
		// no longer depends on the order in the file. TEA, CAT and CAT, TEA both give "CAT,TEA,".
		std::sort(words.begin(), words.end());
		ASSERT_TRUE(std::adjacent_find(words.begin(), words.end()) == words.end())
		    << level->file << " level " << level->m << " repeats a word";
		std::string key;
		for (const auto& word : words) {
			// The comma keeps different sets apart: without it AB, C and A, BC would both become
			// "ABC".
			key += word + ",";
		}
		std::string where = level->file + " level " + std::to_string(level->m);
		// emplace leaves an existing entry alone, so on a clash it->second still names the level
		// that used the words first. The map spans chapters, backup and daily levels together.
		auto [it, fresh] = seen.emplace(key, where);
		ASSERT_TRUE(fresh) << where << " repeats the words of " << it->second;
	}
}

TEST_F(ShippedContentTest, HintsAreShortUpperCaseTexts) {
	for (const auto* level : AllLevels()) {
		ASSERT_FALSE(level->q.empty());
		// Longer hints are cut on screen.
		ASSERT_LE(level->q.size(), 27u) << level->q;
		// Refuses lower-case letters and nothing more, so spaces, digits and punctuation may
		// appear in a hint.
		ASSERT_TRUE(std::none_of(level->q.begin(), level->q.end(), [](char c) { return std::islower(c); })) << level->q;
	}
}

TEST_F(ShippedContentTest, DailyLevelsAreOneToSixHundredInFilesSortedByTheirIndex) {
	// Needed for the call to ParseLevelFile but not checked here, since the parse test already
	// covers the defects of this folder.
	std::vector<std::string> problems;
	std::vector<std::pair<int, std::string>> files;
	for (const auto& entry : std::filesystem::directory_iterator(*root / "LevelFiles" / "DailyChallenge")) {
		std::string name = entry.path().stem().string();
		ASSERT_GE(IndexAfterUnderscore(name), 0) << name;
		files.emplace_back(IndexAfterUnderscore(name), name);
	}
	// The order of directory_iterator is unspecified, and by name Daily_10 would come before
	// Daily_2. Sorting the pairs puts the numeric index first and uses the name for equal indexes.
	std::sort(files.begin(), files.end());
	std::vector<int> numbers;
	for (const auto& [index, name] : files) {
		for (const auto& level :
		     ParseLevelFile(ReadFile(*root / "LevelFiles" / "DailyChallenge" / (name + ".json")), name, problems)) {
			numbers.push_back(level.m);
		}
	}
	ASSERT_EQ(numbers.size(), 600u);
	for (size_t i = 0; i < numbers.size(); ++i) {
		EXPECT_EQ(numbers[i], static_cast<int>(i + 1));
	}
}

TEST_F(ShippedContentTest, TheFirstDailyLevelFitsTheBonusWordTutorial) {
	auto first = std::find_if(daily->begin(), daily->end(), [](const auto& level) { return level.m == 1; });
	ASSERT_NE(first, daily->end());
	const auto& words = first->words;
	// QUIP is the puzzle word to find; USE is the bonus word, so it must count as a word but not be one of
	// the level's, and the board needs its letters and at least six columns.
	EXPECT_NE(std::find(words.begin(), words.end(), "QUIP"), words.end());
	EXPECT_EQ(std::find(words.begin(), words.end(), "USE"), words.end());
	EXPECT_TRUE(library->contains("USE") || extra->contains("USE"));
	std::string letters;
	// The words are joined to one string so that a letter may come from any of them: QUIP already
	// brings the U, while S and E have to come from other words.
	for (const auto& word : words) {
		letters += word;
	}
	for (char c : std::string("USE")) {
		EXPECT_NE(letters.find(c), std::string::npos) << c;
	}
	EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const auto& w) { return w.size() >= 6; }));
}

TEST_F(ShippedContentTest, BackupLevelsReplaceExistingLevelNumbersOutsideTheChapterNames) {
	ASSERT_FALSE(backup->empty());
	for (const auto& level : *backup) {
		EXPECT_GE(level.m, 1);
		EXPECT_LE(level.m, static_cast<int>(normal->size()));
		// rfind with position 0 tests for a prefix: it gives 0 when the name starts with "Word_"
		// and npos otherwise, even if "Word_" appears later in the name.
		EXPECT_EQ(level.file.rfind("Word_", 0), std::string::npos) << level.file;
	}
}

TEST_F(ShippedContentTest, QuotesFilesAreIntegerNamedRecordsWhoseSlotsMatchTheirWords) {
	size_t records = 0;
	for (const auto& entry : std::filesystem::directory_iterator(*root / "LevelFiles" / "Quotes")) {
		std::string name = entry.path().stem().string();
		ASSERT_TRUE(!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) << name;
		// With exceptions switched off, parse returns a discarded value for broken JSON. That
		// value is no array, so the next line fails the test with the file's name instead of
		// throwing.
		nlohmann::json file = nlohmann::json::parse(ReadFile(entry.path()), nullptr, false);
		ASSERT_TRUE(file.is_array() && !file.empty()) << name;
		for (const auto& record : file) {
			ASSERT_TRUE(record.contains("a") && record["a"].is_string() && record.contains("b") &&
			            record["b"].is_string() && record.contains("c") && record["c"].is_string());
			std::string sentence = record["a"];
			ASSERT_EQ(sentence.find("  "), std::string::npos) << sentence;
			size_t slots = 0;
			// Each "##" is one slot. The search goes on two characters later, so "####" counts as
			// two slots and not three.
			for (size_t at = sentence.find("##"); at != std::string::npos; at = sentence.find("##", at + 2)) {
				++slots;
			}
			size_t words = 0;
			std::string answers = record["b"];
			std::string piece;
			// The loop runs one step past the last character, which closes the final piece without
			// a comma behind it. Empty pieces do not count: "ONE,,TWO" gives 2 words and needs 2
			// slots.
			for (size_t i = 0; i <= answers.size(); ++i) {
				if (i == answers.size() || answers[i] == ',') {
					words += piece.empty() ? 0 : 1;
					piece.clear();
				} else {
					piece += answers[i];
				}
			}
			ASSERT_EQ(slots, words) << sentence << " / " << answers;
			// The equality above also holds for 0 and 0, so a sentence without slots has to be
			// refused separately.
			ASSERT_GT(words, 0u) << sentence;
			EXPECT_FALSE(record["c"].get<std::string>().empty()) << sentence;
			++records;
		}
	}
	EXPECT_GT(records, 0u);
}

TEST_F(ShippedContentTest, WordListsAreUpperCaseAndTheSecretWordsFitTheLevels) {
	EXPECT_GT(library->size(), 20000u);
	EXPECT_TRUE(library->contains("APPLE"));
	for (const auto& list : {*library, *extra}) {
		for (const auto& word : list) {
			ASSERT_TRUE(IsUpperWord(word)) << word;
		}
	}
	auto secret = ReadWordFile(*root / "SecretWords.txt");
	EXPECT_FALSE(secret.empty());
	for (const auto& word : secret) {
		EXPECT_TRUE(IsUpperWord(word) && library->contains(word)) << word;
	}
}

TEST_F(ShippedContentTest, MostLibraryWordsHaveADefinition) {
	size_t defined = 0;
	for (const auto& word : *library) {
		defined += dictionary->contains(word) ? 1 : 0;
	}
	// Means more than 70 percent, kept in whole numbers: with 20000 library words, 14000
	// definitions give 140000 on both sides and fail, 14001 pass.
	EXPECT_GT(defined * 10, library->size() * 7);
}

class SoundClipTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SoundClipTest, EverySoundIdHasAClipThatDecodes) {
	std::filesystem::path file = ResourcesFolder() / "Audio" / (GetParam() + ".ogg");
	ASSERT_TRUE(std::filesystem::exists(file)) << file;
	OggVorbis_File clip;
	ASSERT_EQ(ov_fopen(file.string().c_str(), &clip), 0) << file;
	// A link of -1 asks for the length of the whole file, in samples per channel.
	EXPECT_GT(ov_pcm_total(&clip, -1), 0);
	char buffer[4096];
	int section = 0;
	long read = 0;
	long total = 0;
	// Decodes to signed 16-bit little-endian samples. ov_read returns the number of bytes, 0 at
	// the end and a negative value on an error, so the loop ends in both cases and the check on
	// read below tells them apart.
	while ((read = ov_read(&clip, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
		total += read;
	}
	EXPECT_EQ(read, 0) << "the stream breaks off";
	// Two bytes per sample and channel: a mono clip of 4410 samples has to decode to 8820 bytes.
	EXPECT_EQ(total, ov_pcm_total(&clip, -1) * 2 * ov_info(&clip, -1)->channels);
	ov_clear(&clip);
}

// Holds the same ids as MusicIds and EffectIds of the content tool, written out a second time. A
// new sound has to be added here too, or its clip is not tested.
std::vector<std::string> SoundIds() {
	std::vector<std::string> ids = {"music_page_home",
	                                "music_gameplay_01",
	                                "music_gameplay_02",
	                                "music_gameplay_03",
	                                "music_gameplay_04",
	                                "music_page_complete",
	                                "btn-click",
	                                "word-invalid",
	                                "word-correct",
	                                "word-extra",
	                                "collect_coins",
	                                "ui_popup",
	                                "auto_shuffle",
	                                "hint_jiggle",
	                                "reward_coins",
	                                "reward_theme",
	                                "magic_hint_tap",
	                                "magic_hint",
	                                "magic_shuffle_letters",
	                                "ui_slide_in",
	                                "ui_slide_out",
	                                "ui_video_rewarded",
	                                "level_begin",
	                                "word-already-found",
	                                "game_win",
	                                "game_win_progress_bar",
	                                "game_win_reward",
	                                "game_win_next_level",
	                                "shop_purchase_complete",
	                                "group_transition",
	                                "score_count",
	                                "well_played",
	                                "daily_star_show",
	                                "daily_star_collect",
	                                "coin_word",
	                                "category_change",
	                                "quest_complete",
	                                "daily_reward_show",
	                                "bonus_progress",
	                                "bonus_full",
	                                "bonus_burst",
	                                "confetti",
	                                "spyglass_positive",
	                                "collect_tool",
	                                "leader_board_score",
	                                "attaboy_01",
	                                "attaboy_02",
	                                "attaboy_03",
	                                "attaboy_04",
	                                "tile_drop_01",
	                                "tile_drop_02",
	                                "tile_drop_03",
	                                "word_down"};
	for (int i = 1; i <= 10; ++i) {
		std::string n = (i < 10 ? "0" : "") + std::to_string(i);
		ids.push_back("letter_select_" + n);
		ids.push_back("letter_deselect_" + n);
	}
	return ids;
}

// GoogleTest allows letters, digits and underscores in parameter names, so "btn-click" becomes
// "btn_click". The results must stay unique: two ids that differ in '-' against '_' would clash.
INSTANTIATE_TEST_SUITE_P(SoundList, SoundClipTest, ::testing::ValuesIn(SoundIds()), [](const auto& info) {
	std::string name = info.param;
	std::replace(name.begin(), name.end(), '-', '_');
	return name;
});

TEST(SpriteSheetTest, SheetsNameTheirSpritesAndEveryPictureIsAPng) {
	std::filesystem::path sheets = ResourcesFolder() / "Images" / "SpriteSheets";
	std::map<std::string, std::set<std::string>> names;
	for (const char* sheet : {"Characters", "Icons", "InnerHeadImages", "Quests"}) {
		nlohmann::json root = nlohmann::json::parse(ReadFile(sheets / (std::string(sheet) + ".json")), nullptr, false);
		ASSERT_TRUE(root.is_object() && root.contains("sprites") && root["sprites"].is_array()) << sheet;
		for (const auto& sprite : root["sprites"]) {
			ASSERT_TRUE(sprite.contains("name") && sprite["name"].is_string()) << sheet;
			ASSERT_TRUE(sprite.contains("shape") || sprite.contains("image")) << sprite.dump();
			if (sprite.contains("image")) {
				std::string bytes = ReadFile(sheets / sprite["image"].get<std::string>());
				// The eight bytes are the PNG signature. This proves the file type, not that the
				// picture decodes.
				ASSERT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << sprite.dump();
			}
			names[sheet].insert(sprite["name"].get<std::string>());
		}
	}
	for (char letter = 'A'; letter <= 'Z'; ++letter) {
		// Indexing the map creates an empty set for a sheet without sprites, so a missing name
		// shows up as a failed expectation.
		EXPECT_TRUE(names["Characters"].contains(std::string(1, letter))) << letter;
	}
	for (const char* quest : {"Login", "FiveLength", "ITL", "Reverse", "OQW", "AGM"}) {
		EXPECT_TRUE(names["Quests"].contains(quest)) << quest;
	}
	EXPECT_FALSE(names["InnerHeadImages"].empty());
	for (const char* image : {"RemoveAds", "GiftPackage"}) {
		std::string bytes = ReadFile(ResourcesFolder() / "Images" / "StoreImages" / (std::string(image) + ".png"));
		EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << image;
	}
}

} // namespace

} // namespace Gridwell::Content::Testing
