/*
 * Exercises whole-file writes, line appends, writes queued in order and the recovery of what a
 * killed run left behind, then the helpers that keep outside names within a folder. The file tests
 * run in the fresh folder of DataFolderTest. Pending builds the name of a leftover temporary, and
 * Entries counts a folder's contents so that a stray one shows up. Queued writes complete after
 * the call returns, so the tests call FinishWritesInOrder before they look at the file or at what
 * the callbacks recorded.
 */
#include "platform/device/AtomicFile.h"

#include "DeviceFixture.h"
#include "platform/base/Console.h"
#include "platform/device/SafePath.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace Engine;

using AtomicFile = DataFolderTest;

TEST_F(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
	const std::filesystem::path file = folder / "sub" / "save.json";
	// The folder "sub" does not exist yet, so the write has to create it.
	ASSERT_TRUE(WriteFileAtomic(file, "first"));
	// The explicit length keeps the zero byte; a string made from the bare literal would end after
	// "se".
	ASSERT_TRUE(WriteFileAtomic(file, std::string("se\0cond", 7)));
	EXPECT_EQ(ReadFile(file), std::string("se\0cond", 7));
	size_t entries = 0;
	for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder / "sub")) {
		++entries;
	}
	EXPECT_EQ(entries, 1u);
	EXPECT_EQ(ReadFile(folder / "missing"), std::nullopt);
}

TEST_F(AtomicFile, FailedWriteLogsKeepsWhatWasThereAndLeavesNoTemporary) {
	// A folder in the file's place makes the final rename fail, whatever the user's rights.
	const std::filesystem::path target = folder / "save.json";
	ASSERT_TRUE(WriteFileAtomic(target / "keep", "old"));
	Console::Capture capture;
	EXPECT_FALSE(WriteFileAtomic(target, "new"));
	EXPECT_TRUE(capture.Contains("the previous file is kept"));
	EXPECT_EQ(ReadFile(target / "keep"), "old");
	size_t entries = 0;
	for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
		++entries;
	}
	// The one entry is the folder save.json itself; a leftover temporary would be a second.
	EXPECT_EQ(entries, 1u);
}

// The event logs are appended to for the whole life of a profile: a full disk must not leave half a record
// that the next one is glued onto.
TEST_F(AtomicFile, AnAppendedLineIsWholeOrNotThereAndNeverGluedOntoACutOne) {
	const std::filesystem::path log = folder / "events.jsonl";
	ASSERT_TRUE(WriteFileAtomic(log, "{\"a\":1}\n"));
	{
		// A file size limit stands in for a full disk: the write stops partway.
		rlimit saved{};
		ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
		// Writing past the limit raises SIGXFSZ, which ends the process by default. With the
		// signal ignored the write fails with an error that AppendLine can handle.
		auto* previous = std::signal(SIGXFSZ, SIG_IGN);
		rlimit small = saved;
		// The log already holds 8 bytes, so only 8 more of a record of over 50 bytes fit. Just the
		// soft limit is lowered, because an unprivileged process cannot raise a lowered hard limit
		// again.
		small.rlim_cur = 16;
		ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
		Console::Capture capture;
		// The result is stored and checked further down, once the limit and the signal handler are
		// restored, because the limit applies to whatever file this process writes.
		const bool appended = AppendLine(log, "{\"long\":\"" + std::string(40, 'x') + "\"}");
		::setrlimit(RLIMIT_FSIZE, &saved);
		std::signal(SIGXFSZ, previous);
		EXPECT_FALSE(appended);
		EXPECT_TRUE(capture.Contains("Cannot append to"));
	}
	// The part of the record that did fit has to be gone again, leaving the file as it was before
	// the append.
	EXPECT_EQ(ReadFile(log), "{\"a\":1}\n");
	ASSERT_TRUE(AppendLine(log, "{\"b\":2}"));
	EXPECT_EQ(ReadFile(log), "{\"a\":1}\n{\"b\":2}\n");
	// A line cut by an earlier build or a crash stays apart from the next record.
	ASSERT_TRUE(WriteFileAtomic(log, "{\"a\":1}\n{\"cu"));
	// The append has to notice that the file does not end in a newline and add one first. The cut
	// line then spoils only itself and the new record stays readable.
	ASSERT_TRUE(AppendLine(log, "{\"b\":2}"));
	EXPECT_EQ(ReadFile(log), "{\"a\":1}\n{\"cu\n{\"b\":2}\n");
}

