#pragma once

#include <string>
#include <string_view>

namespace Engine {

// Small named settings kept across runs: one JSON file "prefs.json" in the data folder, read on
// first use and written (atomically, in order, the flush on a worker) by Save. Changes live in
// memory until Save. A save a killed run left unfinished is taken up at the first read. A value read as another kind
// than it was stored gives the default. A file that does not parse (or nests deeper than JSON_MAX_DEPTH) is logged,
// kept aside as "prefs.json.bad"
// (".bad.2" and so on when that exists), and the store starts empty.
// Safe from any thread.
class PreferenceStore {
public:
	static std::string GetString(std::string_view key, std::string_view defaultValue = "");
	static void SetString(std::string_view key, std::string_view value);
	static int GetInt(std::string_view key, int defaultValue = 0);
	static void SetInt(std::string_view key, int value);
	static float GetFloat(std::string_view key, float defaultValue = 0);
	static void SetFloat(std::string_view key, float value);

	static bool HasKey(std::string_view key);
	static void DeleteKey(std::string_view key);
	static void DeleteAll();
	// Returns false when the file could not be written (the values stay in memory). The bytes are on
	// disk, whole, when it returns; FinishWritesInOrder waits for the rename.
	static bool Save();

	// Drops what is in memory, unsaved changes included; the next use reads the current data
	// folder's file.
	static void ResetForTests();
};

} // namespace Engine
