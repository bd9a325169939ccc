#pragma once

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace Gridwell {

// One level of a chapter file: "m" its number in the file, "q" its letters (also the hint),
// "r" its words as written.
struct DestionEntity2 {
	int m = 0;
	std::string q;
	std::vector<std::string> r;
};

// One category of a chapter file: "a" its display name, "l" its levels.
struct LevelFileInfo {
	std::string a;
	std::vector<DestionEntity2> l;
};

// A record of the quotes level files: "a" the sentence, "b" the answer words joined by ",",
// "c" the line shown as the hint.
struct QuoteLevelData {
	std::string a;
	std::string b;
	std::string c;
};

// One playable level. Built on the pool task that parses the level files and handed to the
// main thread; read on the main thread only afterwards.
class LevelData {
public:
	LevelData() = default;
	explicit LevelData(const DestionEntity2& entry);
	// Takes the record's texts instead of copying them.
	explicit LevelData(DestionEntity2&& entry);
	LevelData(const QuoteLevelData& quote, const std::string& id);

	// Takes another level's content, keeping this level's id and numbers.
	void Replace(const LevelData& other);
	// Exact match; callers pass upper case.
	bool IsWordInLevel(const std::string& word) const;
	LevelData Clone(int newLevelNumber) const;
	// The word as written in the file, or the word itself when it has no entry.
	std::string GetDisplayWord(const std::string& word) const;

	std::string Id;
	std::string Letters;
	std::vector<std::string> Words;
	// Upper-case word to its spelling in the file, for the words whose spelling differs.
	std::map<std::string, std::string> Mapping;
	// INT_MIN for a level without words.
	int MaxWordLength = INT_MIN;
	int PackIndex = 0;
	int CategoryNumber = 0;
	int CategoryIndex = 0;
	int LevelIndex = 0;
	int GameLevelNumber = 0;
	int PackLevelNumber = 0;
	int CategoryLevelNumber = 0;
	bool IsLastLevelInCategory = false;
	std::string Hint;

private:
	void AddWord(std::string written);
	void SortWords();
};

class CategoryInfo {
public:
	std::string DisplayName;
	std::vector<LevelData> LevelDatas;
};

// A pack of a mode, shown to the player as a chapter.
class PackInfo {
public:
	std::string PackName;
	int PackageIndex = 0;
	int StartLevelNumber = 0;
	int EndLevelNumber = 0;
	std::vector<CategoryInfo> CategoryInfos;
};

} // namespace Gridwell
