#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Gridwell::Content {

// One meaning of the lexical database: its words, links to broader and narrower meanings, and its gloss.
struct Synset {
	uint32_t offset = 0;
	char pos = 'n';
	int lexFile = 0;
	std::vector<std::string> words; // lower case, '_' between the parts of a phrase
	std::vector<int> lexIds;
	std::vector<bool> capitalised; // parallel to words: written with a capital here (a name)
	std::vector<uint32_t> hypernyms;
	std::vector<uint32_t> hyponyms; // narrower meanings, instances left out
	std::vector<uint32_t> usageDomains;
	bool isInstance = false; // a named thing (a proper noun)
	std::string gloss;

	// Whether this meaning writes the lemma in lower case (false when it names a person or a place).
	bool IsCommonNounFor(const std::string& lemma) const;
};

// The lexical database read from its plain data files (index, data, exceptions, sense counts).
class WordNet {
public:
	// Returns false and leaves the database empty when a needed file is missing.
	bool Load(const std::filesystem::path& folder);

	const Synset* Find(char pos, uint32_t offset) const;
	// The meanings of a lemma for one part of speech, most frequent first.
	const std::vector<uint32_t>& Senses(char pos, const std::string& lemma) const;
	// How often the lemma was seen in this meaning in the tagged corpus (0 when never).
	int TagCount(const std::string& lemma, const Synset& synset) const;
	// Whether the word is listed as an irregular inflection of another word ("felt" of "feel").
	bool IsIrregularForm(const std::string& word) const;
	// How often the tagged corpus saw the lemma in any meaning of one part of speech.
	int TagTotal(char pos, const std::string& lemma) const;
	// Base forms of an inflected word for one part of speech (the word itself when it is a lemma).
	std::vector<std::string> BaseForms(char pos, const std::string& word) const;

	const std::unordered_map<uint32_t, Synset>& All(char pos) const;
	// Every lemma of every part of speech, in sorted order.
	std::vector<std::string> Lemmas() const;
	// Whether some meaning writes the word in lower case (names and abbreviations are written capitalised).
	bool IsWrittenLower(const std::string& word) const { return lowerWords.contains(word); }

private:
	bool LoadData(const std::filesystem::path& file, char pos);
	bool LoadIndex(const std::filesystem::path& file, char pos);
	void LoadExceptions(const std::filesystem::path& file, char pos);
	void LoadCounts(const std::filesystem::path& file);

	std::map<char, std::unordered_map<uint32_t, Synset>> synsets;
	std::map<char, std::unordered_map<std::string, std::vector<uint32_t>>> index;
	std::map<char, std::unordered_map<std::string, std::vector<std::string>>> exceptions;
	std::unordered_map<std::string, int> counts;
	std::unordered_map<std::string, std::map<char, int>> posTotals;
	std::unordered_set<std::string> lowerWords;
};

} // namespace Gridwell::Content
