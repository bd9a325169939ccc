#include "core/framework/Log.h"
#include "data/save/FileHelper.h"
#include "data/save/SaveManager.h"
#include "platform/base/Console.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Pelkan;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// A record big enough that a write takes a while, whose parts can be checked against each other.
Json Record(int64_t counter) {
	std::string blob;
	for (int i = 0; i < 400; ++i) {
		blob += std::to_string(counter * 7919 + i) + ",";
	}
	return {{"Counter", counter}, {"Blob", blob}};
}

class Counting : public ISaveable {
public:
	std::string SaveId() const override { return "Crash"; }
	Json GetSaveData() override { return Record(counter); }
	int64_t counter = 0;
};

// A state read back is either nothing yet or one whole record no older than the last one seen.
void ExpectWhole(const Json& record, int64_t& lastSeen, const char* where, int round) {
	if (record.is_null()) {
		EXPECT_EQ(lastSeen, 0) << where << " lost its state in round " << round;
		return;
	}
	ASSERT_TRUE(record.is_object()) << where << " round " << round;
	int64_t counter = record.value("Counter", int64_t{-1});
	EXPECT_TRUE(record == Record(counter)) << where << " is torn in round " << round;
	EXPECT_GE(counter, lastSeen) << where << " went back in round " << round;
	lastSeen = std::max(lastSeen, counter);
}

} // namespace

TEST(SaveManagerCrashTest, AKilledSaveLeavesTheOldOrTheNewStateWhole) {
	fs::path folder = fs::temp_directory_path() / ("quill-crash-" + std::to_string(::getpid()));
	fs::remove_all(folder);
	fs::create_directories(folder);
	Engine::Device::SetPersistentDataPath(folder);
	Engine::Console::Capture quiet;

	std::random_device seedSource;
	unsigned seed = seedSource();
	std::mt19937 random(seed);
	SCOPED_TRACE("seed " + std::to_string(seed));
	int64_t lastLoaded = 0;
	for (int round = 0; round < 25; ++round) {
		Engine::PreferenceStore::ResetForTests();
		SaveManager::Instance().ResetForTests();
		Counting counting;
		SaveManager::Instance().Register(&counting);
		ExpectWhole(SaveManager::Instance().LoadSave(&counting), lastLoaded, "the load", round);
		int64_t fileSeen = lastLoaded;
		if (fs::exists(folder / "save")) {
			ExpectWhole(Json::parse(*Tools::FileHelper::ReadBinary(folder / "save", true))["Crash"], fileSeen,
			            "the file", round);
		}

		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			prctl(PR_SET_PDEATHSIG, SIGKILL);
			// No console lines: a lock held by another thread at the fork would never be released here.
			Log::SetLogLevel(LogType::None);
			counting.counter = lastLoaded;
			for (;;) {
				++counting.counter;
				SaveManager::Instance().Save();
			}
		}
		// The kill lands anywhere inside a save: between the file and the clear copy, mid-write, mid-rename.
		usleep(std::uniform_int_distribution<useconds_t>(200, 15000)(random));
		kill(child, SIGKILL);
		int status = 0;
		waitpid(child, &status, 0);
		EXPECT_TRUE(WIFSIGNALED(status));
	}
	Engine::PreferenceStore::ResetForTests();
	SaveManager::Instance().ResetForTests();
	EXPECT_GT(lastLoaded, 0) << "no save finished in any round";
	fs::remove_all(folder);
}

namespace {

class Sized : public ISaveable {
public:
	std::string SaveId() const override { return "Crash"; }
	Json GetSaveData() override { return {{"Counter", counter}, {"Blob", std::string(size, 'x')}}; }
	int64_t counter = 0;
	size_t size = 10;
};

} // namespace

TEST(SaveManagerCrashTest, AKillDuringTheFileWriteAfterAFailedWriteStillLoadsTheNewerCopy) {
	fs::path folder = fs::temp_directory_path() / ("quill-marker-" + std::to_string(::getpid()));
	fs::remove_all(folder);
	fs::create_directories(folder);
	Engine::Device::SetPersistentDataPath(folder);
	Engine::Console::Capture quiet;
	Engine::PreferenceStore::ResetForTests();
	SaveManager::Instance().ResetForTests();
	Sized record;
	SaveManager::Instance().Register(&record);
	record.counter = 1;
	SaveManager::Instance().Save();
	Engine::FinishWritesInOrder();

	// A failed file write: the clear copy holds the newer state and says so.
	fs::rename(folder / "save", folder / "save.kept");
	fs::create_directories(folder / "save" / "blocker");
	record.counter = 2;
	SaveManager::Instance().Save();
	Engine::FinishWritesInOrder();
	fs::remove_all(folder / "save");
	fs::rename(folder / "save.kept", folder / "save");

	// The next save dies while writing its file: a file-size limit only the big new file passes.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		Log::SetLogLevel(LogType::None);
		rlimit limit{64 * 1024, 64 * 1024};
		setrlimit(RLIMIT_FSIZE, &limit);
		record.counter = 3;
		record.size = 256 * 1024;
		SaveManager::Instance().Save();
		_exit(0);
	}
	int status = 0;
	waitpid(child, &status, 0);
	ASSERT_TRUE(WIFSIGNALED(status)) << "the save was meant to die in its file write";

	Engine::PreferenceStore::ResetForTests();
	SaveManager::Instance().ResetForTests();
	EXPECT_EQ(SaveManager::Instance().LoadSave("Crash")["Counter"], 2) << "the older file was preferred";
	SaveManager::Instance().ResetForTests();
	Engine::PreferenceStore::ResetForTests();
	fs::remove_all(folder);
}
