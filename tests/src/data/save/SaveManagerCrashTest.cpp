#include "core/framework/Log.h"
#include "data/save/FileHelper.h"
#include "data/save/SaveManager.h"
#include "platform/base/Console.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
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

// The saver: saves on and on from the counter it is given, in a process of its own, and says when its first
// save returned. Started through exec, so its writer thread is its own (no thread is started after a fork of a
// process that has threads).
constexpr const char* SAVER_FOLDER = "QUILL_CRASH_SAVER_FOLDER";
constexpr const char* SAVER_FROM = "QUILL_CRASH_SAVER_FROM";
constexpr const char* SAVER_READY_FD = "QUILL_CRASH_SAVER_READY_FD";

[[noreturn]] void RunSaver() {
	Log::SetLogLevel(LogType::None);
	Engine::Console::SetSink([](Engine::Console::Channel, std::string_view) {});
	Engine::Device::SetPersistentDataPath(std::getenv(SAVER_FOLDER));
	Counting counting;
	SaveManager::Instance().Register(&counting);
	counting.counter = std::stoll(std::getenv(SAVER_FROM));
	const int ready = std::stoi(std::getenv(SAVER_READY_FD));
	for (bool first = true;; first = false) {
		++counting.counter;
		SaveManager::Instance().Save();
		if (first) {
			(void)!::write(ready, "1", 1);
			::close(ready);
		}
	}
}

pid_t StartSaver(const fs::path& folder, int64_t from, int& ready) {
	int pipeEnds[2];
	if (::pipe(pipeEnds) != 0) {
		return -1;
	}
	const std::string self = fs::read_symlink("/proc/self/exe").string();
	const pid_t child = ::fork();
	if (child == 0) {
		::close(pipeEnds[0]);
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		::setenv(SAVER_FOLDER, folder.c_str(), 1);
		::setenv(SAVER_FROM, std::to_string(from).c_str(), 1);
		::setenv(SAVER_READY_FD, std::to_string(pipeEnds[1]).c_str(), 1);
		::unsetenv("GTEST_TOTAL_SHARDS");
		::unsetenv("GTEST_SHARD_INDEX");
		const int quiet = ::open("/dev/null", O_WRONLY);
		::dup2(quiet, 1);
		::dup2(quiet, 2);
		::execl(self.c_str(), self.c_str(),
		        "--gtest_filter=SaveManagerCrashTest.AKilledSaveLeavesTheOldOrTheNewStateWhole",
		        static_cast<char*>(nullptr));
		::_exit(127);
	}
	::close(pipeEnds[1]);
	ready = pipeEnds[0];
	return child;
}

} // namespace

TEST(SaveManagerCrashTest, AKilledSaveLeavesTheOldOrTheNewStateWhole) {
	if (std::getenv(SAVER_FOLDER)) {
		RunSaver();
	}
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

		int ready = -1;
		pid_t child = StartSaver(folder, lastLoaded, ready);
		ASSERT_GE(child, 0);
		// Counted from the saver's first save, not from its start-up.
		char byte = 0;
		ASSERT_EQ(::read(ready, &byte, 1), 1) << "the saver did not start saving";
		::close(ready);
		// Its first save (one past the loaded counter) returned: whatever the kill interrupts, no load may give less.
		++lastLoaded;
		// The kill lands anywhere inside a save: between the file and the clear copy, mid-write, mid-rename.
		usleep(std::uniform_int_distribution<useconds_t>(200, 15000)(random));
		kill(child, SIGKILL);
		int status = 0;
		waitpid(child, &status, 0);
		EXPECT_TRUE(WIFSIGNALED(status));
	}
	Engine::PreferenceStore::ResetForTests();
	SaveManager::Instance().ResetForTests();
	Counting last;
	SaveManager::Instance().Register(&last);
	ExpectWhole(SaveManager::Instance().LoadSave(&last), lastLoaded, "the last load", 25);
	Engine::PreferenceStore::ResetForTests();
	SaveManager::Instance().ResetForTests();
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
