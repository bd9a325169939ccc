/*
 * Runs the singleton SaveManager through whole save and load cycles in a scratch folder and checks
 * the two places a save goes: the file named save, and the clear copy in the preferences under
 * Game_Full_Data. Tests register Saveable records, call Save, then inspect those places or call
 * NewRun and load again as a restarted process would. File writes finish on a writer behind the
 * caller, so a test that looks at the file waits for Engine::FinishWritesInOrder. Later tests
 * damage, block or half-finish the files by hand and check which copy wins and what is kept beside
 * it.
 */
#include "data/save/SaveManager.h"

#include "core/framework/EventLog.h"
#include "data/save/FileHelper.h"
#include "data/save/SecurityHelper.h"
#include "platform/base/Console.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Pelkan;
using Engine::PreferenceStore;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// A record whose id and content the test sets directly. Register is given its address and a later
// Save asks for the data again, so a test can change record between saves. The object has to
// outlive the last Save after its registration.
class Saveable : public ISaveable {
public:
	Saveable(std::string id, Json record) : id(std::move(id)), record(std::move(record)) {}
	std::string SaveId() const override { return id; }
	Json GetSaveData() override { return record; }

	std::string id;
	Json record;
};

class SaveManagerTest : public testing::Test {
protected:
	// The data path is set before NewRun, so the preferences and the manager are reset with the
	// empty folder already in place.
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-save-");
		fs::remove_all(folder);
		fs::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		NewRun();
	}
	// Both singletons outlive the fixture, so they are reset here as well, or registrations
	// pointing at a finished test's locals would stay behind.
	void TearDown() override {
		NewRun();
		fs::remove_all(folder);
	}

	// What a restart sees: only what reached the disk.
	static void NewRun() {
		PreferenceStore::ResetForTests();
		SaveManager::Instance().ResetForTests();
	}
	static SaveManager& Store() { return SaveManager::Instance(); }
	fs::path SaveFile() const { return folder / "save"; }
	// The default text null parses to a JSON null, so a missing key gives null instead of a parse
	// error.
	static Json ClearCopy() { return Json::parse(PreferenceStore::GetString("Game_Full_Data", "null")); }
	// The file once the writes handed to the disk are in place.
	Json FileDocument() const {
		Engine::FinishWritesInOrder();
		// Call this only after a save that writes the file: the result of the read is dereferenced
		// without a check.
		return Json::parse(*Tools::FileHelper::ReadBinary(SaveFile(), true));
	}

	fs::path folder;
	// Captures the log from the start of the test, so Count and Contains cover everything since
	// then or since the last Clear.
	Engine::Console::Capture console;
};

// Token tells the two places apart, because it is written to the file but left out of the clear
// copy. A load that returns it must have come from the file.
const Json USER = {{"UserId", "u-1"}, {"Token", "secret-token"}, {"PassedLevel", 12}};

} // namespace

// An ordered_json keeps insertion order, so the keys in the document show the order of
// registration. themes is registered before user, the reverse of their declaration. The null
// record keeps its key in the file, but reads back as null, just like an id that was never saved.
TEST_F(SaveManagerTest, ARestartReadsBackWhatWasSavedInRegistrationOrder) {
	Saveable user("UserInfo", USER);
	Saveable themes("ThemeManager", {{"Current", "Forest"}, {"Unlocked", {1, 2}}});
	Saveable empty("LotteryPopup", nullptr);
	Store().Register(&themes);
	Store().Register(&user);
	Store().Register(&empty);
	Store().Save();

	std::vector<std::string> order;
	Json saved = FileDocument();
	for (const auto& [key, value] : saved.items()) {
		order.push_back(key);
	}
	EXPECT_EQ(order, (std::vector<std::string>{"ThemeManager", "UserInfo", "LotteryPopup"}));
	EXPECT_EQ(FileDocument()["UserInfo"]["Token"], "secret-token");
	EXPECT_FALSE(ClearCopy()["UserInfo"].contains("Token"));
	EXPECT_EQ(ClearCopy()["ThemeManager"], themes.record);

	NewRun();
	// USER includes the token, so equality here also shows that the file was used and not the
	// clear copy.
	EXPECT_EQ(Store().LoadSave(&user), USER);
	EXPECT_EQ(Store().LoadSave("ThemeManager"), themes.record);
	EXPECT_TRUE(Store().LoadSave("LotteryPopup").is_null());
	EXPECT_TRUE(Store().LoadSave("Nobody").is_null());
	EXPECT_TRUE(console.Contains("从文件加载存档数据成功"));
}

