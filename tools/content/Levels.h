#pragma once

#include "Random.h"
#include "Themes.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Gridwell::Content {

// One level as the level files hold it: its number, its hint and its words (upper case).
struct LevelRecord {
	int m = 0;
	std::string q;
	std::vector<std::string> r;
};

// One category of a level file: display name and levels in play order.
struct CategoryRecord {
	std::string a;
	std::vector<LevelRecord> l;
};

using LevelFile = std::vector<CategoryRecord>;

// How hard a level is: how many words and how long the longest may be.
struct LevelShape {
	int words = 3;
	int maxLength = 4;
	bool needsLongWord = false; // one word must be at least maxLength - 1 letters
};

// The shape of level number n of a run of total levels: about three short words at the start, twelve or
// more words of up to nine letters at the end.
LevelShape ShapeOfLevel(int n, int total, Random& random);

// Builds level files from themes. One builder makes every level product of a run, so that no two levels
// anywhere share a word set and words and themes are spread over the whole game.
class LevelBuilder {
public:
	LevelBuilder(const std::vector<Theme>& themes, Random random);

	// Chapters of normal play, levels numbered from 1 across the chapters.
	std::vector<LevelFile> BuildChapters(int chapters, int levelsPerChapter);
	// Daily levels numbered 1 to count, in files of perFile levels. Level 1 is made from firstTheme: it holds
	// firstWord and the letters of bonusWord, which is not one of its words. Empty when that cannot be done.
	std::vector<LevelFile> BuildDaily(int count, int perFile, const Theme& firstTheme, const std::string& firstWord,
	                                  const std::string& bonusWord);
	// Replacement levels for level numbers 1 to total, of the same shapes, in files of perFile levels.
	std::vector<LevelFile> BuildBackup(int total, int perFile);

private:
	bool BuildFirstDaily(const Theme& theme, const std::string& firstWord, const std::string& bonusWord,
	                     CategoryRecord& category);
	bool BuildCategory(const Theme& theme, const std::vector<LevelShape>& shapes, int firstNumber, int slot,
	                   CategoryRecord& category);
	const Theme* ChooseTheme(const std::vector<LevelShape>& shapes, int slot);
	bool Fits(const Theme& theme, const std::vector<LevelShape>& shapes) const;
	std::vector<std::string> PickWords(const Theme& theme, const LevelShape& shape,
	                                   const std::map<std::string, int>& inCategory, int attempt);
	std::vector<LevelFile> BuildRun(std::vector<LevelShape> shapes, int firstNumber, int perFile,
	                                int levelsPerCategoryLow, int levelsPerCategoryHigh);
	static std::string Hint(const Theme& theme, int index);

	const std::vector<Theme>& themes;
	Random random;
	Random shapeStream;
	std::set<std::string> usedSets;
	std::map<std::string, int> wordUse;
	std::map<std::string, int> themeUse;
	std::map<std::string, int> themeLastSlot;
	int slots = 0;
};

// The sorted, comma-joined word set of a level, upper case: two levels with the same key repeat each other.
std::string WordSetKey(std::vector<std::string> words);

} // namespace Gridwell::Content
