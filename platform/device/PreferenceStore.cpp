#include "platform/device/PreferenceStore.h"

#include "platform/base/Console.h"
#include "platform/base/JsonDepth.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

namespace Engine {

namespace {

using Json = nlohmann::ordered_json;

struct Store {
	std::mutex mutex;
	std::optional<Json> values;
};

Store& Shared() {
	static Store store;
	return store;
}

std::filesystem::path FilePath() {
	return Device::PersistentDataPath() / "prefs.json";
}

Json Parse(std::string_view text) {
	return JsonTooDeepAt(text) ? Json(Json::value_t::discarded) : Json::parse(text, nullptr, false);
}

// A save that a killed run handed over but never renamed into place is newer than the file.
void TakeUpUnfinishedSave(const std::filesystem::path& path) {
	const UnfinishedWrites found =
	    TakeUpUnfinishedWrites(path, [](std::string_view bytes) { return Parse(bytes).is_object(); });
	if (found.takenUp) {
		Console::Log("PreferenceStore: took up the newer preferences " + found.takenUp->string() +
		             " that the last run wrote but had not yet put in place");
	}
	for (const std::filesystem::path& aside : found.keptAside) {
		Console::Warning("PreferenceStore: an unfinished save of the preferences does not read as preferences; "
		                 "kept it as " +
		                 aside.string() + " and ignored it");
	}
}

// The loaded values; call with the store's lock held.
Json& Values() {
	Store& store = Shared();
	if (store.values) {
		return *store.values;
	}
	store.values = Json::object();
	const std::filesystem::path path = FilePath();
	TakeUpUnfinishedSave(path);
	const std::optional<std::string> text = ReadFile(path);
	if (!text) {
		return *store.values;
	}
	Json parsed = Parse(*text);
	if (parsed.is_object()) {
		store.values = std::move(parsed);
		return *store.values;
	}
	// Kept under a new name each time: an earlier kept file is never overwritten.
	const std::optional<std::filesystem::path> aside = KeepFile(path, ".bad");
	Console::Error("PreferenceStore: " + path.string() + " is not a JSON object; kept it as " +
	               (aside ? aside->string() : std::string("nothing (keeping it failed)")) +
	               " and started with no preferences");
	return *store.values;
}

const Json* Find(std::string_view key) {
	Json& values = Values();
	auto found = values.find(key);
	return found == values.end() ? nullptr : &*found;
}

} // namespace

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
	std::lock_guard lock(Shared().mutex);
	const Json* value = Find(key);
	return value && value->is_string() ? value->get<std::string>() : std::string(defaultValue);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
	std::lock_guard lock(Shared().mutex);
	Values()[std::string(key)] = std::string(value);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
	std::lock_guard lock(Shared().mutex);
	const Json* value = Find(key);
	if (!value || !value->is_number_integer()) {
		return defaultValue;
	}
	const int64_t number = value->get<int64_t>();
	return number >= INT32_MIN && number <= INT32_MAX ? static_cast<int>(number) : defaultValue;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
	std::lock_guard lock(Shared().mutex);
	Values()[std::string(key)] = value;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
	std::lock_guard lock(Shared().mutex);
	const Json* value = Find(key);
	if (!value || !value->is_number_float()) {
		return defaultValue;
	}
	// A real past the float range would not convert (undefined); it is no stored float.
	const double number = value->get<double>();
	return std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max() ? static_cast<float>(number)
	                                                                                       : defaultValue;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
	std::lock_guard lock(Shared().mutex);
	// Stored as a double that converts back to exactly this float.
	Values()[std::string(key)] = static_cast<double>(value);
}

bool PreferenceStore::HasKey(std::string_view key) {
	std::lock_guard lock(Shared().mutex);
	return Find(key) != nullptr;
}

void PreferenceStore::DeleteKey(std::string_view key) {
	std::lock_guard lock(Shared().mutex);
	Values().erase(std::string(key));
}

void PreferenceStore::DeleteAll() {
	std::lock_guard lock(Shared().mutex);
	Values() = Json::object();
}

bool PreferenceStore::Save() {
	std::lock_guard lock(Shared().mutex);
	const std::string text = Values().dump(-1, ' ', false, Json::error_handler_t::replace);
	// Written under the lock, so the saves of several threads reach the disk in the order they were made.
	return WriteFileAtomicInOrder(FilePath(), text);
}

void PreferenceStore::ResetForTests() {
	// The next read sees what was saved.
	FinishWritesInOrder();
	std::lock_guard lock(Shared().mutex);
	Shared().values.reset();
}

} // namespace Engine
