#pragma once

#include "Lexicon.h"
#include "Random.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Gridwell::Content {

// One quotes level: the sentence with "##" slots, the hidden words in slot order, and the source.
struct QuoteRecord {
	std::string a;
	std::string b;
	std::string c;
};

// Short quotations with a named source, read from fortune-cookie files ("%" lines between entries, the
// source on a last line starting with "--"), filtered for length and taste, with words to find hidden.
std::vector<QuoteRecord> BuildQuotes(const std::vector<std::filesystem::path>& files, const Lexicon& lexicon,
                                     Random random, size_t maxQuotes);

// The number of "##" slots in a sentence.
int CountSlots(const std::string& sentence);

} // namespace Gridwell::Content
