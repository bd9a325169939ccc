/*
 * Checks which log calls reach the console, on which channel and with what exact text. Each test
 * sets or keeps the process-wide threshold, writes through the static log functions and reads the
 * lines back from the fixture's console capture. The last test pins down the ordering of levels
 * that the threshold relies on.
 */
#include "core/framework/Log.h"

#include "platform/base/Console.h"

#include <gtest/gtest.h>

namespace {

using Engine::Console;
using Pelkan::Log;
using Pelkan::LogType;

// Restores the process-wide threshold after each test.
class LogTest : public ::testing::Test {
protected:
	void TearDown() override { Log::SetLogLevel(LogType::Info); }
	Console::Capture capture;
};

TEST_F(LogTest, InfoThresholdWritesAllButDebugOnTheirChannels) {
	EXPECT_EQ(Log::LogLevel(), LogType::Info);
	Log::Info("Tag", "info");
	Log::Warn("Tag", "warn");
	Log::Error("Tag", "error");
	Log::DebugLog("Tag", "debug");
	const std::vector<Console::Line> lines = capture.Lines();
	// An assertion that ends the test on failure, since the lines below index the list without a
	// further check.
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0].text, "[INFO][Tag] info");
	EXPECT_EQ(lines[0].channel, Console::Channel::Log);
	EXPECT_EQ(lines[1].text, "[WARN][Tag] warn");
	EXPECT_EQ(lines[1].channel, Console::Channel::Warning);
	EXPECT_EQ(lines[2].text, "[ERROR][Tag] error");
	EXPECT_EQ(lines[2].channel, Console::Channel::Error);
}

TEST_F(LogTest, ThresholdDecidesWhichLevelsAreWritten) {
	Log::SetLogLevel(LogType::Debug);
	Log::DebugLog("Tag", "debug");
	EXPECT_TRUE(capture.Contains("[DEBUG][Tag] debug"));
	// Debug lines share the plain log channel with Info lines and are told apart by their prefix.
	EXPECT_EQ(capture.Lines().back().channel, Console::Channel::Log);

	capture.Clear();
	Log::SetLogLevel(LogType::Warning);
	Log::Info("Tag", "info");
	Log::Warn("Tag", "warn");
	// The Info line is dropped and the Warn line stays, so a level equal to the threshold is still
	// written.
	EXPECT_EQ(capture.Lines().size(), 1u);

	capture.Clear();
	Log::SetLogLevel(LogType::None);
	Log::Error("Tag", "error");
	EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(LogTest, MessageIsWrittenUnchanged) {
	// Braces have to come through as they are, which would fail if the message were used as a
	// format string.
	Log::Info("", "{0} and {{1}} 中文");
	Log::Warn("Tag", "");
	EXPECT_EQ(capture.Lines()[0].text, "[INFO][] {0} and {{1}} 中文");
	EXPECT_EQ(capture.Lines()[1].text, "[WARN][Tag] ");
}

// The levels grow with verbosity: None is not above Error, and Warning is below Info, which is not
// above Debug. A higher threshold therefore lets more through.
TEST(LogType, ComparesByLevel) {
	EXPECT_TRUE(LogType::Debug >= LogType::Info);
	EXPECT_TRUE(LogType::None <= LogType::Error);
	EXPECT_FALSE(LogType::Warning >= LogType::Info);
}

} // namespace
