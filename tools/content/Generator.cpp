/*
 * Makes the game's content from word lists, a lexical database and quotation files: levels,
 * quotes, word lists, a dictionary, credits and, if asked for, sounds and sprites. Generate loads
 * the inputs, then makes the levels, the quotes and the words in that order, because the levels
 * collect the words the dictionary must define and the family report needs both levels and quotes.
 * The level and quote steps read what an earlier run left in the output folder before removing it,
 * so old and new can be compared. A step that fails sets error and ends the run, and files already
 * written stay.
 */
#include "Generator.h"

#include "Audio.h"
#include "Credits.h"
#include "Figures.h"
#include "Levels.h"
#include "Lexicon.h"
#include "Quotes.h"
#include "Sprites.h"
#include "Themes.h"
#include "WordLists.h"
#include "WordNet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>

namespace Gridwell::Content {

namespace {

using Json = nlohmann::ordered_json;

// Creates the missing folders first, which throws rather than setting error if it fails. A failed
// open leaves the stream in a failed state, so the one test after writing covers opening as well.
bool WriteText(const std::filesystem::path& file, const std::string& text, std::string& error) {
	std::filesystem::create_directories(file.parent_path());
	// Binary mode keeps each line end a single byte, so the same content gives the same bytes on
	// every platform.
	std::ofstream out(file, std::ios::binary | std::ios::trunc);
	out << text;
	if (!out) {
		error = "cannot write " + file.string();
		return false;
	}
	return true;
}

// One category a line keeps the files readable and their diffs small.
std::string LevelFileText(const LevelFile& file) {
	std::string text = "[\n";
	for (size_t i = 0; i < file.size(); ++i) {
		Json category;
		// The ordered JSON type keeps keys in the order they are added, so the text does not
		// depend on sorting by key.
		category["a"] = file[i].a;
		Json levels = Json::array();
		for (const auto& level : file[i].l) {
			levels.push_back(Json{{"m", level.m}, {"q", level.q}, {"r", level.r}});
		}
		category["l"] = levels;
		// The brackets and commas of the outer array are written by hand to get the line breaks;
		// the last entry takes no comma, as JSON allows none there.
		text += category.dump() + (i + 1 < file.size() ? ",\n" : "\n");
	}
	return text + "]\n";
}

// Writes the quotes from begin up to but not including end. The comma test goes by end, not by the
// size of the list, because a file usually holds only a slice of it.
std::string QuotesFileText(const std::vector<QuoteRecord>& quotes, size_t begin, size_t end) {
	std::string text = "[\n";
	for (size_t i = begin; i < end; ++i) {
		text += Json{{"a", quotes[i].a}, {"b", quotes[i].b}, {"c", quotes[i].c}}.dump() + (i + 1 < end ? ",\n" : "\n");
	}
	return text + "]\n";
}

bool WriteLevelFiles(const std::vector<LevelFile>& files, const std::filesystem::path& folder,
                     const std::string& prefix, std::string& error) {
	// Files are numbered from 1 without gaps, which ReadLevelFiles relies on to find them all. An
	// empty list writes nothing and still succeeds.
	for (size_t i = 0; i < files.size(); ++i) {
		if (!WriteText(folder / (prefix + std::to_string(i + 1) + ".json"), LevelFileText(files[i]), error)) {
			return false;
		}
	}
	return true;
}

// Words are counted with their repeats; the number of distinct ones appears in the dictionary's
// report line.
std::string Summarise(const std::string& name, const std::vector<LevelFile>& files) {
	size_t categories = 0;
	size_t levels = 0;
	size_t words = 0;
	for (const auto& file : files) {
		categories += file.size();
		for (const auto& category : file) {
			levels += category.l.size();
			for (const auto& level : category.l) {
				words += level.r.size();
			}
		}
	}
	return name + ": " + std::to_string(files.size()) + " files, " + std::to_string(categories) + " categories, " +
	       std::to_string(levels) + " levels, " + std::to_string(words) + " level words";
}

void CollectWords(const std::vector<LevelFile>& files, std::set<std::string>& words) {
	for (const auto& file : files) {
		for (const auto& category : file) {
			for (const auto& level : category.l) {
				words.insert(level.r.begin(), level.r.end());
			}
		}
	}
}

// Files of an earlier run that this run would not make again (a quotes file past the new count, say) must
// not linger; files of other kinds that others keep beside them stay.
void RemoveOldFiles(const std::filesystem::path& folder, const std::string& prefix, const std::string& extension) {
	// Iterating over a folder that does not exist would throw, and on a first run there is none.
	if (!std::filesystem::is_directory(folder)) {
		return;
	}
	// The paths are gathered before anything is deleted, because whether a running directory
	// iterator notices removals is unspecified.
	std::vector<std::filesystem::path> old;
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		std::string name = entry.path().filename().string();
		// Looks at this folder only, not below it, so subfolders need calls of their own. An empty
		// prefix matches every name.
		if (entry.is_regular_file() && name.starts_with(prefix) && entry.path().extension() == extension) {
			old.push_back(entry.path());
		}
	}
	for (const auto& file : old) {
		std::filesystem::remove(file);
	}
}

} // namespace