// The third Register takes over the slot of the first, so UserInfo stays ahead of QuestsManager
// but carries level 2. Comparing the dumped text checks order and content together.
TEST_F(SaveManagerTest, ALaterRegistrationOfTheSameIdReplacesTheRecordInPlace) {
	Saveable first("UserInfo", {{"PassedLevel", 1}});
	Saveable other("QuestsManager", {{"LastIndex", 3}});
	Saveable second("UserInfo", {{"PassedLevel", 2}});
	Store().Register(&first);
	Store().Register(&other);
	Store().Register(&second);
	Store().Save();
	EXPECT_EQ(FileDocument().dump(), R"({"UserInfo":{"PassedLevel":2},"QuestsManager":{"LastIndex":3}})");
}

// LoadSave keeps answering from the document read at start-up, and Save does not refresh it. After
// 13 is saved the file says 13, while LoadSave still says 12, so current values have to come from
// the registered object.
TEST_F(SaveManagerTest, RecordsStayAsLoadedAtStartUp) {
	Saveable user("UserInfo", USER);
	Store().Register(&user);
	Store().Save();
	NewRun();
	Store().Register(&user);
	EXPECT_EQ(Store().LoadSave(&user)["PassedLevel"], 12);
	user.record["PassedLevel"] = 13;
	Store().Save();
	EXPECT_EQ(Store().LoadSave(&user)["PassedLevel"], 12);
	EXPECT_EQ(FileDocument()["UserInfo"]["PassedLevel"], 13);
}

// With the switch off, Save leaves out all three outputs, the file, the clear copy and the backup
// keys, and raises a single event instead.
TEST_F(SaveManagerTest, SavingSwitchedOffWritesNothingAndReportsIt) {
	Saveable user("UserInfo", USER);
	Store().Register(&user);
	Store().GetDataFun = [] { return SaveManager::BackupData{{"PassedLevel", "12"}}; };
	Store().SetEnableSave(false);
	std::vector<std::string> titles;
	EventLog::Instance().OnExceptionOccurred.Add(
	    [&](const std::string& title, std::exception_ptr e, std::shared_ptr<EventParameters>) {
		    // Title and exception text are joined with a bar so that one string carries both for
		    // the checks below.
		    titles.push_back(title + "|" + EventLog::ExceptionText(e));
	    });
	Store().Save();
	// The handler holds titles by reference and EventLog is a singleton, so a handler left in
	// place would later write to a vector that is gone.
	EventLog::Instance().OnExceptionOccurred.Clear();

	EXPECT_FALSE(fs::exists(SaveFile()));
	EXPECT_FALSE(PreferenceStore::HasKey("Game_Full_Data"));
	EXPECT_FALSE(PreferenceStore::HasKey("PassedLevel"));
	ASSERT_EQ(titles.size(), 1u);
	EXPECT_NE(titles[0].find("禁止保存数据|"), std::string::npos);
	EXPECT_NE(titles[0].find("初始化错误"), std::string::npos);
}

