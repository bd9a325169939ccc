/*
 * Runs the generator into a throwaway folder and checks what lands there. Output trees are
 * compared as maps from relative path to bytes, and the level files are also read back through
 * ReadLevelFolder. The sample input and the expected output are found beside the folder
 * ResourcesFolder gives, so its environment variable or the working directory must lead to the
 * source tree.
 */
#include "Generator.h"

#include "Audio.h"
#include "ShippedContent.h"
#include "Sprites.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

namespace Gridwell::Content::Testing {

namespace {

std::filesystem::path TestFolder() {
	return ResourcesFolder().parent_path() / "tests" / "tools" / "content";
}

// Keys are relative with forward slashes, so trees under different roots compare by name. A folder
// that does not exist throws, which fails the test.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder) {
	std::map<std::string, std::string> files;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
		if (entry.is_regular_file()) {
			files[std::filesystem::relative(entry.path(), folder).generic_string()] = ReadFile(entry.path());
		}
	}
	return files;
}

class GeneratorTest : public ::testing::Test {
protected:
	void SetUp() override {
		// The process id keeps two runs of the tests on one machine (other work trees) out of each other's way.
		out = std::filesystem::temp_directory_path() /
		      ("quill_content_" + std::to_string(::getpid()) + "_" +
		       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
		// Clears what a crashed run with the same process id may have left; the folder itself is
		// not created here.
		std::filesystem::remove_all(out);
	}
	void TearDown() override { std::filesystem::remove_all(out); }

	std::filesystem::path out;
};

TEST_F(GeneratorTest, TheSampleInputGivesTheCommittedOutputByteForByte) {
	std::vector<std::string> report;
	std::string error;
	ASSERT_TRUE(Generate(SampleOptions(TestFolder() / "sample", out), report, error)) << error;
	auto made = FilesBelow(out);
	auto expected = FilesBelow(TestFolder() / "expected");
	// With both maps empty the loops below would pass without comparing anything.
	ASSERT_FALSE(expected.empty());
	for (const auto& [name, bytes] : expected) {
		auto it = made.find(name);
		ASSERT_NE(it, made.end()) << name << " was not made";
		EXPECT_TRUE(it->second == bytes) << name << " differs from the committed output";
	}
	for (const auto& [name, bytes] : made) {
		EXPECT_TRUE(expected.contains(name)) << name << " is made but not committed";
	}
}

TEST_F(GeneratorTest, TheSampleOutputIsContentTheGameCanRead) {
	std::vector<std::string> report;
	std::string error;
	ASSERT_TRUE(Generate(SampleOptions(TestFolder() / "sample", out), report, error)) << error;
	std::vector<std::string> problems;
	// Not recursive, so the DailyChallenge folder inside adds nothing to the 24.
	auto chapters = ReadLevelFolder(out / "LevelFiles", problems);
	auto daily = ReadLevelFolder(out / "LevelFiles" / "DailyChallenge", problems);
	// The message is evaluated only when the check fails, so front() is never called on an empty
	// list.
	EXPECT_TRUE(problems.empty()) << problems.front();
	EXPECT_EQ(chapters.size(), 24u);
	ASSERT_EQ(daily.size(), 10u);
	EXPECT_NE(std::find(daily.front().words.begin(), daily.front().words.end(), "QUIP"), daily.front().words.end());
}

TEST_F(GeneratorTest, MissingInputsFailWithAReasonAndWriteNothing) {
	Options options = SampleOptions(TestFolder() / "sample", out);
	// SetUp has removed the output folder, so this path cannot exist.
	options.wordNet = out / "absent";
	std::vector<std::string> report;
	std::string error;
	EXPECT_FALSE(Generate(options, report, error));
	EXPECT_NE(error.find("absent"), std::string::npos) << error;
	EXPECT_FALSE(std::filesystem::exists(out / "LevelFiles"));
}

TEST_F(GeneratorTest, SoundsAndSpritesComeOutTheSameOnEveryRun) {
	std::vector<std::string> report;
	std::string error;
	ASSERT_TRUE(WriteSounds(out / "a" / "Audio", Random(3), report, error)) << error;
	ASSERT_TRUE(WriteSounds(out / "b" / "Audio", Random(3), report, error)) << error;
	ASSERT_TRUE(WriteSprites(out / "a" / "Images", Random(3), report, error)) << error;
	ASSERT_TRUE(WriteSprites(out / "b" / "Images", Random(3), report, error)) << error;
	auto first = FilesBelow(out / "a");
	auto second = FilesBelow(out / "b");
	// Must come before the loop: second[name] adds an empty entry for a missing file, which would
	// change the size.
	EXPECT_EQ(first.size(), second.size());
	for (const auto& [name, bytes] : first) {
		EXPECT_TRUE(second[name] == bytes) << name;
	}
}

} // namespace

} // namespace Gridwell::Content::Testing
