// Whole launches over a data folder the game cannot have to itself: another game holds it, or it takes no
// writes. The player is told on screen, and nothing already saved is lost.
#include "Launch.h"
#include "data/profile/UserInfo.h"
#include "platform/device/AtomicFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

class DataFolderTest : public QuillTest::LaunchTest {
protected:
	DataFolderTest() : LaunchTest("quill-datafolder-") {}

	static size_t Count(const Launch& launch, const std::string& text) {
		size_t count = 0;
		for (const std::string& line : launch.Lines())
			count += line.find(text) != std::string::npos;
		return count;
	}
};

TEST_F(DataFolderTest, ASecondGameOnTheFolderSaysSoAndWritesNothing) {
	Json first = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		UserInfo::Instance().SetPassedLevel(5);
		launch.Pause();
		return Json{{"passed", UserInfo::Instance().PassedLevel()}};
	});
	ASSERT_EQ(first["passed"], 5) << first.dump();
	std::optional<std::string> saved;
	int held = -1;
	if (!QuillTest::InChildProcess()) {
		saved = Engine::ReadFile(folder / "save");
		ASSERT_TRUE(saved);
		// A first game still running on the folder.
		held = ::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
		ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
	}
	Json second = InChild([&] {
		Launch launch(folder);
		const bool home = launch.RunUntilHome();
		launch.Settle(0.5);
		UserInfo::Instance().SetPassedLevel(9);
		launch.Pause();
		return Json{{"home", home},
		            {"said", Count(launch, "Another game is running on the data folder")},
		            {"shown", Count(launch, "Toast Message:Already open in another window")}};
	});
	std::optional<std::string> afterSecond;
	if (held >= 0) {
		afterSecond = Engine::ReadFile(folder / "save");
		::close(held);
	}
	Json after = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		return Json{{"passed", UserInfo::Instance().PassedLevel()},
		            {"said", Count(launch, "Another game is running on the data folder")}};
	});
	ASSERT_FALSE(second.contains("died")) << second.dump();
	EXPECT_TRUE(second["home"].get<bool>());
	EXPECT_EQ(second["said"], 1) << second.dump();
	EXPECT_EQ(second["shown"], 1) << second.dump();
	EXPECT_TRUE(afterSecond == saved) << "the second game wrote the save";
	EXPECT_EQ(after["passed"], 5) << after.dump();
	EXPECT_EQ(after["said"], 0) << "the folder is free once the first game closed";
}

TEST_F(DataFolderTest, AFolderThatTakesNoWritesIsToldOnceOnScreen) {
	Json seen = InChild([&] {
		// A file size limit stands in for a full disk: every file written past a few bytes fails.
		rlimit saved{};
		::getrlimit(RLIMIT_FSIZE, &saved);
		std::signal(SIGXFSZ, SIG_IGN);
		rlimit full = saved;
		full.rlim_cur = 64;
		::setrlimit(RLIMIT_FSIZE, &full);
		Json answer;
		{
			Launch launch(folder);
			answer["home"] = launch.RunUntilHome();
			launch.Settle(0.5);
			UserInfo::Instance().SetPassedLevel(3);
			// Two saves: the player leaves the game, comes back and leaves again.
			launch.Pause();
			launch.Settle(0.5);
			launch.App().Pause(false);
			launch.Settle(0.5);
			launch.Pause();
			launch.Settle(0.5);
			answer["failures"] = Count(launch, "The session could not be saved");
			answer["shown"] = Count(launch, "Toast Message:Progress cannot be saved");
		}
		::setrlimit(RLIMIT_FSIZE, &saved);
		return answer;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["home"].get<bool>());
	EXPECT_GE(seen["failures"].get<int>(), 2) << seen.dump();
	EXPECT_EQ(seen["shown"], 1) << seen.dump();
}

} // namespace
} // namespace Gridwell
