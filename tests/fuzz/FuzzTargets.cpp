/*
 * Feeds raw fuzzer bytes into the app's parsers and loaders, one function per target, and lets
 * crashes, aborts and unexpected exceptions end the process as findings. Most targets spend the
 * first byte on choosing a form and pass the rest on as the payload. They share one per-process
 * Fixture, which redirects the data path and silences logs; targets that go through stored state
 * clear it before planting their input. The table at the end is what the fuzz program searches by
 * name to find its target.
 */
#include "FuzzTargets.h"

#include "app/ServiceLoader.h"
#include "core/framework/JSon.h"
#include "data/cache/CacheHelper.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/save/SecurityHelper.h"
#include "data/settings/ResPath.h"
#include "economy/store/GiftPackageManager.h"
#include "economy/store/PiggyBankManager.h"
#include "economy/store/ProductEntity.h"
#include "modes/daily/CrushGameDailyPuzzleHandler.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "online/cloud/FireBaseManager.h"
#include "online/cloud/ServiceAccountToken.h"
#include "platform/base/Console.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"
#include "platform/sdk/BackendSdk.h"
#include "play/board/BoardData.h"
#include "play/sources/ChapterFile.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "play/words/SecretWordsManager.h"
#include "progression/tournament/GroupLeaderboardManager.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace QuillFuzz {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// A data folder of this process, quiet logs. Made once; removed when the process ends.
struct Fixture {
	fs::path folder;

	Fixture() {
		// In memory where there is a memory file system: the save path syncs every write.
		std::error_code shm;
		// The error_code overload makes a missing /dev/shm answer false instead of throwing, so
		// the temp folder is used.
		const fs::path base = fs::is_directory("/dev/shm", shm) ? fs::path("/dev/shm") : fs::temp_directory_path();
		// The process id keeps fuzz processes running side by side out of each other's files; the
		// removal below drops leftovers of an earlier process with the same id.
		folder = base / ("quill-fuzz-" + std::to_string(::getpid()));
		fs::remove_all(folder);
		fs::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		Engine::PreferenceStore::ResetForTests();
		// Setting the variable to any value, even an empty one, keeps the normal log output for
		// looking into a single input.
		if (std::getenv("QUILL_FUZZ_LOG") == nullptr) {
			Engine::Console::SetSink([](Engine::Console::Channel, std::string_view) {});
		}
		std::atexit([] {
			std::error_code error;
			fs::remove_all(Get().folder, error);
		});
	}

	// The first call builds the folder and redirects the data path, so each target calls this
	// before touching app code.
	static Fixture& Get() {
		static Fixture fixture;
		return fixture;
	}

	// Everything a run left: the data files, kept copies and the preferences in memory.
	void Clear() const {
		// The entries go but the folder itself stays, since the device still points to it as its
		// data path.
		std::error_code error;
		for (const auto& entry : fs::directory_iterator(folder, error)) {
			fs::remove_all(entry.path(), error);
		}
		Engine::PreferenceStore::ResetForTests();
	}

	// Binary mode keeps the bytes exactly as given, and the stream closes on return, so a reader
	// called next sees the whole file.
	void Write(const fs::path& path, std::string_view bytes) const {
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	}
};

std::string_view Text(const std::uint8_t* data, std::size_t size) {
	return {reinterpret_cast<const char*>(data), size};
}

// The form byte and the bytes after it; none for an empty input.
bool Split(const std::uint8_t* data, std::size_t size, int forms, int& form, std::string& rest) {
	// With forms = 3, the bytes 07 61 62 give form 7 % 3 = 1 and rest "ab". A single byte is
	// accepted and leaves rest empty.
	if (size == 0) {
		return false;
	}
	form = data[0] % forms;
	rest.assign(Text(data + 1, size - 1));
	return true;
}

