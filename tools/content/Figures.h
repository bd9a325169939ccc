#pragma once

#include "Levels.h"
#include "Lexicon.h"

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

// The report lines: one figure a line, the earlier set beside the new one when there is an earlier set.
std::vector<std::string> CompareFigures(const ChapterFigures* before, const ChapterFigures& after);

} // namespace Gridwell::Content
