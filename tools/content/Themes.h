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
	std::string name;    // display name in everyday words ("Fruits", "Ways to Cook")
	std::string subject; // upper-case hint, the display name in capitals
	char pos = 'n';
	int lexFile = 0;
	uint32_t offset = 0;            // the broader meaning in the lexical database
	int depth = 0;                  // its words lie at most this many steps below it
	bool takesAdjectives = false;   // see PreferredRoot
	int familiarity = 0;            // 3 the themes of a player's first session, 2 other preferred ones, 1 the rest
	std::vector<std::string> words; // lower case, most common first
	std::vector<int> ranks;         // parallel to words: spoken-frequency rank, lower is more common
};

// A broader meaning a player would name as a theme, kept as data: the lemma and its sense number (1 the
// most frequent) in the lexical database, and the name shown.
struct PreferredRoot {
	char pos;
	const char* lemma;
	int sense;
	const char* name;
	int familiarity;
	int depth = 8; // how many steps below the root words are gathered
	// Words also used as adjectives in the same meaning ("red") stay in: a colour is both.
	bool takesAdjectives = false;
};
const std::vector<PreferredRoot>& PreferredRoots();

// Finds the themes the levels are built from: the preferred roots first, then other broader meanings with an
// everyday name. Deterministic. No two themes have the same name or nearly the same words.
std::vector<Theme> FindThemes(const WordNet& wordNet, const Lexicon& lexicon);

// The 0-based rank of the first of the word's meanings (part of speech pos) that lies under the meaning
// root within depth steps, or -1 when none does.
int SenseRankUnder(const WordNet& wordNet, char pos, const std::string& word, uint32_t root, int depth);

// Whether the word is mostly used as this part of speech and is no irregular form of another word; with
// adjectivesAlike its use as an adjective counts as the same ("red" the colour).
bool IsMainlyPos(const WordNet& wordNet, char pos, const std::string& word, bool adjectivesAlike = false);

// Whether a meaning of the given 0-based rank counts as one of the word's first senses: the first, or the
// second when the tagged corpus saw it at least half as often as the first (or saw neither).
bool IsFirstSense(const WordNet& wordNet, char pos, const std::string& word, int rank);

// Whether that meaning is the word's everyday one, as every level word must be: a first sense (see above)
// that is also the one the tagged corpus saw most or, with no tagged use, the one listed first.
bool IsEverydaySense(const WordNet& wordNet, char pos, const std::string& word, int rank);

// The largest theme under a broader meaning of one of the noun's meanings that holds the noun itself; false
// when there is none. Used where a level must hold a given word.
bool ThemeAround(const WordNet& wordNet, const Lexicon& lexicon, const std::string& word, Theme& theme);

} // namespace Gridwell::Content
