#include "data/levels/LevelData.h"

#include "platform/base/Format.h"

#include <algorithm>

namespace Gridwell {

LevelData::LevelData(const DestionEntity2& entry) : Id(std::to_string(entry.m)), Letters(entry.q), Hint(entry.q) {
	for (const auto& word : entry.r)
		AddWord(word);
	SortWords();
}

LevelData::LevelData(const QuoteLevelData& quote, const std::string& id) : Id(id), Letters(quote.a), Hint(quote.c) {
	// Quotes keep the sentence order of their words.
	for (const auto& piece : Engine::Format::Split(quote.b, ','))
		AddWord(piece);
}

void LevelData::AddWord(const std::string& written) {
	std::string upper = Engine::Format::Upper(written);
	Mapping[upper] = written;
	MaxWordLength = std::max(MaxWordLength, static_cast<int>(upper.size()));
	Words.push_back(std::move(upper));
}

void LevelData::SortWords() {
	// Stable, so words of equal length keep their file order from run to run.
	std::stable_sort(Words.begin(), Words.end(),
	                 [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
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