// An empty object and a null both count as no data. With nothing else registered, no document is
// written and an error is logged, yet the backup provider still runs. Coins was never written, and
// LoadImportantData leaves it out of the result instead of returning it empty.
TEST_F(SaveManagerTest, WithoutRecordsOnlyTheBackupKeysAreWritten) {
	Saveable empty("UserInfo", Json::object());
	Saveable none("ThemeManager", nullptr);
	Store().Register(&empty);
	Store().Register(&none);
	Store().GetDataFun = [] { return SaveManager::BackupData{{"PassedLevel", "3"}, {"HasPurchaseVip", "False"}}; };
	Store().Save();
	EXPECT_TRUE(console.Contains("[ERROR][SaveManager] 没有可保存的数据"));
	EXPECT_FALSE(fs::exists(SaveFile()));
	EXPECT_FALSE(PreferenceStore::HasKey("Game_Full_Data"));

	NewRun();
	EXPECT_EQ(Store().LoadImportantData({"PassedLevel", "HasPurchaseVip", "Coins"}),
	          (SaveManager::BackupData{{"HasPurchaseVip", "False"}, {"PassedLevel", "3"}}));
}

TEST_F(SaveManagerTest, AProviderWithNothingToBackUpLeavesOlderKeys) {
	Saveable user("UserInfo", USER);
	Store().Register(&user);
	Store().GetDataFun = [] { return SaveManager::BackupData{{"PassedLevel", "12"}, {"Coins", "40"}}; };
	Store().Save();
	// Three ways to have nothing to back up: an empty set, no value, and no provider at all. None
	// of them may erase the keys from the first save. The element type is spelled out because the
	// two lambdas and nullptr share no common type.
	for (auto provider : std::vector<std::function<std::optional<SaveManager::BackupData>()>>{
	         [] { return SaveManager::BackupData{}; }, [] { return std::nullopt; }, nullptr}) {
		Store().GetDataFun = provider;
		Store().Save();
	}
	NewRun();
	EXPECT_EQ(Store().LoadImportantData({"PassedLevel", "Coins"}),
	          (SaveManager::BackupData{{"Coins", "40"}, {"PassedLevel", "12"}}));
}

