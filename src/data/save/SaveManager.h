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
// copy in the preference store, plus the plain backup keys. The document is read once per run,
// at the first LoadSave. Main thread only. Registered components must live for the whole run.
class SaveManager : public SingleInstanceBase<SaveManager> {
public:
	using BackupData = std::map<std::string, std::string>;

	// Backup keys written at every save, or none; installed by the start-up driver.
	std::function<std::optional<BackupData>()> GetDataFun;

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

	// Forgets registrations and the loaded document and switches saving on: a fresh run for tests.
	void ResetForTests();

	static constexpr std::string_view _PlayerFabsSaveKey = "Game_Full_Data";
	// Set while the clear copy holds a newer document than the file (the last file write failed).
	static constexpr std::string_view NEWER_COPY_KEY = "Game_Full_Data_Newer";
	static constexpr std::string_view _LogTag = "SaveManager";

private:
	void Load();
	bool LoadFromFile();
	bool LoadFromPreferences();
	bool ClearCopyIsNewer() const;

	bool enableSave = true;
	std::vector<ISaveable*> _Saveables;
	nlohmann::ordered_json _SaveData;
	bool _HasLoad = false;
};

} // namespace Pelkan
