#include "play/sources/ChapterFile.h"

#include "core/framework/JSon.h"
#include "platform/device/AtomicFile.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <system_error>

namespace Gridwell {

using Json = Pelkan::Json::JSon::Value;

namespace {

const Json* Member(const Json& record, const char* key) {
	auto found = record.find(key);
	return found == record.end() || found->is_null() ? nullptr : &*found;
}

std::string TextMember(const Json& record, const char* key) {
	const Json* value = Member(record, key);
	if (!value) {
		return {};
	}
	if (!value->is_string()) {
		throw ChapterFileError(std::string("\"") + key + "\" is not a text");
	}
	return value->get<std::string>();
}

DestionEntity2 ReadLevel(const Json& record) {
	if (!record.is_object()) {
		throw ChapterFileError("a level record is not an object");
	}
	DestionEntity2 level;
	const Json* id = Member(record, "m");
	if (id) {
		if (!id->is_number_integer()) {
			throw ChapterFileError("\"m\" is not a whole number");
		}
		level.m = id->get<int>();
	}
	level.q = TextMember(record, "q");
	const Json* words = Member(record, "r");
	if (!words || !words->is_array()) {
		throw ChapterFileError("level " + std::to_string(level.m) + " has no word list");
	}
	for (const Json& word : *words) {
		if (!word.is_string()) {
			throw ChapterFileError("level " + std::to_string(level.m) + " has a word that is not a text");
		}
		level.r.push_back(word.get<std::string>());
	}
	return level;
}

LevelFileInfo ReadCategory(const Json& record) {
	if (!record.is_object()) {
		throw ChapterFileError("a category record is not an object");
	}
	LevelFileInfo category;
	category.a = TextMember(record, "a");
	const Json* levels = Member(record, "l");
	if (!levels || !levels->is_array() || levels->empty()) {
		throw ChapterFileError("category \"" + category.a + "\" has no levels");
	}
	for (const Json& level : *levels) {
		category.l.push_back(ReadLevel(level));
	}
	return category;
}

} // namespace

std::vector<LevelFileInfo> ChapterFile::Parse(std::string_view text) {
	Json root;
	try {
		root = Json::parse(text);
	} catch (const Json::exception& error) {
		throw ChapterFileError(std::string("not JSON: ") + error.what());
	}
	std::vector<LevelFileInfo> categories;
	if (root.is_null()) {
		return categories;
	}
	if (!root.is_array()) {
		throw ChapterFileError("not an array of categories");
	}
	for (const Json& record : root) {
		categories.push_back(ReadCategory(record));
	}
	return categories;
}

std::map<std::string, std::string> ChapterFile::LoadTextResources(const std::string& folder) {
	std::map<std::string, std::string> files;
	for (const auto& asset : Engine::Resources::LoadAllText(folder)) {
		files[asset->name] = asset->text;
		// The texts are copied out, so the loaded assets are released at once.
		Engine::Resources::Unload(folder + "/" + asset->name);
	}
	return files;
}

std::map<std::string, std::string> ChapterFile::LoadFolder(const std::filesystem::path& folder,
                                                           const std::vector<std::string>& extensions) {
	std::map<std::string, std::string> files;
	std::error_code error;
	std::filesystem::directory_iterator entries(folder, error);
	if (error) {
		return files;
	}
	for (const auto& entry : entries) {
		const std::filesystem::path& path = entry.path();
		if (!entry.is_regular_file(error) ||
		    std::find(extensions.begin(), extensions.end(), path.extension().string()) == extensions.end()) {
			continue;
		}
		if (std::optional<std::string> text = Engine::ReadFile(path)) {
			files[path.stem().string()] = std::move(*text);
		}
	}
	return files;
}

} // namespace Gridwell
