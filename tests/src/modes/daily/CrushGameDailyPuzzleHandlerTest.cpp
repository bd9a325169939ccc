#include "modes/daily/CrushGameDailyPuzzleHandler.h"

#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace Gridwell {
namespace {

// One level per daily file, its hint naming the file, so the order of files shows in the levels.
class CrushGameDailyPuzzleHandlerTest : public testing::Test {
protected:
	void SetUp() override {
		root = std::filesystem::temp_directory_path() / ("quill-daily-" + std::to_string(::getpid()));
		std::filesystem::create_directories(root / "LevelFiles" / "DailyChallenge");
		for (int n : {10, 2, 1}) {
			std::ofstream(root / "LevelFiles" / "DailyChallenge" / ("Daily_" + std::to_string(n) + ".json"))
			    << R"([{"a":"Day","l":[{"m":1,"q":"FILE )" << n << R"(","r":["owl","hen"]}]}])";
		}
		const char* resources = std::getenv("QUILLMOOR_RESOURCES");
		previous = resources ? std::optional<std::string>(resources) : std::nullopt;
		::setenv("QUILLMOOR_RESOURCES", root.c_str(), 1);
		source.ResetForTests();
		token = Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::DailyPuzzleInitialSuccess(),
		                                                              [this](const Engine::Args&) { ++successes; });
	}
	void TearDown() override {
		Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::DailyPuzzleInitialSuccess(), token);
		UserInfo::Instance().GameContext().DailyPuzzleHistory().clear();
		source.ResetForTests();
		previous ? (void)::setenv("QUILLMOOR_RESOURCES", previous->c_str(), 1)
		         : (void)::unsetenv("QUILLMOOR_RESOURCES");
		std::filesystem::remove_all(root);
	}

	Engine::DateTime Begin() const { return ConfigHelper::Instance().DailyPuzzleLevelBeginDate; }

	CrushGameDailyPuzzleHandler& source = CrushGameDailyPuzzleHandler::Instance();
	std::filesystem::path root;
	std::optional<std::string> previous;
	uint64_t token = 0;
	int successes = 0;
};

TEST_F(CrushGameDailyPuzzleHandlerTest, DaysTakeTheFilesInNumberOrderCyclically) {
	struct Case {
		int daysAfterBegin;
		int key;
		std::string hint;
	};
	for (const Case& c :
	     {Case{0, 1, "FILE 1"}, Case{1, 2, "FILE 2"}, Case{2, 3, "FILE 10"}, Case{600, 601, "FILE 1"}}) {
		SCOPED_TRACE(c.daysAfterBegin);
		Engine::DateTime day = Begin().AddDays(c.daysAfterBegin).AddHours(15);
		EXPECT_EQ(CrushGameDailyPuzzleHandler::DayKey(day), c.key);
		source.InitialDate(day);
		EXPECT_TRUE(source.IsInitialized());
		EXPECT_TRUE(source.LoadLevelsCompleted());
		ASSERT_NE(source.GetNextLevel(), nullptr);
		EXPECT_EQ(source.GetNextLevel()->Hint, c.hint);
		EXPECT_EQ(source.CurrentDate(), day.Date());
	}
	EXPECT_EQ(successes, 4);
}

TEST_F(CrushGameDailyPuzzleHandlerTest, DayWithoutLevelLogsAnErrorAndRaisesNothing) {
	Engine::Console::Capture capture;
	source.InitialDate(Begin().AddDays(3));
	source.InitialDate(Begin().AddDays(-1));
	EXPECT_EQ(source.GetNextLevel(), nullptr);
	EXPECT_EQ(successes, 0);
	EXPECT_TRUE(capture.Contains("[ERROR][CrushGameDailyPuzzleHandler]"));
	EXPECT_TRUE(source.IsInitialized());
}

TEST_F(CrushGameDailyPuzzleHandlerTest, CompletedDaysComeFromTheProfileHistory) {
	UserInfo::Instance().GameContext().DailyPuzzleHistory().insert(5);
	EXPECT_TRUE(source.HasCompleted(Begin().AddDays(4).AddHours(23)));
	EXPECT_FALSE(source.HasCompleted(Begin().AddDays(5)));
}

} // namespace
} // namespace Gridwell