// The files of sayings by named people; the film and television lines of the "art" file stay out.
std::vector<std::filesystem::path> DefaultQuoteFiles(const std::filesystem::path& folder) {
	std::vector<std::filesystem::path> files;
	for (const char* name : {"wisdom", "literature", "humorists", "people", "education", "science", "work", "food",
	                         "sports", "kids", "love", "pets", "platitudes", "miscellaneous", "law"}) {
		files.push_back(folder / name);
	}
	return files;
}

// Sets small counts and a fixed seed: 2 chapters of 12 make 24 levels, and 20 quotes at 5 a file
// make at most 4 files. What is not set here keeps its default, so backup levels are made too.
Options SampleOptions(const std::filesystem::path& sampleFolder, const std::filesystem::path& out) {
	Options options;
	options.commonWords = sampleFolder / "common.txt";
	options.allWords = sampleFolder / "all.txt";
	options.wordNet = sampleFolder / "wordnet";
	options.spokenFrequency = sampleFolder / "spoken.txt";
	options.offensiveWords = sampleFolder / "offensive.txt";
	options.quoteFiles = {sampleFolder / "quotes"};
	options.out = out;
	options.seed = 7;
	options.chapters = 2;
	options.levelsPerChapter = 12;
	options.dailyLevels = 10;
	options.dailyPerFile = 5;
	options.maxQuotes = 20;
	options.quotesPerFile = 5;
	options.secretWords = 20;
	options.sounds = false;
	options.sprites = false;
	return options;
}

