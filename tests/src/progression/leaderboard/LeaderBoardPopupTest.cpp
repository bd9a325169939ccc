/*
 * Checks two texts of the weekly leaderboard against tables of inputs: the days the week has left,
 * and what a row shows as its place. Both come from static functions, so no popup or scene is
 * needed.
 */
#include "progression/leaderboard/LeaderBoardPopup.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

using Engine::DateTime;

TEST(LeaderBoardPopup, TheDaysLeftCountToTheEndOfAWeekThatBeginsOnSunday) {
	struct Case {
		DateTime at;
		const char* text;
	};
	// Today is counted, so the number is 7 minus the weekday with Sunday as 0: Wednesday gives 7 -
	// 3 = 4.
	const Case cases[] = {
	    {DateTime(2026, 5, 6, 23, 59, 0, 0, Engine::DateTimeKind::Utc), "4 Days Left"}, // Wednesday
	    {DateTime(2026, 5, 9, 0, 0, 0, 0, Engine::DateTimeKind::Utc), "1 Day Left"},    // Saturday
	    {DateTime(2026, 5, 10, 0, 0, 0, 0, Engine::DateTimeKind::Utc), "7 Days Left"},  // Sunday
	};
	for (const Case& c : cases)
		EXPECT_EQ(LeaderBoardPopup::DaysLeftText(c.at), c.text);
}

TEST(LeaderBoardItemUI, ARowShowsItsRankTextOrItsRankOnlyOnceItHasScored) {
	struct Case {
		int score;
		int64_t rank;
		const char* rankText;
		const char* shown;
	};
	// A rank text wins even at score 0; without one, the number needs a positive score and a rank
	// other than -1.
	const Case cases[] = {
	    {120, 4, "", "4"},
	    {0, 4, "", ""},
	    {-3, 4, "", ""},
	    {120, -1, "", ""},
	    {0, -1, "Top 5%", "Top 5%"},
	    {120, 4, "Top 5%", "Top 5%"},
	};
	for (const Case& c : cases) {
		Pelkan::Model::LeaderBoardEntity row;
		row.Score = c.score;
		row.Rank = c.rank;
		EXPECT_EQ(LeaderBoardItemUI::RankNumber(row, c.rankText), c.shown) << c.score << " " << c.rank;
	}
}

} // namespace
} // namespace Gridwell
