/*
 * Finds the resources folder and reads word lists, level files and the dictionary into plain
 * structures for the tests. The level and dictionary readers do not stop at malformed data: they
 * add a line to the caller's problems list, skip the bad piece and go on. Callers must therefore
 * look at problems as well as the result.
 */
#include "ShippedContent.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Gridwell::Content::Testing {

// The fallback is relative, so it depends on the directory the tests are started from.
std::filesystem::path ResourcesFolder() {
	const char* folder = std::getenv("QUILLMOOR_RESOURCES");
	return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::path("resources");
}

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened reads as an
// empty string, with no error.
std::string ReadFile(const std::filesystem::path& file) {
	std::ifstream in(file, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// Only commas separate entries; white space is trimmed at the ends but kept inside. " cat,,dog
// house\n" gives "cat" and "dog house": the empty piece is dropped, and duplicates merge in the
// set.
std::set<std::string> ReadWordFile(const std::filesystem::path& file) {
	std::set<std::string> words;
	std::string text = ReadFile(file);
	std::string piece;
	auto flush = [&]() {
		auto first = piece.find_first_not_of(" \t\r\n");
		auto last = piece.find_last_not_of(" \t\r\n");
		if (first != std::string::npos) {
			words.insert(piece.substr(first, last - first + 1));
		}
		piece.clear();
	};
	for (char c : text) {
		if (c == ',') {
			flush();
		} else {
			piece += c;
		}
	}
	// The last entry has no comma after it, so it is still waiting in piece.
	flush();
	return words;
}

std::vector<ShippedLevel> ParseLevelFile(const std::string& text, const std::string& name,
                                         std::vector<std::string>& problems) {
	std::vector<ShippedLevel> levels;
	// With exceptions off, text that is not JSON gives a discarded value, which is no array and so
	// is reported just below.
	nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
	if (!root.is_array() || root.empty()) {
		problems.push_back(name + ": not a non-empty array of categories");
		return levels;
	}
	for (const auto& category : root) {
		// The contains checks must come first: operator[] on a const object may not be used with a
		// missing key.
		if (!category.is_object() || !category.contains("a") || !category["a"].is_string() ||
		    category["a"].get<std::string>().empty()) {
			problems.push_back(name + ": a category without a display name");
			continue;
		}
		if (!category.contains("l") || !category["l"].is_array() || category["l"].empty()) {
			problems.push_back(name + ": category " + category["a"].get<std::string>() + " has no levels");
			continue;
		}
		for (const auto& level : category["l"]) {
			bool shaped = level.is_object() && level.contains("m") && level["m"].is_number_integer() &&
			              level.contains("q") && level["q"].is_string() && level.contains("r") &&
			              level["r"].is_array() && !level["r"].empty();
			if (!shaped) {
				problems.push_back(name + ": a level record is not {m, q, r}");
				continue;
			}
			ShippedLevel shipped{
			    name, category["a"].get<std::string>(), level["m"].get<int>(), level["q"].get<std::string>(), {}};
			for (const auto& word : level["r"]) {
				if (!word.is_string()) {
					problems.push_back(name + ": level " + std::to_string(shipped.m) + " has a word that is not text");
					// Only the word is dropped; the level stays, even if that leaves it with no
					// words.
					continue;
				}
				shipped.words.push_back(word.get<std::string>());
			}
			levels.push_back(std::move(shipped));
		}
	}
	return levels;
}

std::vector<ShippedLevel> ReadLevelFolder(const std::filesystem::path& folder, std::vector<std::string>& problems) {
	std::vector<std::filesystem::path> files;
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		if (entry.is_regular_file()) {
			files.push_back(entry.path());
		}
	}
	// Directory order is unspecified, so sorting makes the result repeatable. The order is by
	// text, not number: "10.json" comes before "2.json".
	std::sort(files.begin(), files.end());
	std::vector<ShippedLevel> levels;
	for (const auto& file : files) {
		auto parsed = ParseLevelFile(ReadFile(file), file.stem().string(), problems);
		levels.insert(levels.end(), parsed.begin(), parsed.end());
	}
	return levels;
}

// Expects one JSON object on each line. A file that cannot be opened gives an empty map and
// reports no problem, so callers should check that entries came back.
std::map<std::string, std::vector<std::string>> ReadDictionary(const std::filesystem::path& file,
                                                               std::vector<std::string>& problems) {
	std::map<std::string, std::vector<std::string>> entries;
	std::ifstream in(file);
	std::string line;
	while (std::getline(in, line)) {
		if (line.empty()) {
			continue;
		}
		nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
		if (!entry.is_object() || !entry.contains("Word") || !entry["Word"].is_string() ||
		    !entry.contains("Definations") || !entry["Definations"].is_array()) {
			problems.push_back("dictionary line is not {Word, Definations}: " + line.substr(0, 80));
			continue;
		}
		std::vector<std::string> definitions;
		for (const auto& definition : entry["Definations"]) {
			// Definitions that are not text are left out without a report, so a word can end up
			// with an empty list.
			if (definition.is_string()) {
				definitions.push_back(definition.get<std::string>());
			}
		}
		// A word that appears again replaces its earlier definitions; the lists are not joined.
		entries[entry["Word"].get<std::string>()] = definitions;
	}
	return entries;
}

} // namespace Gridwell::Content::Testing