// Each row prepares one pair of file and clear copy, loads as a new run, and checks the record
// returned, what was kept under an .unreadable name, and the warning. An empty file or one holding
// {} counts as absent, not damaged, so nothing is kept. Damage to the copy goes unreported when
// the file is good.
TEST_F(SaveManagerTest, LoadFallsBackToTheClearCopyWhenTheFileIsUnusableAndKeepsWhatIsDamaged) {
	const Json fileRecord = {{"From", "file"}};
	const Json copyRecord = {{"From", "copy"}};
	enum class File { Missing, Empty, EmptyObject, Garbage, PlainJson, NotAnObject, WrongRecord, TooDeep, Good };
	enum class Copy { Missing, Empty, Garbage, Good };
	struct Case {
		const char* name;
		File file;
		Copy copy;
		// Null means that neither place holds a usable record, so the load has to return null.
		const Json* expected;
		bool keepsFile;
		bool keepsCopy;
	};
	const Case cases[] = {
	    {"nothing at all", File::Missing, Copy::Missing, nullptr, false, false},
	    {"only the clear copy", File::Missing, Copy::Good, &copyRecord, false, false},
	    {"empty file", File::Empty, Copy::Good, &copyRecord, false, false},
	    {"file of {}", File::EmptyObject, Copy::Good, &copyRecord, false, false},
	    {"garbage file", File::Garbage, Copy::Good, &copyRecord, true, false},
	    {"a JSON array", File::NotAnObject, Copy::Good, &copyRecord, true, false},
	    {"a record that is no object", File::WrongRecord, Copy::Missing, nullptr, true, false},
	    {"nested too deep", File::TooDeep, Copy::Missing, nullptr, true, false},
	    {"plain JSON file", File::PlainJson, Copy::Missing, &fileRecord, false, false},
	    {"both good", File::Good, Copy::Good, &fileRecord, false, false},
	    {"good file, garbage copy", File::Good, Copy::Garbage, &fileRecord, false, false},
	    {"both garbage", File::Garbage, Copy::Garbage, nullptr, true, true},
	    {"garbage file, empty copy", File::Garbage, Copy::Empty, nullptr, true, false},
	    {"no file, garbage copy", File::Missing, Copy::Garbage, nullptr, false, true},
	};
	const std::string fileDocument = Json{{"UserInfo", fileRecord}}.dump();
	const std::string garbage = "\x01\x02garbage, not a save\xff";
	// Balanced and well formed, with 5000 arrays inside two objects, so it can only be refused for
	// its depth of 5002 and not for its syntax.
	const std::string tooDeep =
	    "{\"UserInfo\":{\"OtherInfo\":" + std::string(5000, '[') + std::string(5000, ']') + "}}";
	for (const Case& c : cases) {
		// Starting each row empty keeps an .unreadable file from one row from satisfying the next.
		// The preferences are cleared separately because they also hold values in memory.
		fs::remove_all(folder);
		fs::create_directories(folder);
		PreferenceStore::DeleteAll();
		switch (c.file) {
		case File::Missing:
			break;
		case File::Empty:
			// The unnamed stream creates the file and closes it at the end of the statement,
			// leaving zero bytes.
			std::ofstream(SaveFile(), std::ios::binary);
			break;
		case File::EmptyObject:
			Tools::FileHelper::SaveBinary(SaveFile(), "{}", true);
			break;
		case File::Garbage:
			std::ofstream(SaveFile(), std::ios::binary) << garbage;
			break;
		case File::WrongRecord:
			// The document is an object, but one record is an array. That is enough to treat the
			// whole file as damaged, although the other record is fine.
			Tools::FileHelper::SaveBinary(SaveFile(), R"({"UserInfo":[1,2],"ThemeManager":{}})", true);
			break;
		case File::TooDeep:
			Tools::FileHelper::SaveBinary(SaveFile(), tooDeep, true);
			break;
		case File::PlainJson:
			// Written without the cipher, and still expected to load without being counted as
			// damaged.
			std::ofstream(SaveFile(), std::ios::binary) << fileDocument;
			break;
		case File::NotAnObject:
			Tools::FileHelper::SaveBinary(SaveFile(), "[1,2]", true);
			break;
		case File::Good:
			Tools::FileHelper::SaveBinary(SaveFile(), fileDocument, true);
			break;
		}
		if (c.copy != Copy::Missing) {
			PreferenceStore::SetString("Game_Full_Data", c.copy == Copy::Empty ? ""
			                                             : c.copy == Copy::Garbage
			                                                 ? "{not json"
			                                                 : Json{{"UserInfo", copyRecord}}.dump());
		}
		// The copy has to reach the disk before NewRun, which drops what is only in memory.
		PreferenceStore::Save();
		// Read before the load, so that the kept file can be compared with the bytes as they were.
		const std::optional<std::string> fileBytes = Engine::ReadFile(SaveFile());
		NewRun();
		console.Clear();
		const Json& loaded = Store().LoadSave("UserInfo");
		if (c.expected == nullptr) {
			EXPECT_TRUE(loaded.is_null()) << c.name;
		} else {
			EXPECT_EQ(loaded, *c.expected) << c.name;
		}
		const std::optional<std::string> keptFile = Engine::ReadFile(folder / "save.unreadable");
		EXPECT_EQ(keptFile.has_value(), c.keepsFile) << c.name;
		if (keptFile) {
			EXPECT_EQ(keptFile, fileBytes) << c.name << ": the kept file is the damaged one, byte for byte";
		}
		EXPECT_EQ(fs::exists(folder / "Game_Full_Data.unreadable"), c.keepsCopy) << c.name;
		// One warning covers a load however many places were damaged: the row with both garbage
		// expects 1, not 2.
		EXPECT_EQ(console.Count("[WARN][SaveManager] The saved game could not be read"),
		          c.keepsFile || c.keepsCopy ? 1u : 0u)
		    << c.name;
		if (c.keepsFile || c.keepsCopy) {
			// A garbage file beside a good copy warns without speaking of a reset; the reset is
			// named only when nothing could be loaded.
			EXPECT_EQ(console.Contains("the profile was reset"), c.expected == nullptr) << c.name;
		}
	}
}

