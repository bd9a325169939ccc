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
	int maxRank = 30000;        // rarest spoken-frequency rank a word may have
	bool firstSession = false;  // the player's first levels: only the most familiar themes
};

// How often one word may stand in the levels of one product (the chapters, the daily or the backup levels),
// how many categories of one product one theme (and so one name) may make, and how many words two
// consecutive levels may share.
constexpr int MAX_WORD_USES = 12;
constexpr int MAX_THEME_USES = 4;
// The most categories one name stands for in one product. The builder aims at MAX_THEME_USES and goes past it
// only where no other theme has the common words a long level needs, and never past this: a word may rather
// come back a little more often than a name.
constexpr int MAX_NAME_USES = 24;
constexpr int MAX_SHARED_WITH_PREVIOUS = 1;
// A category name comes back only after this many levels of other names.
constexpr int MIN_NAME_GAP = 100;
// Where a theme runs short, its words may go this far over the use limit rather than make a category of one
// or two levels.
constexpr int MAX_CAP_SLACK = 0;
// The rarest words by chapter band: chapters 1-10, 11-50 and the rest.
constexpr int FIRST_BAND_RANK = 10000;
constexpr int MIDDLE_BAND_RANK = 20000;
constexpr int LAST_BAND_RANK = 40000;
constexpr int FIRST_SESSION_LEVELS = 50;

// The shape of level number n of a run of total levels: about three short words at the start, up to twelve
// words of up to nine letters at the end.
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
	bool BuildCategory(const Theme& theme, const std::vector<LevelShape>& shapes, int firstNumber,
	                   CategoryRecord& category);
	const Theme* ChooseTheme(const std::vector<LevelShape>& shapes, int firstLevel);
	bool Fits(const Theme& theme, const std::vector<LevelShape>& shapes) const;
	std::vector<std::string> PickWords(const Theme& theme, const LevelShape& shape,
	                                   const std::map<std::string, int>& inCategory,
	                                   const std::vector<std::string>& previous, int attempt);
	int Usable(const Theme& theme, const LevelShape& shape, bool& hasLong) const;
	void StartProduct();
	std::vector<LevelFile> BuildRun(std::vector<LevelShape> shapes, int firstNumber, int perFile,
	                                int levelsPerCategoryLow, int levelsPerCategoryHigh);
	static std::string Hint(const Theme& theme, int index);

	const std::vector<Theme>& themes;
	Random random;
	Random shapeStream;
	std::set<std::string> usedSets;
	std::map<std::string, int> wordUse;
	std::map<std::string, int> themeUse;       // categories made, so uses of the theme's name
	std::map<std::string, int> themeFailures;  // categories the theme could not make
	std::map<std::string, int> themeLastLevel; // the number of the last level of the theme's latest category
	std::vector<std::string> previousLevel;    // lower case, the last level made in this product
	int capSlack = 0;                          // words of this category may go this far over the use limit
};

// The sorted, comma-joined word set of a level, upper case: two levels with the same key repeat each other.
std::string WordSetKey(std::vector<std::string> words);

} // namespace Gridwell::Content