namespace {

// The levels and quotes of a run, or those an earlier run left in the output folder.
struct Made {
	std::vector<LevelFile> chapters;
	std::vector<LevelFile> daily;
	std::vector<LevelFile> backup;
	std::vector<QuoteRecord> quotes;
};

std::vector<std::string> FamilyReport(const Made& earlier, const Made& made, int total,
                                      const std::vector<Theme>& themes, const WordNet& wordNet,
                                      const Lexicon& lexicon) {
	auto measure = [&](const Made& m) {
		// Backup levels are not marked as daily, so they count in the same bands as the chapters.
		// Each product holds pointers into m, which must live until the call returns.
		return MeasureFamily({{&m.chapters, false, total}, {&m.backup, false, total}, {&m.daily, true, total}},
		                     m.quotes, themes, wordNet, lexicon);
	};
	// The earlier content is measured with this run's themes and level total, so both columns use
	// the same yardstick. Without earlier chapters the whole column shows dashes, even if old
	// quotes were found.
	FamilyFigures before = measure(earlier);
	return CompareFamilyFigures(earlier.chapters.empty() ? nullptr : &before, measure(made));
}

// Chapters, daily and backup levels; levelWords gets every level word.
bool MakeLevels(const Options& options, const WordNet& wordNet, const Lexicon& lexicon, const Random& random,
                const std::vector<Theme>& themes, Made& made, Made& earlierMade, std::set<std::string>& levelWords,
                std::vector<std::string>& report, std::string& error) {
	report.push_back("themes: " + std::to_string(themes.size()));
	// One builder makes all three products because it remembers every word set it has used: no
	// level repeats the set of another, across products as well. Changing the order of the calls
	// would change the levels.
	LevelBuilder builder(themes, random.Fork("levels"));
	std::vector<LevelFile> chapters = builder.BuildChapters(options.chapters, options.levelsPerChapter);
	std::vector<LevelFile> daily;
	if (options.dailyLevels > 0) {
		Theme firstTheme;
		if (ThemeAround(wordNet, lexicon, "quip", firstTheme)) {
			// The first daily level contains "quip" and must hold the letters of "use" without
			// containing that word. "quip" supplies the u, so the other words have to bring s and
			// e.
			daily = builder.BuildDaily(options.dailyLevels, options.dailyPerFile, firstTheme, "quip", "use");
		}
		// Empty either because no theme was found around the word or because the first level could
		// not be made from it; both stop the run while the old files are still in place.
		if (daily.empty()) {
			error = "no theme holds the first daily level's guide word";
			return false;
		}
	}
	std::vector<LevelFile> backup;
	if (options.backup) {
		// The total and file size must equal those of the chapters: only then does the builder
		// give each backup level the shape of the chapter level with its number.
		backup = builder.BuildBackup(options.chapters * options.levelsPerChapter, options.levelsPerChapter);
	}
	std::filesystem::path levelFolder = options.out / "LevelFiles";
	// The chapters of an earlier run, read before they are replaced, stand beside the new ones in the report.
	std::vector<LevelFile> earlier = ReadChapters(levelFolder);
	earlierMade.chapters = earlier;
	// Like the chapters, these have to be read before the removals below.
	earlierMade.daily = ReadLevelFiles(levelFolder / "DailyChallenge", "Daily_");
	earlierMade.backup = ReadLevelFiles(levelFolder / "Backup", "Backup_");
	ChapterFigures earlierFigures = MeasureChapters(earlier, lexicon);
	ChapterFigures figures = MeasureChapters(chapters, lexicon);
	// Old files go only after all new levels have been built, so a failure in building leaves the
	// earlier content as it was. Each folder needs its own call.
	RemoveOldFiles(levelFolder, "Word_", ".json");
	RemoveOldFiles(levelFolder / "DailyChallenge", "Daily_", ".json");
	RemoveOldFiles(levelFolder / "Backup", "Backup_", ".json");
	if (!WriteLevelFiles(chapters, levelFolder, "Word_", error) ||
	    !WriteLevelFiles(daily, levelFolder / "DailyChallenge", "Daily_", error) ||
	    !WriteLevelFiles(backup, levelFolder / "Backup", "Backup_", error)) {
		return false;
	}
	report.push_back(Summarise("chapters", chapters));
	report.push_back(Summarise("daily", daily));
	report.push_back(Summarise("backup", backup));
	for (const auto& line : CompareFigures(earlier.empty() ? nullptr : &earlierFigures, figures)) {
		report.push_back(line);
	}
	// Has to happen before the moves below, which hand the lists over to made.
	CollectWords(chapters, levelWords);
	CollectWords(daily, levelWords);
	CollectWords(backup, levelWords);
	made.chapters = std::move(chapters);
	made.daily = std::move(daily);
	made.backup = std::move(backup);
	return true;
}

bool MakeQuotes(const Options& options, const Lexicon& lexicon, const Random& random, Made& made, Made& earlierMade,
                std::vector<std::string>& report, std::string& error) {
	std::filesystem::path folder = options.out / "LevelFiles" / "Quotes";
	earlierMade.quotes = ReadQuotes(folder);
	// Quote files are named by number alone, so there is no prefix to go by and every .json file
	// directly in the folder is removed; hence the reading comes first.
	RemoveOldFiles(folder, "", ".json");
	std::vector<QuoteRecord>& quotes = made.quotes;
	quotes = BuildQuotes(options.quoteFiles, lexicon, random.Fork("quotes"), options.maxQuotes);
	size_t perFile = static_cast<size_t>(options.quotesPerFile);
	// The file size must be positive, or begin would not advance. With 1540 quotes at 50 a file,
	// the loop writes 30 full files and a 31st with the remaining 40, where the minimum keeps end
	// within the list.
	for (size_t begin = 0, file = 1; begin < quotes.size(); begin += perFile, ++file) {
		size_t end = std::min(quotes.size(), begin + perFile);
		if (!WriteText(folder / (std::to_string(file) + ".json"), QuotesFileText(quotes, begin, end), error)) {
			return false;
		}
	}
	report.push_back("quotes: " + std::to_string(quotes.size()));
	return true;
}

// The word library, bonus words, secret words and the dictionary, which must define every level word.
bool MakeWords(const Options& options, const WordNet& wordNet, const Lexicon& lexicon,
               const std::set<std::string>& levelWords, std::vector<std::string>& report, std::string& error) {
	std::vector<std::string> library = lexicon.LibraryWords();
	std::vector<std::string> extra = ExtraWords(wordNet, lexicon);
	std::vector<std::string> secret = SecretWords(wordNet, lexicon, options.secretWords);
	if (!WriteText(options.out / "WordLibrary.txt", JoinUpper(library) + "\n", error) ||
	    !WriteText(options.out / "ExtraWords.txt", JoinUpper(extra) + "\n", error) ||
	    !WriteText(options.out / "SecretWords.txt", JoinUpper(secret) + "\n", error)) {
		return false;
	}
	report.push_back("word library: " + std::to_string(library.size()) + ", bonus words: " +
	                 std::to_string(extra.size()) + ", secret words: " + std::to_string(secret.size()));
	std::vector<std::string> all = library;
	// The dictionary covers library and bonus words together. Secret words are not added here.
	all.insert(all.end(), extra.begin(), extra.end());
	std::sort(all.begin(), all.end());
	std::vector<Definition> definitions = Define(all, wordNet, options.definitionsPerWord);
	std::string dictionary;
	std::set<std::string> defined;
	for (const auto& entry : definitions) {
		// Each entry is an object on a line of its own with no array around them, so the file is
		// read line by line rather than as one JSON value.
		dictionary += Json{{"Word", entry.word}, {"Definations", entry.definitions}}.dump() + "\n";
		defined.insert(entry.word);
	}
	for (const auto& word : levelWords) {
		// Level words are in capitals and the comparison is exact, so entry.word must be in
		// capitals too. The check comes before the dictionary is written; the three word lists are
		// already on disk by then.
		if (!defined.contains(word)) {
			error = "the level word " + word + " has no definition";
			return false;
		}
	}
	if (!WriteText(options.out / "cloud" / "WordDictionary" / "Dictionary.json", dictionary, error)) {
		return false;
	}
	report.push_back("dictionary: " + std::to_string(definitions.size()) +
	                 " entries; distinct level words: " + std::to_string(levelWords.size()));
	return true;
}

} // namespace

