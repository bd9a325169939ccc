#pragma once

#include "Levels.h"
#include "Lexicon.h"
#include "Quotes.h"
#include "Themes.h"
#include "WordNet.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Gridwell::Content {

// How the chapters read as a whole: repetition between neighbours, the most used word and name, and how
// common the words are by chapter band.
struct ChapterFigures {
	size_t levels = 0;
	size_t halfShared = 0;  // levels sharing at least half their words with the level before
	size_t moreThanOne = 0; // levels sharing more than one word with the level before
	std::string topWord;    // the level word in most levels, and in how many
	int topWordLevels = 0;
	size_t categories = 0;
	size_t names = 0;    // distinct category names
	std::string topName; // the name of most categories, and of how many
	int topNameCategories = 0;
	// Per chapter band (1-10, 11-50, 51-100): the share of level words within the 5,000 and the 20,000 most
	// frequent spoken words, in per cent.
	double within5000[3] = {0, 0, 0};
	double within20000[3] = {0, 0, 0};
};

ChapterFigures MeasureChapters(const std::vector<LevelFile>& chapters, const Lexicon& lexicon);

// The chapter files Word_1 to Word_N of a folder; empty when the first is missing or one does not parse.
std::vector<LevelFile> ReadChapters(const std::filesystem::path& folder);

// How fit the content is for a game of all ages, over every level product and the quotes.
struct FamilyFigures {
	size_t offensiveWords = 0; // level words on the offensive-word list
	size_t bannedQuotes = 0;   // quotes IsBannedQuote rejects
	size_t quotesWithoutStop = 0;
	// Per band of chapters (1-10, 11-50, 51-100; the chapters and the backup levels, which replace levels of
	// the same numbers) and for the daily levels: the share of levels, in per cent, with a word whose meaning
	// under the category is not its everyday one (or under a name no theme has).
	double offSense[3] = {0, 0, 0};
	double offSenseDaily = 0;
	size_t unknownNames = 0; // levels whose category name no theme has
	size_t nameRepeats = 0;  // categories whose name stood over a category within MIN_NAME_GAP levels before
	std::string topWord;     // the word in most levels of one product, and in how many
	int topWordLevels = 0;
};

// One product of levels in play order; daily levels are measured apart from the chapters' bands.
struct LevelProduct {
	const std::vector<LevelFile>* files;
	bool daily;
	int total; // the number of levels whose numbers the bands divide (the chapters' count)
};

FamilyFigures MeasureFamily(const std::vector<LevelProduct>& products, const std::vector<QuoteRecord>& quotes,
                            const std::vector<Theme>& themes, const WordNet& wordNet, const Lexicon& lexicon);

// The level files prefix1 to prefixN of a folder; empty when the first is missing or one does not parse.
std::vector<LevelFile> ReadLevelFiles(const std::filesystem::path& folder, const std::string& prefix);

// The quotes files 1 to N of a folder.
std::vector<QuoteRecord> ReadQuotes(const std::filesystem::path& folder);

// The report lines of the family figures, the earlier set beside the new one when there is one.
std::vector<std::string> CompareFamilyFigures(const FamilyFigures* before, const FamilyFigures& after);

// The report lines: one figure a line, the earlier set beside the new one when there is an earlier set.
std::vector<std::string> CompareFigures(const ChapterFigures* before, const ChapterFigures& after);

} // namespace Gridwell::Content