// The name an in-order write gives its temporary: what a killed run leaves on disk.
std::filesystem::path Pending(const std::filesystem::path& file, uint64_t number) {
	// Room for 16 hex digits and the terminator. Padding with zeros makes the order of the names
	// match the order of the numbers: 0x1000 gives 0000000000001000.
	char digits[17];
	std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
	return file.parent_path() / ("." + file.filename().string() + ".pending-" + digits);
}

// Counts the direct contents only: a subfolder counts as one entry, whatever it holds.
size_t Entries(const std::filesystem::path& folder) {
	size_t entries = 0;
	for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
		++entries;
	}
	return entries;
}

TEST_F(AtomicFile, WritesInOrderFromSeveralThreadsEndWithTheLastAndLeaveNoTemporary) {
	const std::filesystem::path file = folder / "sub" / "prefs.json";
	// Guards replaced and last, which the writing threads and the callbacks both touch.
	std::mutex mutex;
	std::vector<std::string> replaced;
	std::string last;
	auto write = [&](const std::string& bytes) {
		// The lock makes the order of the calls known; the writes themselves need none.
		std::lock_guard lock(mutex);
		// The callback takes the mutex that is held during this call, so it has to run later on
		// another thread; run from inside the call it would lock a std::mutex twice. It captures
		// bytes by value because the caller's string is gone by then.
		ASSERT_TRUE(WriteFileAtomicInOrder(file, bytes, [&, bytes](bool ok) {
			std::lock_guard lock(mutex);
			replaced.push_back(bytes + (ok ? "" : " failed"));
		}));
		last = bytes;
	};
	std::vector<std::thread> threads;
	for (int t = 0; t < 3; ++t) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 40; ++i) {
				write(std::to_string(t) + ":" + std::to_string(i));
			}
		});
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	// Joining the threads only means that the writes are queued. After this call no callback is
	// left to run, which is why replaced can be read below without the lock.
	FinishWritesInOrder();
	EXPECT_EQ(ReadFile(file), last);
	// Three threads with 40 writes each. A write overtaken by a later one counts as well, so
	// waiting for a callback cannot hang on a dropped write.
	ASSERT_EQ(replaced.size(), 120u) << "every write is called back, replaced or dropped for a later one";
	EXPECT_EQ(replaced.back(), last);
	EXPECT_EQ(Entries(folder / "sub"), 1u);
}

TEST_F(AtomicFile, AnInOrderWriteThatCannotReplaceItsFileCallsBackAndLeavesNoTemporary) {
	const std::filesystem::path target = folder / "save";
	ASSERT_TRUE(WriteFileAtomic(target / "keep", "old"));
	Console::Capture capture;
	// Starts empty so that a callback that never came can be told from one that reported false.
	std::optional<bool> outcome;
	ASSERT_TRUE(WriteFileAtomicInOrder(target, "new", [&](bool ok) { outcome = ok; }));
	FinishWritesInOrder();
	EXPECT_EQ(outcome, false);
	EXPECT_TRUE(capture.Contains("the previous file is kept"));
	EXPECT_EQ(ReadFile(target / "keep"), "old");
	EXPECT_EQ(Entries(folder), 1u);
	// A folder that cannot be made fails at once, before anything is queued.
	EXPECT_FALSE(WriteFileAtomicInOrder(folder / "save" / "keep" / "inner", "x", [&](bool) { outcome.reset(); }));
	FinishWritesInOrder();
	EXPECT_EQ(outcome, false);
}

