/*
 * Turns the text of a chapter file into category and level records, and collects such texts from
 * the game's resources or from a folder on disk. Parse walks down from the array to the
 * categories, levels and words; a wrong shape on the way throws ChapterFileError and ends the
 * whole parse, while a word no board can hold costs only that word. IsChapter runs the same parse
 * and turns that exception into a reason. The two loaders return texts without looking inside
 * them.
 */
#include "play/sources/ChapterFile.h"

#include "core/framework/Log.h"
#include "play/board/BoardData.h"
#include "platform/device/AtomicFile.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <simdjson.h>
#include <system_error>

namespace Gridwell {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The member's value, or nothing when it is missing or null.
std::optional<element> Member(const simdjson::dom::object& record, std::string_view key) {
	element value;
	if (record.at_key(key).get(value) != simdjson::SUCCESS || value.is_null()) {
		return std::nullopt;
	}
	return value;
}

// An absent member reads as an empty text; a value of another type, such as a number, is an error.
std::string TextMember(const simdjson::dom::object& record, std::string_view key) {
	std::optional<element> value = Member(record, key);
	if (!value) {
		return {};
	}
	std::string_view text;
	if (value->get(text) != simdjson::SUCCESS) {
		throw ChapterFileError("\"" + std::string(key) + "\" is not a text");
	}
	return std::string(text);
}

// Why a level word cannot go on a board, or nothing when it can. Level files come from downloads too: a
// word of thousands of letters would stall the board and the word list for minutes.
std::optional<std::string> Unplayable(std::string_view word) {
	// A letter takes at most four bytes: a longer text is refused before it is decoded.
	if (word.size() > 4 * static_cast<size_t>(ChapterFile::MAX_WORD_LETTERS)) {
		return "it is longer than any board holds";
	}
	// Twenty letters allow 80 bytes, so a word of 60 ASCII letters gets past the byte check and
	// needs this count.
	const std::u16string letters = BoardData::ToBoardWord(word);
	if (letters.size() > static_cast<size_t>(ChapterFile::MAX_WORD_LETTERS)) {
		return "it is longer than any board holds";
	}
	if (letters.empty() || letters.find(u'\uFFFD') != std::u16string::npos) {
		return "a board cell cannot hold one of its characters";
	}
	return std::nullopt;
}

// Cuts a long word to at most 24 bytes for the log, without splitting a UTF-8 character.
std::string Shown(std::string_view word) {
	constexpr size_t SHOWN = 24;
	if (word.size() <= SHOWN) {
		return std::string(word);
	}
	size_t cut = SHOWN;
	// Bytes of the form 10xxxxxx continue a character, so the cut moves back to where one starts.
	// With one ASCII letter followed by three-byte letters, characters start at 1, 4 and so on up
	// to 22, and the cut goes from 24 to 22.
	while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0u) == 0x80u) {
		--cut;
	}
	return std::string(word.substr(0, cut)) + "...";
}

DestionEntity2 ReadLevel(element value) {
	simdjson::dom::object record;
	if (value.get(record) != simdjson::SUCCESS) {
		throw ChapterFileError("a level record is not an object");
	}
	DestionEntity2 level;
	if (std::optional<element> id = Member(record, "m")) {
		int64_t number = 0;
		// A number written as 5.0 is refused although its value is whole. The range test keeps the
		// cast below from changing the id.
		if (id->type() == element_type::DOUBLE || id->get(number) != simdjson::SUCCESS || number < INT_MIN ||
		    number > INT_MAX) {
			throw ChapterFileError("\"m\" is not a whole number");
		}
		level.m = static_cast<int>(number);
	}
	level.q = TextMember(record, "q");
	std::optional<element> words = Member(record, "r");
	simdjson::dom::array list;
	// The list must be there but may be empty, and it can also end up empty when each of its words
	// is left out below.
	if (!words || words->get(list) != simdjson::SUCCESS) {
		throw ChapterFileError("level " + std::to_string(level.m) + " has no word list");
	}
	level.r.reserve(list.size());
	for (element word : list) {
		std::string_view text;
		if (word.get(text) != simdjson::SUCCESS) {
			throw ChapterFileError("level " + std::to_string(level.m) + " has a word that is not a text");
		}
		if (std::optional<std::string> reason = Unplayable(text)) {
			Pelkan::Log::Warn("ChapterFile", "Level " + std::to_string(level.m) + ": the word \"" + Shown(text) +
			                                     "\" (" + std::to_string(text.size()) + " bytes) is left out: " +
			                                     *reason + ".");
			continue;
		}
		level.r.emplace_back(text);
	}
	return level;
}

