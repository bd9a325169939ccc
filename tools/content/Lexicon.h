#pragma once

#include "WordNet.h"

#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Gridwell::Content {

// The word lists behind the content: which words are common enough for a level, which are real words a
// player may swipe, and which must never appear. Words are kept in lower case here.
class Lexicon {
public:
	// common: a list of common words; full: a larger word list; both one word a line. spoken: "rank word"
	// lines, most frequent first ('#' starts a comment line).
	bool Load(const std::filesystem::path& common, const std::filesystem::path& full,
	          const std::filesystem::path& spoken, const WordNet& wordNet);

	bool IsCommon(const std::string& word) const { return common.contains(word); }
	// The word's rank in spoken frequency, 1 the most frequent; UNRANKED when the list lacks it.
	int SpokenRank(const std::string& word) const;
	static constexpr int UNRANKED = 1000000;
	bool IsKnown(const std::string& word) const { return library.contains(word); }
	bool IsBlocked(const std::string& word) const;
	bool IsAvoided(const std::string& word) const { return avoided.contains(word); }
	// Adds a maintained list of offensive words (one entry a line, '#' starts a comment) to the avoided
	// words; false when the file is missing.
	bool AvoidListed(const std::filesystem::path& file);
	bool IsListedOffensive(const std::string& word) const { return offensive.contains(word); }
	// A common, known word of letters only, neither blocked nor avoided, that reads as a word (not an abbreviation).
	bool IsPlayable(const std::string& word) const;
	// The same without the common-word list: for words whose spoken frequency vouches for them instead.
	bool IsFitForLevels(const std::string& word) const;

	// The word library: every known word of three letters or more that is not blocked.
	std::vector<std::string> LibraryWords() const;

	static bool IsLetters(const std::string& word);
	static bool HasVowel(const std::string& word);
	static bool IsRomanNumeral(const std::string& word);

private:
	void BlockByUsage(const WordNet& wordNet);

	std::unordered_set<std::string> common;
	std::set<std::string> library;
	std::unordered_set<std::string> blocked;
	std::unordered_set<std::string> avoided;
	std::unordered_set<std::string> offensive;
	std::unordered_map<std::string, int> spokenRanks;
};

// Reads a spoken-frequency list of "rank word" lines into word to rank; false when the file is missing.
bool ReadSpokenRanks(const std::filesystem::path& file, std::unordered_map<std::string, int>& ranks);

// Words that no list may hold, whatever the sources say (slurs, profanity, crude words).
const std::vector<std::string>& BlockedWords();

// Words kept out of levels and quotes though a player may still swipe them (grim, crude or touchy).
const std::vector<std::string>& AvoidedWords();

// Parts of words that mark a word as crude wherever they stand in it.
const std::vector<std::string>& BlockedStems();

} // namespace Gridwell::Content