TEST_F(AtomicFile, AProcessKilledRightAfterAnInOrderWriteLeavesItForTheNextRun) {
	const std::filesystem::path file = folder / "save";
	ASSERT_TRUE(WriteFileAtomic(file, "older"));
	// No write of this process in hand across the fork.
	FinishWritesInOrder();
	// fork copies only the calling thread, so a worker thread of the parent would not be running
	// in the child.
	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// The new bytes have to be in a file by the time this returns, because SIGKILL leaves no
		// chance to flush or clean up. The signal also keeps the child from going on with the rest
		// of the tests.
		WriteFileAtomicInOrder(file, "newer");
		::raise(SIGKILL);
	}
	int status = 0;
	::waitpid(child, &status, 0);
	ASSERT_TRUE(WIFSIGNALED(status));
	// Killed before or after its worker's rename: either way the next run finds the newer bytes.
	TakeUpUnfinishedWrites(file, [](std::string_view) { return true; });
	EXPECT_EQ(ReadFile(file), "newer");
	EXPECT_EQ(Entries(folder), 1u);
}

TEST_F(AtomicFile, TheNewestWholeUnfinishedWriteReplacesTheFileAndTornOnesAreKept) {
	// A whole write here ends in '}', as a JSON object does; a cut one does not.
	auto isWhole = [](std::string_view bytes) { return bytes.ends_with("}"); };
	// One state of the folder before recovery and the result expected from it. An empty file means
	// that none exists yet, torn lists the contents of the files kept aside, and dropped counts
	// whole writes passed over for a newer one.
	struct Case {
		const char* name;
		std::optional<std::string> file;
		std::vector<std::string> pending; // oldest first
		std::optional<std::string> expected;
		std::vector<std::string> torn;
		int dropped;
	};
	const Case cases[] = {
	    {"nothing left", "{file}", {}, "{file}", {}, 0},
	    {"one whole", "{file}", {"{new}"}, "{new}", {}, 0},
	    {"one whole and no file yet", std::nullopt, {"{new}"}, "{new}", {}, 0},
	    {"two whole: the newer wins", "{file}", {"{new}", "{newer}"}, "{newer}", {}, 1},
	    {"the newest cut short", "{file}", {"{new}", "{newer"}, "{new}", {"{newer"}, 0},
	    {"only a cut one", "{file}", {"{ne"}, "{file}", {"{ne"}, 0},
	    {"an empty one", "{file}", {""}, "{file}", {""}, 0},
	    {"a cut one older than a whole one", "{file}", {"{ol", "{new}"}, "{new}", {"{ol"}, 0},
	};
	const std::filesystem::path file = folder / "save";
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Each row needs an empty folder, or files kept aside by the row before would be counted
		// again.
		std::filesystem::remove_all(folder);
		std::filesystem::create_directories(folder);
		if (c.file) {
			ASSERT_TRUE(WriteFileAtomic(file, *c.file));
		}
		// The numbers rise with the position in pending, so the last text counts as the newest.
		uint64_t number = 0x1000;
		for (const std::string& bytes : c.pending) {
			ASSERT_TRUE(WriteFileAtomic(Pending(file, number++), bytes));
		}
		// Another file's unfinished write in the same folder is its own business.
		ASSERT_TRUE(WriteFileAtomic(Pending(folder / "prefs.json", 1), "{prefs"));

		const UnfinishedWrites found = TakeUpUnfinishedWrites(file, isWhole);
		EXPECT_EQ(ReadFile(file), c.expected);
		// Something was taken up exactly when the content changes. For this check to hold, no row
		// may use a whole pending text equal to the file's own.
		EXPECT_EQ(found.takenUp.has_value(), c.expected != c.file);
		EXPECT_EQ(found.dropped, c.dropped);
		// This has to stop the test on failure, because the loop indexes keptAside by the size of
		// torn.
		ASSERT_EQ(found.keptAside.size(), c.torn.size());
		for (size_t i = 0; i < c.torn.size(); ++i) {
			EXPECT_EQ(ReadFile(found.keptAside[i]), c.torn[i]);
			EXPECT_EQ(found.keptAside[i].filename().string().rfind("save.torn", 0), 0u);
		}
		// The file if there is one, the torn files, and the pending one of prefs.json. For "two
		// whole" that makes 1 + 0 + 1 = 2, so the dropped write must have been deleted.
		EXPECT_EQ(Entries(folder), (c.expected ? 1u : 0u) + c.torn.size() + 1);
		EXPECT_TRUE(std::filesystem::exists(Pending(folder / "prefs.json", 1)));
	}
}