// The folder is not emptied between the two passes, so save.unreadable is already taken in the
// second one. The second file becomes save.unreadable.2 and the first is not overwritten.
TEST_F(SaveManagerTest, EachDamagedLoadKeepsItsFileUnderANewNameAndStaleTemporaryFilesGo) {
	const std::string first = "first damaged file";
	const std::string second = "second damaged file";
	for (const std::string& bytes : {first, second}) {
		std::ofstream(SaveFile(), std::ios::binary) << bytes;
		std::ofstream(folder / ".save.tmp-AbC123") << "half a write";
		// Dated an hour back, so that the load sees it as a leftover and removes it.
		fs::last_write_time(folder / ".save.tmp-AbC123", fs::file_time_type::clock::now() - std::chrono::hours(1));
		NewRun();
		EXPECT_TRUE(Store().LoadSave("UserInfo").is_null());
		EXPECT_FALSE(fs::exists(folder / ".save.tmp-AbC123")) << "left by an earlier run";
	}
	EXPECT_EQ(Engine::ReadFile(folder / "save.unreadable"), first);
	EXPECT_EQ(Engine::ReadFile(folder / "save.unreadable.2"), second);
	EXPECT_TRUE(console.Contains("save.unreadable.2"));
}

// The levels show which place was read: the file holds 12, the failed write leaves 20 only in the
// clear copy, and the last save puts 21 in the file.
TEST_F(SaveManagerTest, AFailedFileWriteKeepsTheOldFileAndTheNextRunLoadsTheNewerCopy) {
	Saveable user("UserInfo", USER);
	Store().Register(&user);
	Store().Save();
	Engine::FinishWritesInOrder();

	// A folder squatting the file's temporary name's target makes the rename fail.
	fs::path moved = folder / "save.kept";
	// The old file is set aside and put back later, so the next run finds it together with the
	// newer clear copy and has to choose.
	fs::rename(SaveFile(), moved);
	fs::create_directories(SaveFile() / "blocker");
	user.record["PassedLevel"] = 20;
	std::vector<std::string> titles;
	EventLog::Instance().OnExceptionOccurred.Add([&](const std::string& title, std::exception_ptr,
	                                                 std::shared_ptr<EventParameters>) { titles.push_back(title); });
	Store().Save();
	// The rename fails on the writer, which reports it.
	Engine::FinishWritesInOrder();
	EventLog::Instance().OnExceptionOccurred.Clear();
	ASSERT_EQ(titles.size(), 1u);
	EXPECT_EQ(titles[0], "保存数据到文件[" + SaveFile().string() + "]");
	EXPECT_EQ(ClearCopy()["UserInfo"]["PassedLevel"], 20);

	fs::remove_all(SaveFile());
	fs::rename(moved, SaveFile());
	NewRun();
	EXPECT_EQ(Store().LoadSave("UserInfo")["PassedLevel"], 20);

	// Once a file write succeeds again, the file (token included) is the newest state.
	Store().Register(&user);
	// user still holds its token in memory, although the clear copy just loaded has none, so this
	// save puts it back into the file.
	user.record["PassedLevel"] = 21;
	Store().Save();
	NewRun();
	EXPECT_EQ(Store().LoadSave("UserInfo"), user.record);
}

