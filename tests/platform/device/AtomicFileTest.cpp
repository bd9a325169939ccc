#include "platform/device/AtomicFile.h"

#include "DeviceFixture.h"
#include "platform/base/Console.h"
#include "platform/device/SafePath.h"

#include <csignal>
#include <sys/resource.h>

namespace {

using namespace Engine;

using AtomicFile = DataFolderTest;

TEST_F(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
	const std::filesystem::path file = folder / "sub" / "save.json";
	ASSERT_TRUE(WriteFileAtomic(file, "first"));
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
		auto* previous = std::signal(SIGXFSZ, SIG_IGN);
		rlimit small = saved;
		small.rlim_cur = 16;
		ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
		Console::Capture capture;
		const bool appended = AppendLine(log, "{\"long\":\"" + std::string(40, 'x') + "\"}");
		::setrlimit(RLIMIT_FSIZE, &saved);
		std::signal(SIGXFSZ, previous);
		EXPECT_FALSE(appended);
		EXPECT_TRUE(capture.Contains("Cannot append to"));
	}
	EXPECT_EQ(ReadFile(log), "{\"a\":1}\n");
	ASSERT_TRUE(AppendLine(log, "{\"b\":2}"));
	EXPECT_EQ(ReadFile(log), "{\"a\":1}\n{\"b\":2}\n");
	// A line cut by an earlier build or a crash stays apart from the next record.
	ASSERT_TRUE(WriteFileAtomic(log, "{\"a\":1}\n{\"cu"));
	ASSERT_TRUE(AppendLine(log, "{\"b\":2}"));
	EXPECT_EQ(ReadFile(log), "{\"a\":1}\n{\"cu\n{\"b\":2}\n");
}

TEST(SafePath, KeepsNamesFromOutsideInsideTheFolder) {
	const std::filesystem::path base = "/data";
	struct Case {
		const char* name;
		bool allowSubfolders;
		std::optional<std::filesystem::path> expected;
	};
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
	EXPECT_EQ(SafeJoin(base, std::string("a\0b", 3)), std::nullopt);
}

TEST(SafePath, SanitizeFileNameMakesAPlainName) {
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
	const std::string cut = SanitizeFileName(longName);
	EXPECT_LE(cut.size(), 255u);
	EXPECT_EQ(cut.size() % 3, 0u);
}

} // namespace
