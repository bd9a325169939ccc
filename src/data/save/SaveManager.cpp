#include "data/save/SaveManager.h"

#include "core/framework/EventLog.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/save/FileHelper.h"
#include "data/save/SecurityHelper.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"

#include <stdexcept>

namespace Pelkan {

namespace {

using JsonValue = nlohmann::ordered_json;
using Engine::PreferenceStore;

const JsonValue& NullRecord() {
	static const JsonValue none;
	return none;
}

// The document without the player's access token, for the clear copy and the debug log.
JsonValue WithoutToken(JsonValue document) {
	if (document.is_object()) {
		auto user = document.find("UserInfo");
		if (user != document.end() && user->is_object()) {
			user->erase("Token");
		}
	}
	return document;
}

JsonValue ParseDocument(std::string_view text) {
	JsonValue document = JsonValue::parse(text);
	if (!document.is_object()) {
		throw std::invalid_argument("the save document is not a JSON object");
	}
	return document;
}

void Report(std::string_view title) {
	EventLog::Instance().ReportException(SaveManager::_LogTag, title, std::current_exception());
}

} // namespace

void SaveManager::Register(ISaveable* saveable) {
	if (saveable == nullptr) {
		Log::Error(_LogTag, "Register called without a component; ignored");
		return;
	}
	_Saveables.push_back(saveable);
}

const JsonValue& SaveManager::LoadSave(const ISaveable* saveable) {
	if (saveable == nullptr) {
		return NullRecord();
	}
	return LoadSave(saveable->SaveId());
}

const JsonValue& SaveManager::LoadSave(std::string_view saveId) {
	if (!_HasLoad) {
		Load();
		_HasLoad = true;
	}
	if (!_SaveData.is_object()) {
		return NullRecord();
	}
	auto found = _SaveData.find(saveId);
	return found != _SaveData.end() ? *found : NullRecord();
}

std::filesystem::path SaveManager::SaveFilePath() const {
	return std::filesystem::path(Engine::Device::PersistentDataPath()) / "save";
}

void SaveManager::Load() {
	// A failed file write leaves the older file whole and the newer document in the clear copy.
	if (ClearCopyIsNewer()) {
		Log::Info(_LogTag, "The last file write failed; loading the newer document of the preference store first");
		if (LoadFromPreferences()) {
			return;
		}
	}
	if (LoadFromFile()) {
		Log::Info(_LogTag, "从文件加载存档数据成功");
		return;
	}
	Log::Info(_LogTag, "Loading the save file failed; reading the preference store next");
	LoadFromPreferences();
}

bool SaveManager::ClearCopyIsNewer() const {
	try {
		return PreferenceStore::HasKey(std::string(NEWER_COPY_KEY)) &&
		       PreferenceStore::HasKey(std::string(_PlayerFabsSaveKey));
	} catch (...) {
		return false;
	}
}

bool SaveManager::LoadFromFile() {
	std::filesystem::path path = SaveFilePath();
	std::error_code error;
	if (!std::filesystem::exists(path, error)) {
		return false;
	}
	try {
		Log::Info(_LogTag, "从[" + path.string() + "]加载数据");
		std::optional<std::string> text = Tools::FileHelper::ReadBinary(path, true);
		if (!text || text->empty()) {
			Log::Error(_LogTag, "读取存档数据为空");
			return false;
		}
		JsonValue document = ParseDocument(*text);
		if (Log::LogLevel() >= LogType::Debug) {
			Log::DebugLog(_LogTag, "读取的存档数据:" + WithoutToken(document).dump());
		}
		_SaveData = std::move(document);
		return !_SaveData.empty();
	} catch (...) {
		Report("读取存档数据");
		return false;
	}
}

bool SaveManager::LoadFromPreferences() {
	try {
		std::string key(_PlayerFabsSaveKey);
		if (!PreferenceStore::HasKey(key)) {
			Log::Info(_LogTag, "The preference store has no key Game_Full_Data; nothing to load");
			return false;
		}
		std::string text = PreferenceStore::GetString(key, "");
		if (text.empty()) {
			Log::Info(_LogTag, "The preference store holds an empty document");
			return false;
		}
		try {
			_SaveData = ParseDocument(text);
		} catch (...) {
			Report("解析偏好存储中的存档数据失败");
			return false;
		}
		return !_SaveData.empty();
	} catch (...) {
		Report("读取存档数据");
		return false;
	}
}

void SaveManager::Save() {
	if (!enableSave) {
		EventLog::Instance().ReportException(_LogTag, "禁止保存数据",
		                                     std::make_exception_ptr(std::runtime_error("初始化错误")));
		return;
	}
	try {
		// Backup keys first: they are written even when there is no record to save.
		if (GetDataFun) {
			if (std::optional<BackupData> backup = GetDataFun()) {
				for (const auto& [key, value] : *backup) {
					PreferenceStore::SetString(key, value);
				}
			}
		}

		JsonValue document = JsonValue::object();
		std::size_t total = 0;
		for (ISaveable* saveable : _Saveables) {
			JsonValue record = saveable->GetSaveData();
			if (record.is_object()) {
				total += record.size();
			}
			document[saveable->SaveId()] = std::move(record);
		}
		if (total == 0) {
			Log::Error(_LogTag, "没有可保存的数据");
			PreferenceStore::Save();
			return;
		}

		std::filesystem::path path = SaveFilePath();
		Log::Info(_LogTag, "保存数据到[" + path.string() + "]");
		std::string text = Json::JSon::Serialize(document);
		std::string clearText = Json::JSon::Serialize(WithoutToken(document));

		bool isFileWritten = false;
		try {
			// Without a working cipher the file would hold the access token in the clear.
			bool canEncipher = Tools::SecurityHelper::CanEncipher();
			if (!canEncipher) {
				Log::Error(_LogTag, "The cipher is unavailable: the save file is written without the access token");
			}
			Tools::FileHelper::SaveBinary(path, canEncipher ? text : clearText, true);
			isFileWritten = true;
		} catch (...) {
			Report("保存数据到文件[" + path.string() + "]");
		}

		PreferenceStore::SetString(std::string(_PlayerFabsSaveKey), clearText);
		// The marker of an earlier failed write goes only once the new file is in place: cleared before,
		// a kill during the write would leave the next load preferring the older file.
		if (!isFileWritten) {
			PreferenceStore::SetString(std::string(NEWER_COPY_KEY), "True");
		} else if (PreferenceStore::HasKey(std::string(NEWER_COPY_KEY))) {
			PreferenceStore::DeleteKey(std::string(NEWER_COPY_KEY));
		}
		// The clear copy and its marker reach the disk together, in one atomic write.
		PreferenceStore::Save();
	} catch (...) {
		Report("保存数据");
	}
}

SaveManager::BackupData SaveManager::LoadImportantData(const std::vector<std::string>& keys) const {
	BackupData found;
	for (const std::string& key : keys) {
		if (PreferenceStore::HasKey(key)) {
			found[key] = PreferenceStore::GetString(key, "");
		}
	}
	return found;
}

void SaveManager::ResetForTests() {
	GetDataFun = nullptr;
	enableSave = true;
	_Saveables.clear();
	_SaveData = JsonValue();
	_HasLoad = false;
}

} // namespace Pelkan