// What a run killed after its save returned, and before the writer renamed it, leaves: the newer save, whole,
// beside the older file; or, killed in the middle of handing it over, a cut one. The same for the clear copy.
TEST_F(SaveManagerTest, TheNextRunPutsInPlaceAWholeSaveTheLastRunLeftUnrenamedAndKeepsACutOne) {
	// The name ends in fifteen zeros and the number, which makes sixteen digits as long as number
	// is below 10.
	auto pending = [&](const std::string& file, int number) {
		return folder / ("." + file + ".pending-" + std::string(15, '0') + std::to_string(number));
	};
	const std::string older = Json{{"UserInfo", {{"PassedLevel", 4}}}}.dump();
	const std::string newer = Json{{"UserInfo", {{"PassedLevel", 5}}}}.dump();
	// Gives the enciphered bytes of a document, so that a pending save can be laid down without
	// going through SaveManager.
	auto enciphered = [](const std::string& document) {
		Engine::Bytes bytes = Tools::SecurityHelper::DesEncrypt(Engine::Bytes(document.begin(), document.end()));
		return std::string(bytes.begin(), bytes.end());
	};
	struct Case {
		const char* name;
		std::vector<std::string> saves;  // left unrenamed, oldest first
		std::optional<std::string> copy; // the clear copy's unrenamed preferences
		int level;                       // what the next run loads
		// Counts pending saves of the file only. Cut preferences are not announced this way, so
		// the last row expects 0.
		int tornSaves;
	};
	// Sixteen bytes of the enciphered form of a 30-character document, so the end of the record is
	// missing.
	const std::string cut = enciphered(newer).substr(0, 16);
	// Level 5 means a pending save was used, level 4 that the older state stood. With a whole save
	// as number 1 and a cut one as number 2, the whole one is still used, giving 5, and the cut
	// one is set aside.
	const Case cases[] = {
	    {"a whole newer save", {enciphered(newer)}, std::nullopt, 5, 0},
	    {"a whole newer save written in the clear", {newer}, std::nullopt, 5, 0},
	    {"a save cut short", {cut}, std::nullopt, 4, 1},
	    {"a whole save and a later cut one", {enciphered(newer), cut}, std::nullopt, 5, 1},
	    {"a save that deciphers to no document", {enciphered("{\"UserInfo\":{\"Pass")}, std::nullopt, 4, 1},
	    {"both whole, the copy marked newer",
	     {enciphered(newer)},
	     Json{{"Game_Full_Data", newer}, {"Game_Full_Data_Newer", "True"}}.dump(),
	     5,
	     0},
	    {"the copy's preferences cut short", {}, std::string("{\"Game_Full_Data\":\"{\\\"Us"), 4, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fs::remove_all(folder);
		fs::create_directories(folder);
		// File and clear copy both start at level 4, so a 5 can only come from a pending file.
		Tools::FileHelper::SaveBinary(SaveFile(), older, true);
		ASSERT_TRUE(Engine::WriteFileAtomic(folder / "prefs.json", Json{{"Game_Full_Data", older}}.dump()));
		for (size_t i = 0; i < c.saves.size(); ++i) {
			ASSERT_TRUE(Engine::WriteFileAtomic(pending("save", static_cast<int>(i) + 1), c.saves[i]));
		}
		if (c.copy) {
			ASSERT_TRUE(Engine::WriteFileAtomic(pending("prefs.json", 1), *c.copy));
		}
		NewRun();
		console.Clear();
		EXPECT_EQ(Store().LoadSave("UserInfo")["PassedLevel"], c.level);
		EXPECT_EQ(console.Contains("[INFO][SaveManager] The last run was stopped while its save reached the disk"),
		          c.level == 5);
		EXPECT_EQ(console.Count("is not whole; it was ignored and kept as"), static_cast<size_t>(c.tornSaves));
		if (c.tornSaves > 0) {
			// In the rows with a torn save it is the last in the list, so back() is the one to
			// find here.
			EXPECT_EQ(Engine::ReadFile(folder / "save.torn"), c.saves.back());
		}
		// No row leaves more than two pending files of a kind. Used or refused, they must be gone
		// after the load, or the next run would meet them again.
		for (int i = 1; i <= 2; ++i) {
			EXPECT_FALSE(fs::exists(pending("save", i)));
			EXPECT_FALSE(fs::exists(pending("prefs.json", i)));
		}
		// What was put in place stays: the run after finds the same.
		NewRun();
		EXPECT_EQ(Store().LoadSave("UserInfo")["PassedLevel"], c.level);
	}
}
