#pragma once

#include "Lexicon.h"
#include "WordNet.h"

#include <set>
#include <string>
#include <vector>

namespace Gridwell::Content {

// A dictionary entry: the upper-case word and its definitions.
struct Definition {
	std::string word;
	std::vector<std::string> definitions;
};

// Words of the lexical database that the word library lacks (single words of letters, not blocked), which
// a player may swipe as bonus words. Lower case, sorted.
std::vector<std::string> ExtraWords(const WordNet& wordNet, const Lexicon& lexicon);

// Definitions of each word from the lexical database, through its base forms for inflected words; words
// without any are left out. Words in lower case; entries come back in the order of the words.
std::vector<Definition> Define(const std::vector<std::string>& words, const WordNet& wordNet, size_t maxPerWord);

// Well-known words of four to six letters with at least three different letters, most common first.
std::vector<std::string> SecretWords(const WordNet& wordNet, const Lexicon& lexicon, size_t count);

// Upper-case words joined by ",".
std::string JoinUpper(const std::vector<std::string>& words);

} // namespace Gridwell::Content