LevelFileInfo ReadCategory(element value) {
	simdjson::dom::object record;
	if (value.get(record) != simdjson::SUCCESS) {
		throw ChapterFileError("a category record is not an object");
	}
	LevelFileInfo category;
	category.a = TextMember(record, "a");
	std::optional<element> levels = Member(record, "l");
	simdjson::dom::array list;
	if (!levels || levels->get(list) != simdjson::SUCCESS || list.size() == 0) {
		throw ChapterFileError("category \"" + category.a + "\" has no levels");
	}
	category.l.reserve(list.size());
	for (element level : list) {
		category.l.push_back(ReadLevel(level));
	}
	return category;
}

} // namespace

std::vector<LevelFileInfo> ChapterFile::Parse(std::string_view text) {
	// The reader's buffers are kept per thread: a load parses a hundred files one after another.
	thread_local simdjson::dom::parser parser;
	// Elements point into the parser's buffers, which the next parse on this thread overwrites, so
	// the records take copies of every text they keep.
	element root;
	// The parser copies the text into a padded buffer of its own, kept for the next file.
	if (simdjson::error_code error = parser.parse(text.data(), text.size()).get(root)) {
		throw ChapterFileError(std::string("not JSON: ") + simdjson::error_message(error));
	}
	std::vector<LevelFileInfo> categories;
	// This has to come before the array test, which would throw for null.
	if (root.is_null()) {
		return categories;
	}
	simdjson::dom::array list;
	if (root.get(list) != simdjson::SUCCESS) {
		throw ChapterFileError("not an array of categories");
	}
	categories.reserve(list.size());
	for (element record : list) {
		categories.push_back(ReadCategory(record));
	}
	return categories;
}

// The reason is written only when the answer is false. Exceptions other than ChapterFileError pass
// through to the caller.
bool ChapterFile::IsChapter(std::string_view text, std::string& reason) {
	try {
		if (Parse(text).empty()) {
			reason = "no category";
			return false;
		}
		return true;
	} catch (const ChapterFileError& error) {
		reason = error.what();
		return false;
	}
}

std::map<std::string, std::string> ChapterFile::LoadTextResources(const std::string& folder) {
	std::map<std::string, std::string> files;
	// Read straight into the map: the resource cache never holds the texts.
	for (Engine::TextAsset& asset : Engine::Resources::ReadAllText(folder)) {
		files[asset.name] = std::move(asset.text);
	}
	return files;
}

std::map<std::string, std::string> ChapterFile::LoadFolder(const std::filesystem::path& folder,
                                                           const std::vector<std::string>& extensions) {
	std::map<std::string, std::string> files;
	std::error_code error;
	std::filesystem::directory_iterator entries(folder, error);
	// A folder that is missing or cannot be opened gives an empty map, not an exception.
	if (error) {
		return files;
	}
	for (const auto& entry : entries) {
		const std::filesystem::path& path = entry.path();
		// Extensions are compared exactly and with their dot, so ".json" does not match a file
		// ending in ".JSON".
		if (!entry.is_regular_file(error) ||
		    std::find(extensions.begin(), extensions.end(), path.extension().string()) == extensions.end()) {
			continue;
		}
		if (std::optional<std::string> text = Engine::ReadFile(path)) {
			// The key has no extension: of two accepted files that differ only in theirs, the one
			// visited later wins, and the directory order is not specified.
			files[path.stem().string()] = std::move(*text);
		}
	}
	return files;
}

} // namespace Gridwell
