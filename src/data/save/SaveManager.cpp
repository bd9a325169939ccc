#include "data/save/SaveManager.h"

#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/save/FileHelper.h"
#include "data/save/SecurityHelper.h"
#include "platform/base/Format.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"

#include <stdexcept>

namespace Pelkan {

namespace {

using JsonValue = nlohmann::ordered_json;
using Engine::PreferenceStore;
namespace Format = Engine::Format;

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

// Every record of the game is an object or null; anything else is not a document the game wrote.
JsonValue ParseDocument(std::string_view text) {
	JsonValue document = Json::JSon::Parse(text);
	if (!document.is_object()) {
		throw std::invalid_argument("the save document is not a JSON object");
	}
	for (const auto& [saveId, record] : document.items()) {
		if (!record.is_object() && !record.is_null()) {
			throw std::invalid_argument("the record " + saveId + " is not a JSON object");
		}
	}
	return document;
}

void Report(std::string_view title) {
	EventLog::Instance().ReportException(SaveManager::_LogTag, title, std::current_exception());
}

// Whether the bytes of a save file are a whole document of at least one record: a write cut short
// deciphers to nothing whole, or is no JSON object to its end.
bool IsWholeDocument(std::string_view bytes) {
	Engine::Bytes raw(bytes.begin(), bytes.end());
	if (!raw.empty() && raw.size() % 8 == 0) {
		raw = Tools::SecurityHelper::DesDecrypt(raw);
	}
	try {
		return !ParseDocument(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size())).empty();
	} catch (const std::exception&) {
		return false;
	}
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
	RemoveStaleTemporaryFiles();
	TakeUpUnfinishedSave();
	Attempt file;
	Attempt copy;
	bool copyTried = false;
	// A failed file write leaves the older file whole and the newer document in the clear copy.
	if (ClearCopyIsNewer()) {
		Log::Info(_LogTag, "The last file write failed; loading the newer document of the preference store first");
		copy = LoadFromPreferences();
		copyTried = true;
	}
	if (!copy.loaded) {
		file = LoadFromFile();
		if (file.loaded) {
			Log::Info(_LogTag, "从文件加载存档数据成功");
		} else {
			Log::Info(_LogTag, "Loading the save file failed; reading the preference store next");
			if (!copyTried) {
				copy = LoadFromPreferences();
			}
		}
	}
	KeepDamaged(file, copy);
}

// A damaged file or clear copy is kept byte for byte before the next save replaces it, and the
// player is told once what happened; a document that reads is never touched here.
void SaveManager::KeepDamaged(const Attempt& file, const Attempt& copy) {
	if (!file.damaged && !copy.damaged) {
		return;
	}
	std::vector<std::string> kept;
	std::vector<std::string> reasons;
	if (file.damaged) {
		std::optional<std::filesystem::path> aside = KeepUnreadableFile();
		kept.push_back(aside ? aside->string() : "nowhere (keeping it failed)");
		reasons.push_back("the save file: " + file.reason);
	}
	if (copy.damaged) {
		std::filesystem::path base = std::filesystem::path(Engine::Device::PersistentDataPath()) / _PlayerFabsSaveKey;
		std::optional<std::filesystem::path> aside = Engine::KeepBytes(base, UNREADABLE_SUFFIX, copy.text);
		kept.push_back(aside ? aside->string() : "nowhere (keeping it failed)");
		reasons.push_back("the clear copy: " + copy.reason);
	}
	const bool isReset = !file.loaded && !copy.loaded;
	Log::Warn(_LogTag, "The saved game could not be read (" + Format::Join(reasons, "; ") + "); " +
	                       (isReset ? "the profile was reset" : "the other copy was loaded") +
	                       ", the damaged data is kept as " + Format::Join(kept, " and "));
}

std::optional<std::filesystem::path> SaveManager::KeepUnreadableFile() const {
	std::error_code error;
	if (!std::filesystem::exists(SaveFilePath(), error)) {
		return std::nullopt;
	}
	return Engine::KeepFile(SaveFilePath(), UNREADABLE_SUFFIX);
}

void SaveManager::RemoveStaleTemporaryFiles() {
	const std::filesystem::path folder = Engine::Device::PersistentDataPath();
	if (int removed = Engine::RemoveStaleTemporaryFiles(folder); removed > 0) {
		Log::Info(_LogTag, Format::Fill("Removed {0} temporary files that interrupted writes left in {1}", removed,
		                                folder.string()));
	}
}

// A save handed to the disk just before a kill is whole in its temporary file, only not renamed yet.
void SaveManager::TakeUpUnfinishedSave() {
	const Engine::UnfinishedWrites found = Engine::TakeUpUnfinishedWrites(SaveFilePath(), IsWholeDocument);
	if (found.takenUp) {
		Log::Info(_LogTag, "The last run was stopped while its save reached the disk; the whole newer save " +
		                       found.takenUp->string() + " was put in place");
	}
	for (const std::filesystem::path& aside : found.keptAside) {
		Log::Warn(_LogTag,
		          "A save the last run was stopped in the middle of is not whole; it was ignored and kept as " +
		              aside.string());
	}
}

bool SaveManager::ClearCopyIsNewer() const {
	try {
		return PreferenceStore::HasKey(std::string(NEWER_COPY_KEY)) &&
		       PreferenceStore::HasKey(std::string(_PlayerFabsSaveKey));
	} catch (...) {
		return false;
	}
}

SaveManager::Attempt SaveManager::LoadFromFile() {
	Attempt attempt;
	std::filesystem::path path = SaveFilePath();
	std::error_code error;
	if (!std::filesystem::exists(path, error)) {
		return attempt;
	}
	try {
		Log::Info(_LogTag, "从[" + path.string() + "]加载数据");
		std::optional<std::string> text = Tools::FileHelper::ReadBinary(path, true);
		if (!text || text->empty()) {
			Log::Error(_LogTag, "读取存档数据为空");
			return attempt;
		}
		JsonValue document;
		try {
			document = ParseDocument(*text);
		} catch (const std::exception& failure) {
			attempt.damaged = true;
			attempt.reason = failure.what();
			Report("读取存档数据");
			return attempt;
		}
		if (Log::LogLevel() >= LogType::Debug) {
			Log::DebugLog(_LogTag, "读取的存档数据:" + WithoutToken(document).dump());
		}
		_SaveData = std::move(document);
		attempt.loaded = !_SaveData.empty();
	} catch (const std::exception& failure) {
		// Bytes that cannot even be read are kept too: the disk may give them up later.
		attempt.damaged = true;
		attempt.reason = failure.what();
		Report("读取存档数据");
	}
	return attempt;
}

SaveManager::Attempt SaveManager::LoadFromPreferences() {
	Attempt attempt;
	try {
		std::string key(_PlayerFabsSaveKey);
		if (!PreferenceStore::HasKey(key)) {
			Log::Info(_LogTag, "The preference store has no key Game_Full_Data; nothing to load");
			return attempt;
		}
		std::string text = PreferenceStore::GetString(key, "");
		if (text.empty()) {
			Log::Info(_LogTag, "The preference store holds an empty document");
			return attempt;
		}
		try {
			_SaveData = ParseDocument(text);
		} catch (const std::exception& failure) {
			attempt.damaged = true;
			attempt.reason = failure.what();
			attempt.text = std::move(text);
			Report("解析偏好存储中的存档数据失败");
			return attempt;
		}
		attempt.loaded = !_SaveData.empty();
	} catch (...) {
		Report("读取存档数据");
	}
	return attempt;
}

void SaveManager::Save() {
	if (folderHeldElsewhere) {
		Log::Info(_LogTag, "Another game holds the data folder; nothing is saved");
		return;
	}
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
			// Whole on disk when this returns, so a kill from here on keeps it; the flush and rename wait for
			// no frame.
			Tools::FileHelper::SaveBinaryInOrder(path, canEncipher ? text : clearText, true,
			                                     [this, path](bool replaced) {
				                                     if (!replaced) {
					                                     FileNotReplaced(path);
				                                     }
			                                     });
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
		if (!PreferenceStore::Save() && !isFileWritten) {
			TellSaveFailed();
		}
	} catch (...) {
		Report("保存数据");
		TellSaveFailed();
	}
}

// On the writer's thread: the file kept its older document, so the clear copy is the newer one now. The
// event log takes reports from any thread.
void SaveManager::FileNotReplaced(const std::filesystem::path& path) {
	PreferenceStore::SetString(std::string(NEWER_COPY_KEY), "True");
	PreferenceStore::Save();
	EventLog::Instance().ReportException(
	    _LogTag, "保存数据到文件[" + path.string() + "]",
	    std::make_exception_ptr(std::runtime_error("cannot replace the file " + path.string())));
}

void SaveManager::TellSaveFailed() {
	Log::Error(_LogTag, "The session could not be saved: the data folder is read-only or full");
	if (saveFailureTold) {
		return;
	}
	saveFailureTold = true;
	// Posted, so the notice reaches the main thread from whichever thread wrote.
	InvokeOnMainThread::Action([this] {
		if (SaveFailed) {
			SaveFailed();
		}
	});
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
	Engine::FinishWritesInOrder();
	GetDataFun = nullptr;
	enableSave = true;
	folderHeldElsewhere = false;
	saveFailureTold = false;
	SaveFailed = nullptr;
	_Saveables.clear();
	_SaveData = JsonValue();
	_HasLoad = false;
}

} // namespace Pelkan
