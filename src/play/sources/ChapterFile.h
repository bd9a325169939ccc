#pragma once

#include "data/levels/LevelData.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Gridwell {

// A chapter level file that cannot be used as a whole.
class ChapterFileError : public std::runtime_error {
public:
	using std::runtime_error::runtime_error;
};

// The chapter file format shared by the normal and daily sources: a JSON array of categories
// {"a": name, "l": [{"m": id, "q": hint, "r": [words]}]}; other keys are not read. Any thread.
class ChapterFile {
public:
	// The longest level word kept; a longer one, or one with a character a board cell cannot hold (outside
	// the basic plane, or not UTF-8), is left out of its level with a warning.
	static constexpr int MAX_WORD_LETTERS = 20;

	// Empty for JSON null or an empty array. Throws ChapterFileError for malformed text, a record
	// of the wrong shape or a category without levels, so one bad chapter is refused whole.
	static std::vector<LevelFileInfo> Parse(std::string_view text);
	// Whether the text is a chapter with at least one category; why not, in the reason.
	static bool IsChapter(std::string_view text, std::string& reason);

	// The text resources directly inside a folder of the game's resources, by name without
	// extension, released once read; empty when the folder is missing. Main thread.
	static std::map<std::string, std::string> LoadTextResources(const std::string& folder);
	// The files with one of the extensions directly inside a folder on disk, by name.
	static std::map<std::string, std::string> LoadFolder(const std::filesystem::path& folder,
	                                                     const std::vector<std::string>& extensions);
};

} // namespace Gridwell