TEST_F(AtomicFile, AWholeUnfinishedWriteThatCannotBePutInPlaceIsKeptOutOfTheWay) {
	const std::filesystem::path file = folder / "save";
	// Makes "save" a folder with something in it, which a file cannot be renamed over.
	ASSERT_TRUE(WriteFileAtomic(file / "blocker", "x"));
	ASSERT_TRUE(WriteFileAtomic(Pending(file, 7), "{whole}"));
	Console::Capture capture;
	const UnfinishedWrites found = TakeUpUnfinishedWrites(file, [](std::string_view) { return true; });
	EXPECT_FALSE(found.takenUp);
	ASSERT_EQ(found.keptAside.size(), 1u);
	EXPECT_EQ(found.keptAside[0], folder / "save.unfinished");
	EXPECT_EQ(ReadFile(folder / "save.unfinished"), "{whole}");
	EXPECT_FALSE(std::filesystem::exists(Pending(file, 7)));
}

TEST(SafePath, KeepsNamesFromOutsideInsideTheFolder) {
	const std::filesystem::path base = "/data";
	struct Case {
		const char* name;
		bool allowSubfolders;
		std::optional<std::filesystem::path> expected;
	};
	// With subfolders allowed, a name is still refused as a whole for a leading slash, an empty
	// part, a ".." part or a backslash. Nothing is resolved or repaired. "..." has no special
	// meaning to the file system and stays an ordinary name.
	const Case cases[] = {
	    {"Word_1.json", false, base / "Word_1.json"},
	    {"img/head.png", true, base / "img" / "head.png"},
	    {"img/head.png", false, std::nullopt},
	    {"../etc/passwd", true, std::nullopt},
	    {"a/../../x", true, std::nullopt},
	    {"..", false, std::nullopt},
	    {".", false, std::nullopt},
	    {"/etc/passwd", true, std::nullopt},
	    {"a\\..\\b", true, std::nullopt},
	    {"a//b", true, std::nullopt},
	    {"", false, std::nullopt},
	    {"...", false, base / "..."},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(SafeJoin(base, c.name, c.allowSubfolders), c.expected) << c.name;
	}
	// System calls end a path at the zero byte and would open "a" instead of the name that was
	// checked.
	EXPECT_EQ(SafeJoin(base, std::string("a\0b", 3)), std::nullopt);
}

TEST(SafePath, SanitizeFileNameMakesAPlainName) {
	// Separators become underscores while the dots stay, so "../../x" turns into the single plain
	// name ".._.._x". ".." and the empty text cannot name a file and become "_".
	const std::pair<std::string, std::string> cases[] = {
	    {"player_12.png", "player_12.png"},
	    {"../../x", ".._.._x"},
	    {"a/b\\c:d*e?f", "a_b_c_d_e_f"},
	    {"..", "_"},
	    {"", "_"},
	    {"tab\there", "tab_here"},
	    {"名字.png", "名字.png"},
	};
	for (const auto& [text, expected] : cases) {
		EXPECT_EQ(SanitizeFileName(text), expected) << text;
	}
	std::string longName;
	for (int i = 0; i < 100; ++i) {
		longName += "名";
	}
	// Each character takes 3 bytes, so the name has 300 and must be cut to 255 or fewer. A length
	// that divides by 3 shows that the cut did not split a character.
	const std::string cut = SanitizeFileName(longName);
	EXPECT_LE(cut.size(), 255u);
	EXPECT_EQ(cut.size() % 3, 0u);
}

} // namespace
