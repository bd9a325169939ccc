/*
 * Fills the word sets from text files and WordNet, then answers questions about single words from
 * them. Load gathers the blocked and avoided words first, because the library is filtered against
 * the blocked ones while it is filled, and the common words are then cut down to those in the
 * library. AvoidListed adds to the avoided words, which are looked up at query time, so it works
 * before or after Load. Lookups compare exact spelling, so callers pass lower case.
 */
#include "Lexicon.h"

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace Gridwell::Content {

namespace {

bool ReadWords(const std::filesystem::path& file, std::vector<std::string>& words) {
	std::ifstream in(file);
	if (!in) {
		return false;
	}
	std::string line;
	while (std::getline(in, line)) {
		// getline leaves the '\r' of a Windows line ending in place, and with it or a closing
		// blank IsLetters would refuse the word. Empty lines stay in the list, so the callers
		// filter them out.
		while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
			line.pop_back();
		}
		words.push_back(line);
	}
	return true;
}

} // namespace

bool ReadSpokenRanks(const std::filesystem::path& file, std::unordered_map<std::string, int>& ranks) {
	std::ifstream in(file);
	if (!in) {
		return false;
	}
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		std::istringstream fields(line);
		int rank = 0;
		std::string word;
		if (fields >> rank >> word) {
			// emplace keeps the first rank of a repeated word: after "5 run", a later "90 run"
			// changes nothing.
			ranks.emplace(word, rank);
		}
	}
	return true;
}

bool Lexicon::Load(const std::filesystem::path& commonFile, const std::filesystem::path& fullFile,
                   const std::filesystem::path& spokenFile, const WordNet& wordNet) {
	std::vector<std::string> commonWords;
	std::vector<std::string> fullWords;
	// A list that cannot be opened ends the load before any member has changed.
	if (!ReadWords(commonFile, commonWords) || !ReadWords(fullFile, fullWords) ||
	    !ReadSpokenRanks(spokenFile, spokenRanks)) {
		return false;
	}
	for (const auto& blockedWord : BlockedWords()) {
		blocked.insert(blockedWord);
	}
	for (const auto& avoidedWord : AvoidedWords()) {
		avoided.insert(avoidedWord);
	}
	BlockByUsage(wordNet);
	// Capitalised entries are names, entries with an apostrophe are possessives: neither is a game word.
	for (const auto& word : fullWords) {
		if (IsLetters(word) && word.size() >= 3 && !IsBlocked(word)) {
			library.insert(word);
		}
	}
	for (const auto& word : commonWords) {
		if (IsLetters(word) && library.contains(word)) {
			common.insert(word);
		}
	}
	return true;
}

bool Lexicon::AvoidListed(const std::filesystem::path& file) {
	std::vector<std::string> lines;
	if (!ReadWords(file, lines)) {
		return false;
	}
	for (const auto& line : lines) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		// A word already in the library stays there, so IsKnown still accepts it while the level
		// checks refuse it.
		offensive.insert(line);
		avoided.insert(line);
	}
	return true;
}

int Lexicon::SpokenRank(const std::string& word) const {
	auto it = spokenRanks.find(word);
	return it == spokenRanks.end() ? UNRANKED : it->second;
}

void Lexicon::BlockByUsage(const WordNet& wordNet) {
	// Meanings the database itself labels as crude or insulting take their words out of every list.
	static const std::set<std::string> labels = {"vulgarism",  "obscenity", "ethnic_slur", "disparagement",
	                                             "derogation", "profanity", "slur"};
	for (char pos : {'n', 'v', 'a', 'r'}) {
		for (const auto& [offset, synset] : wordNet.All(pos)) {
			for (uint32_t domain : synset.usageDomains) {
				// The domain is looked up among the nouns, whatever the part of speech of the
				// synset that points to it.
				const Synset* label = wordNet.Find('n', domain);
				if (label == nullptr) {
					continue;
				}
				bool crude = false;
				for (const auto& word : label->words) {
					crude = crude || labels.contains(word);
				}
				if (crude) {
					for (const auto& word : synset.words) {
						// One crude meaning is enough to block the spelling for its harmless
						// meanings too.
						blocked.insert(word);
					}
				}
			}
		}
	}
}

bool Lexicon::IsBlocked(const std::string& word) const {
	if (blocked.contains(word)) {
		return true;
	}
	for (const auto& stem : BlockedStems()) {
		if (word.find(stem) != std::string::npos) {
			return true;
		}
	}
	return false;
}

// The letters alone do not decide: "civil" sums to 100 - 1 + 5 - 1 + 50 = 153, which is written
// "cliii", so it is no numeral, while "xiv" gives 14 and comes back unchanged.
bool Lexicon::IsRomanNumeral(const std::string& word) {
	// A numeral is one whose value, written again in the usual form, gives the same letters back.
	// "mix" reads as a numeral but is a plain word.
	static const std::vector<std::pair<int, std::string>> numerals = {
	    {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
	    {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
	if (word.empty() || word == "mix" || word.find_first_not_of("mdclxvi") != std::string::npos) {
		return false;
	}
	int value = 0;
	for (size_t i = 0; i < word.size(); ++i) {
		int here = 0;
		int next = 0;
		// Only the one-letter rows can match here; pairs such as "cm" serve the writing back
		// below.
		for (const auto& [amount, letters] : numerals) {
			here = letters == std::string(1, word[i]) ? amount : here;
			next = i + 1 < word.size() && letters == std::string(1, word[i + 1]) ? amount : next;
		}
		value += here < next ? -here : here;
	}
	if (value <= 0 || value >= 5000) {
		return false;
	}
	std::string written;
	// Taking the largest amount first needs the table in falling order.
	for (const auto& [amount, letters] : numerals) {
		while (value >= amount) {
			written += letters;
			value -= amount;
		}
	}
	return written == word;
}

bool Lexicon::IsPlayable(const std::string& word) const {
	return IsLetters(word) && !IsRomanNumeral(word) && HasVowel(word) && common.contains(word) &&
	       library.contains(word) && !IsBlocked(word) && !avoided.contains(word);
}

bool Lexicon::IsFitForLevels(const std::string& word) const {
	return IsLetters(word) && !IsRomanNumeral(word) && HasVowel(word) && library.contains(word) && !IsBlocked(word) &&
	       !avoided.contains(word);
}

std::vector<std::string> Lexicon::LibraryWords() const {
	return {library.begin(), library.end()};
}

bool Lexicon::IsLetters(const std::string& word) {
	if (word.empty()) {
		return false;
	}
	for (char c : word) {
		if (c < 'a' || c > 'z') {
			return false;
		}
	}
	return true;
}

// The y counts, so "rhythm" passes and "hmm" does not.
bool Lexicon::HasVowel(const std::string& word) {
	return word.find_first_of("aeiouy") != std::string::npos;
}

} // namespace Gridwell::Content
