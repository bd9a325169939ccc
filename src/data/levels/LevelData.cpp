#include "data/levels/LevelData.h"

#include "platform/base/Format.h"

#include <algorithm>

namespace Gridwell {

namespace {

// A level's word in upper case, in place. Nearly every word is written so already and stands as it
// is; only spellings that differ are kept, or a catalogue of thousands of levels would hold every
// word twice more.
void PutInUpperCase(std::string& word, std::map<std::string, std::string>& mapping, int& maxWordLength) {
	maxWordLength = std::max(maxWordLength, static_cast<int>(word.size()));
	if (std::none_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
		if (!mapping.empty()) {
			mapping.erase(word);
		}
		return;
	}
	std::string upper = Engine::Format::Upper(word);
	mapping.insert_or_assign(upper, std::move(word));
	word = std::move(upper);
}

} // namespace

LevelData::LevelData(const DestionEntity2& entry) : Id(std::to_string(entry.m)), Letters(entry.q), Hint(entry.q) {
	for (const auto& word : entry.r)
		AddWord(word);
	SortWords();
}

LevelData::LevelData(DestionEntity2&& entry)
    : Id(std::to_string(entry.m)), Letters(entry.q), Words(std::move(entry.r)), Hint(std::move(entry.q)) {
	// The record's word list becomes the level's, without a copy.
	for (std::string& word : Words)
		PutInUpperCase(word, Mapping, MaxWordLength);
	SortWords();
}

LevelData::LevelData(const QuoteLevelData& quote, const std::string& id) : Id(id), Letters(quote.a), Hint(quote.c) {
	// Quotes keep the sentence order of their words.
	for (const auto& piece : Engine::Format::Split(quote.b, ','))
		AddWord(piece);
}

void LevelData::AddWord(std::string written) {
	Words.push_back(std::move(written));
	PutInUpperCase(Words.back(), Mapping, MaxWordLength);
}

void LevelData::SortWords() {
	// Stable, so words of equal length keep their file order from run to run. A level has a
	// handful of words, where insertion beats a merge sort's buffer.
	for (size_t i = 1; i < Words.size(); ++i) {
		std::string word = std::move(Words[i]);
		size_t j = i;
		for (; j > 0 && Words[j - 1].size() > word.size(); --j)
			Words[j] = std::move(Words[j - 1]);
		Words[j] = std::move(word);
	}
}

void LevelData::Replace(const LevelData& other) {
	Letters = other.Letters;
	Hint = other.Hint;
	Words.clear();
	for (const auto& word : other.Words)
		AddWord(word);
	SortWords();
}

bool LevelData::IsWordInLevel(const std::string& word) const {
	return std::find(Words.begin(), Words.end(), word) != Words.end();
}

LevelData LevelData::Clone(int newLevelNumber) const {
	LevelData copy = *this;
	copy.Id = std::to_string(newLevelNumber);
	copy.GameLevelNumber = newLevelNumber;
	return copy;
}

std::string LevelData::GetDisplayWord(const std::string& word) const {
	auto it = Mapping.find(word);
	return it == Mapping.end() ? word : it->second;
}

} // namespace Gridwell