bool Generate(const Options& options, std::vector<std::string>& report, std::string& error) {
	WordNet wordNet;
	if (!wordNet.Load(options.wordNet)) {
		error = "the lexical database is missing under " + options.wordNet.string();
		return false;
	}
	Lexicon lexicon;
	// The lexicon takes the database as an input, so that has to be loaded first.
	if (!lexicon.Load(options.commonWords, options.allWords, options.spokenFrequency, wordNet)) {
		error = "a word list is missing: " + options.commonWords.string() + ", " + options.allWords.string() + " or " +
		        options.spokenFrequency.string();
		return false;
	}
	// Has to precede FindThemes and everything else that asks the lexicon, so that the listed
	// words are known when themes and words are chosen.
	if (!lexicon.AvoidListed(options.offensiveWords)) {
		error = "the offensive-word list is missing: " + options.offensiveWords.string();
		return false;
	}
	// The parts do not draw from this stream but from forks named after them, so leaving out the
	// sounds, for instance, does not shift what the sprites receive.
	Random random(options.seed);
	std::set<std::string> levelWords;
	// Found once and used twice: to build the levels and later to judge them in the family report.
	std::vector<Theme> themes = FindThemes(wordNet, lexicon);
	Made made;
	Made earlier;
	if (!MakeLevels(options, wordNet, lexicon, random, themes, made, earlier, levelWords, report, error) ||
	    !MakeQuotes(options, lexicon, random, made, earlier, report, error)) {
		return false;
	}
	for (const auto& line :
	     FamilyReport(earlier, made, options.chapters * options.levelsPerChapter, themes, wordNet, lexicon)) {
		report.push_back(line);
	}
	// Must follow MakeLevels, which fills levelWords; with an empty set the check for missing
	// definitions would pass without testing anything.
	if (!MakeWords(options, wordNet, lexicon, levelWords, report, error) ||
	    !WriteText(options.out / "CREDITS.txt", CreditsText(), error)) {
		return false;
	}
	if (options.sounds) {
		// Only a run that makes sounds clears the old ones; with sounds switched off the existing
		// files stay.
		RemoveOldFiles(options.out / "Audio", "", ".ogg");
		if (!WriteSounds(options.out / "Audio", random.Fork("sounds"), report, error)) {
			return false;
		}
	}
	// Leaving sprites out counts as success; otherwise the result of writing them is the result of
	// the run.
	return !options.sprites || WriteSprites(options.out / "Images", random.Fork("sprites"), report, error);
}

} // namespace Gridwell::Content