// Enciphering the input first lets it get past the decipher step and reach the parser behind it,
// which random bytes would rarely do.
std::string Enciphered(const std::string& text) {
	Engine::Bytes bytes(text.begin(), text.end());
	bytes = Pelkan::Tools::SecurityHelper::DesEncrypt(bytes);
	return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Form 0 plants the bytes as the save file as they are, form 1 enciphers them first, and form 2
// stores them under the preference key instead.
int Save(const std::uint8_t* data, std::size_t size) {
	const Fixture& fixture = Fixture::Get();
	int form = 0;
	std::string bytes;
	if (!Split(data, size, 3, form, bytes)) {
		return 0;
	}
	// Must come before the input is planted, because clearing also drops the preferences that form
	// 2 writes to.
	fixture.Clear();
	auto& saves = Pelkan::SaveManager::Instance();
	// The manager is a singleton that outlives one input, so it is reset to keep the previous
	// input's save out of this run.
	saves.ResetForTests();
	if (form == 0) {
		fixture.Write(saves.SaveFilePath(), bytes);
	} else if (form == 1) {
		fixture.Write(saves.SaveFilePath(), Enciphered(bytes));
	} else {
		Engine::PreferenceStore::SetString(Pelkan::SaveManager::_PlayerFabsSaveKey, bytes);
	}

	// Declared outside the try because it is serialized below even when ParseData threw partway.
	Gridwell::UserInfo user;
	try {
		// Start-up catches what the profile load throws (and keeps the file); nothing else may.
		user.ParseData(saves.LoadSave(user.SaveId()));
	} catch (const std::exception&) {
	}
	// From here on nothing is caught: an exception from these loaders ends the process and counts
	// as a finding. The three handlers read the same record.
	Gridwell::CrushGameNormalHandler normal;
	normal.LoadData(saves.LoadSave("save_data_grid"));
	Gridwell::CrushGameDailyPuzzleHandler daily;
	daily.LoadData(saves.LoadSave("save_data_grid"));
	Gridwell::QuotesGameHandler quotes;
	quotes.LoadData(saves.LoadSave("save_data_grid"));
	Gridwell::SecretWordsManager::Instance().LoadData(saves.LoadSave("SecretWordsManager"));
	Gridwell::PiggyBankManager::Instance().Initial(Gridwell::PiggyBankParameters{});
	Gridwell::GroupLeaderboardManager::Instance().Initial({});
	Gridwell::GiftPackageManager::Instance().Initial({});
	// What was read is written again at the next save.
	(void)Pelkan::Json::JSon::Serialize(user.GetSaveData());
	(void)Pelkan::Json::JSon::Serialize(normal.GetSaveData());
	return 0;
}

int Levels(const std::uint8_t* data, std::size_t size) {
	int form = 0;
	std::string text;
	if (!Split(data, size, 3, form, text)) {
		return 0;
	}
	// Forms 0 and 1 both fall through to the chapter parser below.
	if (form == 2) {
		// The quotes source catches invalid_argument.
		try {
			(void)Gridwell::QuotesGameHandler::ParseFile(text);
		} catch (const std::invalid_argument&) {
		}
		return 0;
	}
	// Both sources read the chapter format; what they catch is a ChapterFileError.
	try {
		// Walking the result reads the nested levels as well, not just the outer list.
		for (const auto& category : Gridwell::ChapterFile::Parse(text)) {
			for (const auto& level : category.l) {
				(void)level.r.size();
			}
		}
	} catch (const Gridwell::ChapterFileError&) {
	}
	return 0;
}

int Board(const std::uint8_t* data, std::size_t size) {
	// Called only for its set-up; this target uses no files and no form byte.
	Fixture::Get();
	const std::optional<Gridwell::BoardData> board = Gridwell::BoardData::Deserialize(Text(data, size));
	if (!board) {
		return 0;
	}
	const std::string text = board->Serialize();
	const std::optional<Gridwell::BoardData> again = Gridwell::BoardData::Deserialize(text);
	// The first text is compared with the second, not with the input, which may spell the same
	// board differently. The null test comes first so that again is dereferenced only when it
	// holds a board.
	if (!again || !(*again == *board) || again->Serialize() != text) {
		std::abort(); // an accepted board that does not survive its own save
	}
	return 0;
}

int Config(const std::uint8_t* data, std::size_t size) {
	const Fixture& fixture = Fixture::Get();
	int form = 0;
	std::string text;
	if (!Split(data, size, 3, form, text)) {
		return 0;
	}
	if (form == 0) {
		fixture.Clear();
		// ReadAppConfig takes no argument, so the input has to reach it through the file,
		// enciphered.
		fixture.Write(Gridwell::ResPath::AppConfigFileFullName(), Enciphered(text));
		Gridwell::ServiceLoader::ReadAppConfig();
	} else if (form == 1) {
		// Only a reply that could be read is handed on; a rejected one ends the run quietly.
		if (auto values = Engine::BackendSdk::ReadRemoteConfig(text)) {
			Gridwell::ServiceLoader::OnRemoteConfigFetched(std::move(*values));
		}
	} else {
		try {
			(void)Gridwell::ProductEntity::ParseList(text);
		} catch (const std::exception&) {
		}
	}
	return 0;
}

int Replies(const std::uint8_t* data, std::size_t size) {
	Fixture::Get();
	int form = 0;
	std::string text;
	if (!Split(data, size, 6, form, text)) {
		return 0;
	}
	// The callers run these on pool tasks whose failures are caught and reported.
	try {
		// Split was given 6, so form is 0 to 5 and default stands for 5. A new case needs that
		// count raised too.
		switch (form) {
		case 0:
			(void)Pelkan::Tools::ServiceAccountToken::Entity::Parse(text);
			break;
		case 1:
			(void)Gridwell::FireBaseManager::ParseRecord(text, "fuzz").ToString();
			break;
		case 2:
			(void)Gridwell::CommHelper::ReadGeoIpReply(text);
			break;
		case 3:
			(void)Engine::BackendSdk::ReadRemoteConfig(text);
			break;
		case 4:
			(void)Gridwell::CacheHelper::ReadInsertErrors(text);
			break;
		default:
			(void)Gridwell::CacheHelper::ReadDictionaryLine(text);
			break;
		}
	} catch (const std::exception&) {
	}
	return 0;
}

int Preferences(const std::uint8_t* data, std::size_t size) {
	const Fixture& fixture = Fixture::Get();
	fixture.Clear();
	// Written after Clear, which would delete it, and before the first read of the store.
	fixture.Write(fixture.folder / "prefs.json", Text(data, size));
	using Engine::PreferenceStore;
	// Each key is asked for as every type, so a value stored as one type also meets the getters of
	// the others.
	for (const char* key : {"Game_Full_Data", "PassedLevel", "Coins", "FreeToolsTimes", "HasPurchaseVip"}) {
		(void)PreferenceStore::HasKey(key);
		(void)PreferenceStore::GetString(key);
		(void)PreferenceStore::GetInt(key);
		(void)PreferenceStore::GetFloat(key);
	}
	PreferenceStore::SetString("Coins", "1");
	(void)PreferenceStore::Save();
	return 0;
}

// A new target needs a row here; a build whose name matches no row aborts on its first input.
const std::vector<Named>& All() {
	static const std::vector<Named> targets{{"save", &Save},     {"levels", &Levels},   {"board", &Board},
	                                        {"config", &Config}, {"replies", &Replies}, {"preferences", &Preferences}};
	return targets;
}

} // namespace QuillFuzz
