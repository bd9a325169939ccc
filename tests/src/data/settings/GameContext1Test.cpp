/*
 * Exercises the weekly totals and dated histories of UserInfo::GameContext1 under a fixed clock,
 * so week boundaries and trimming can be checked on exact dates. Tests set fields or load a
 * comma-separated line, trigger a check, a score gain or a completion, and read back the values or
 * the saved line. The clock source is shared, so the fixture resets it after each test.
 */
#include "data/profile/UserInfo.h"
#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/base/WallClock.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using GameContext1 = UserInfo::GameContext1;

class GameContext1Test : public ::testing::Test {
protected:
	// 2026-12-23 is a Wednesday; its week began on Sunday 2026-12-20.
	void SetToday(int year, int month, int day) {
		// Ten o'clock and not midnight, so the lookups by plain date below also show that the time
		// of day is dropped.
		Engine::WallClock::SetSource([=] { return DateTime(year, month, day, 10, 0, 0, 0, DateTimeKind::Utc); });
	}
	void TearDown() override { Engine::WallClock::Reset(); }

	static std::string Date(const DateTime& value) { return Engine::Format::DateText(value); }

	GameContext1 context;
};

TEST_F(GameContext1Test, ANewContextSavesItsDefaults) {
	// Seven fields: weekly score, weekly levels, begin date, first daily puzzle number and three
	// empty histories.
	EXPECT_EQ(context.ToString(), "0,0,0001-01-01,0,,,");
}

// Only the score is cleared with the move; the completed levels stay at 7. In the third row today
// is itself a Sunday, so a begin date of the 20th is already last week's.
TEST_F(GameContext1Test, WeeklyResetMovesTheBeginDateToThisWeeksSunday) {
	struct Case {
		const char* today;
		const char* begin;
		int expectedScore;
		const char* expectedBegin;
	};
	const Case cases[] = {
	    {"2026-12-23", "2026-12-06", 0, "2026-12-20"},  // two weeks old
	    {"2026-12-23", "2026-12-20", 50, "2026-12-20"}, // this week
	    {"2026-12-27", "2026-12-20", 0, "2026-12-27"},  // a Sunday after last Sunday
	    {"2026-12-27", "2026-12-27", 50, "2026-12-27"}, // already reset today
	};
	for (const auto& c : cases) {
		auto today = *Engine::Format::ParseDateTime(c.today);
		SetToday(today.Year(), today.Month(), today.Day());
		GameContext1 week;
		week.SetScoreInThisWeek(50);
		week.SetCompletedLevelsInThisWeek(7);
		week.SetCalculateScoreBeginTime(*Engine::Format::ParseDateTime(c.begin));

		week.CheckUserContext();

		EXPECT_EQ(week.ScoreInThisWeek(), c.expectedScore) << c.today << " " << c.begin;
		EXPECT_EQ(Date(week.CalculateScoreBeginTime()), c.expectedBegin) << c.today << " " << c.begin;
		EXPECT_EQ(week.CompletedLevelsInThisWeek(), 7);
	}
}

// The first gain moves the begin date to the 27th, clears the 90 and adds 10. The second finds the
// date current and adds 5, giving 15 for both week and day.
TEST_F(GameContext1Test, ASecondGainOnTheSameSundayDoesNotResetAgain) {
	SetToday(2026, 12, 27);
	context.SetCalculateScoreBeginTime(DateTime(2026, 12, 20));
	context.SetScoreInThisWeek(90);

	context.OnGainScore(Engine::MakeArgs(10));
	context.OnGainScore(Engine::MakeArgs(5));

	EXPECT_EQ(context.ScoreInThisWeek(), 15);
	EXPECT_EQ(context.HistoryScore().at(DateTime(2026, 12, 27)), 15);
}

TEST_F(GameContext1Test, LoadsAFullLineAndTrimsHistoryToTheLastMonth) {
	SetToday(2026, 12, 23);
	// The entry 40 days back is dropped and the one 20 days back stays. An entry without a date or
	// with a bad number is skipped alone.
	context.LoadData("40,3,2026-12-20,17,2026-11-13:5|2026-12-03:8|bad|2026-12-04:x,2026-12-03:2,12|13");

	EXPECT_EQ(context.ScoreInThisWeek(), 40);
	EXPECT_EQ(context.CompletedLevelsInThisWeek(), 3);
	EXPECT_EQ(context.FirstDailypuzzleLevelNumber(), 17);
	EXPECT_EQ(context.HistoryScore(), (std::map<DateTime, int>{{DateTime(2026, 12, 3), 8}}));
	EXPECT_EQ(context.HistoryCompletedLevels(), (std::map<DateTime, int>{{DateTime(2026, 12, 3), 2}}));
	EXPECT_EQ(context.DailyPuzzleHistory(), (std::set<int>{12, 13}));
	EXPECT_EQ(context.ToString(), "40,3,2026-12-20,17,2026-12-03:8,2026-12-03:2,12|13");
}

TEST_F(GameContext1Test, IgnoresOrPartlyTakesBrokenLines) {
	SetToday(2026, 12, 23);
	Engine::Console::Capture log;
	// Four fields are too few, so the whole line is refused and the defaults stay.
	context.LoadData("5,3,2020-04-12,0");
	EXPECT_TRUE(log.Contains("无法识别的游戏存档数据:5,3,2020-04-12,0"));
	EXPECT_EQ(context.ToString(), "0,0,0001-01-01,0,,,");

	// Set to this week's Sunday first: the unreadable date in the next line leaves it alone, and
	// no weekly reset clears the 5.
	context.SetCalculateScoreBeginTime(DateTime(2026, 12, 20));
	context.LoadData("5,3,x,-1,,,");
	EXPECT_EQ(context.ScoreInThisWeek(), 5);
	EXPECT_EQ(context.CompletedLevelsInThisWeek(), 3);
	EXPECT_EQ(context.FirstDailypuzzleLevelNumber(), 0);
	EXPECT_EQ(Date(context.CalculateScoreBeginTime()), "2026-12-20");
}

TEST_F(GameContext1Test, ABrokenDailyPuzzleEntryEndsTheLoadBeforeTheWeeklyReset) {
	SetToday(2026, 12, 23);
	Engine::Console::Capture log;

	// The 12 is taken before x stops the load. The weekly check is then not reached, so 30 points
	// from an old week remain.
	context.LoadData("30,1,2026-11-01,0,,,12|x");

	EXPECT_TRUE(log.Contains("加载游戏存档数据异常:"));
	EXPECT_EQ(context.DailyPuzzleHistory(), (std::set<int>{12}));
	EXPECT_EQ(context.ScoreInThisWeek(), 30);
	EXPECT_EQ(Date(context.CalculateScoreBeginTime()), "2026-11-01");
}

// The two calls differ only in their second argument. One is counted, but both log the weekly
// total.
TEST_F(GameContext1Test, CountsOnlyFirstCompletions) {
	SetToday(2026, 12, 23);
	Engine::Console::Capture log;

	context.OnLevelCompelted(Engine::MakeArgs(0, false));
	context.OnLevelCompelted(Engine::MakeArgs(0, true));

	EXPECT_EQ(context.CompletedLevelsInCurrentSession(), 1);
	EXPECT_EQ(context.CompletedLevelsInThisWeek(), 1);
	EXPECT_EQ(context.HistoryCompletedLevels().at(DateTime(2026, 12, 23)), 1);
	EXPECT_EQ(log.Count("本周完成关卡数:"), 2u);
}

} // namespace
} // namespace Gridwell
