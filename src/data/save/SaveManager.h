#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Pelkan {

// Keeps the whole saved state in one document mapping each SaveId to its owner's record. Save
// writes it enciphered to "save" in the data folder and, without the access token, as a clear
// copy in the preference store, plus the plain backup keys; both are whole on disk when Save returns,
// and a worker flushes and renames them after, in order (Engine::WriteFileAtomicInOrder). The document
// is read once per run, at the first LoadSave, which first puts in place a whole save a killed run left
// unrenamed. Main thread only. Registered components must live for the whole run.
class SaveManager : public SingleInstanceBase<SaveManager> {
public:
	using BackupData = std::map<std::string, std::string>;

	// Backup keys written at every save, or none; installed by the start-up driver.
	std::function<std::optional<BackupData>()> GetDataFun;

	// Called once per run, on the main thread, when a save reached neither the file nor the clear copy (a
	// read-only or full data folder), so the player can be told.
	std::function<void()> SaveFailed;
	// Another game holds the data folder: this run writes nothing, whatever EnableSave says.
	void SetFolderHeldElsewhere() { folderHeldElsewhere = true; }

	// While off, Save writes nothing and reports the attempt.
	bool EnableSave() const { return enableSave; }
	void SetEnableSave(bool value) { enableSave = value; }

	// Records.
	// Appends to the list written at every save; a repeated id is written once, by the later one.
	void Register(ISaveable* saveable);
	// The record as it was loaded at start-up (never changed by later saves), or null.
	const nlohmann::ordered_json& LoadSave(const ISaveable* saveable);
	const nlohmann::ordered_json& LoadSave(std::string_view saveId);
	void Save();
	// The backup keys of the list that exist in the preference store.
	BackupData LoadImportantData(const std::vector<std::string>& keys) const;

	std::filesystem::path SaveFilePath() const;
	// Keeps the save file as it stands under a new numbered "save.unreadable" name before a save
	// replaces it; the kept path, or none when there is no file or keeping it failed.
	std::optional<std::filesystem::path> KeepUnreadableFile() const;

	// Forgets registrations and the loaded document and switches saving on: a fresh run for tests.
	void ResetForTests();

	static constexpr std::string_view _PlayerFabsSaveKey = "Game_Full_Data";
	// Set while the clear copy holds a newer document than the file (the last file write failed).
	static constexpr std::string_view NEWER_COPY_KEY = "Game_Full_Data_Newer";
	static constexpr std::string_view _LogTag = "SaveManager";
	static constexpr std::string_view UNREADABLE_SUFFIX = ".unreadable";

private:
	// How reading one copy of the document went: loaded (at least one record), damaged (there,
	// but not a document the game wrote), or neither (missing or empty).
	struct Attempt {
		bool loaded = false;
		bool damaged = false;
		std::string reason;
		// A damaged clear copy, to be kept.
		std::string text;
	};

	void Load();
	Attempt LoadFromFile();
	Attempt LoadFromPreferences();
	bool ClearCopyIsNewer() const;
	void KeepDamaged(const Attempt& file, const Attempt& copy);
	void TakeUpUnfinishedSave();
	void FileNotReplaced(const std::filesystem::path& path);
	static void RemoveStaleTemporaryFiles();

	void TellSaveFailed();

	bool enableSave = true;
	bool folderHeldElsewhere = false;
	bool saveFailureTold = false;
	std::vector<ISaveable*> _Saveables;
	nlohmann::ordered_json _SaveData;
	bool _HasLoad = false;
};

} // namespace Pelkan
