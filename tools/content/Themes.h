#pragma once

#include "Lexicon.h"
#include "WordNet.h"

#include <string>
#include <vector>

namespace Gridwell::Content {

// A group of common words that share one meaning: the narrower meanings of one broader meaning
// ("kinds of fruit", "ways to cook").
struct Theme {
	std::string key;     // stable identity: part of speech and offset of the broader meaning
	std::string name;    // display name, title case
	std::string subject; // upper-case subject for hints ("FRUIT", "COOK")
	char pos = 'n';
	int lexFile = 0;
	std::vector<std::string> words; // lower case, most common first
	std::vector<int> weights;       // parallel to words: higher is more common
};

// Finds the themes the levels are built from. Deterministic: themes come sorted by key.
std::vector<Theme> FindThemes(const WordNet& wordNet, const Lexicon& lexicon);

// The largest theme under a broader meaning of one of the noun's meanings that holds the noun itself; false
// when there is none. Used where a level must hold a given word.
bool ThemeAround(const WordNet& wordNet, const Lexicon& lexicon, const std::string& word, Theme& theme);

} // namespace Gridwell::Content
