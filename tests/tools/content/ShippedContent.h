#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Gridwell::Content::Testing {

// The content folder the tests read: the one named by QUILLMOOR_RESOURCES (CTest sets it), else ./resources.
std::filesystem::path ResourcesFolder();

std::string ReadFile(const std::filesystem::path& file);

// A comma-separated word file read as the game reads it: pieces trimmed, empty pieces dropped.
std::set<std::string> ReadWordFile(const std::filesystem::path& file);

// One level of a chapter-format file, with the file it came from.
struct ShippedLevel {
	std::string file;
	std::string category; // the display name of its category
	int m = 0;
	std::string q;
	std::vector<std::string> words;
};

// Parses every chapter-format file of a folder (not below it) in name order; a file that is not the format
// adds a message to problems.
std::vector<ShippedLevel> ReadLevelFolder(const std::filesystem::path& folder, std::vector<std::string>& problems);

// Parses one chapter-format text; problems get a message per defect.
std::vector<ShippedLevel> ParseLevelFile(const std::string& text, const std::string& name,
                                         std::vector<std::string>& problems);

// The dictionary file read as the game reads it: one entry a line, the word to its definitions.
std::map<std::string, std::vector<std::string>> ReadDictionary(const std::filesystem::path& file,
                                                               std::vector<std::string>& problems);

} // namespace Gridwell::Content::Testing
