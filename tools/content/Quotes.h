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

// The source as shown: a known misspelling or short form of a name made right, a stray closing dot dropped.
std::string TidySource(const std::string& source);

// The text with a closing stop: a full stop is added when it ends in none of ". ! ?".
std::string WithStop(const std::string& text);

// Whether a quotation has no place in a game for all ages: credited to a murderer, gangster or other
// criminal or to a writer of a mocking dialect, about killing, bondage or the like, or holding a word of
// the offensive list.
bool IsBannedQuote(const std::string& text, const std::string& source, const Lexicon& lexicon);

// The number of "##" slots in a sentence.
int CountSlots(const std::string& sentence);

} // namespace Gridwell::Content
