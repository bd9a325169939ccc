#include "modes/daily/DailyPuzzleMainPopup.h"

#include "platform/base/DateTime.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

TEST(DailyPuzzleMainPopup, TheBarRunsThroughTheMilestoneAnchorsToTheMonthsLastDay) {
	struct Case {
		int days;
		int daysInMonth;
		float progress;
	};
	const Case cases[] = {
	    {0, 30, 0},
	    {1, 30, 0.06f},
	    {3, 30, 0.06f + 0.22f * 2 / 4},
	    {4, 30, 0.225f},
	    {5, 30, 0.28f},
	    {10, 30, 0.5f},
	    {25, 30, 0.946f},
	    {27, 30, 0.946f + 0.054f * 2 / 5},
	    {30, 30, 1},
	    {31, 30, 1},
	    {28, 28, 1},
	    {26, 28, 0.946f + 0.054f * 1 / 3},
	};
	for (const Case& c : cases) {
		EXPECT_NEAR(DailyPuzzleMainPopup::CalculateProgress(c.days, c.daysInMonth), c.progress, 1e-5)
		    << c.days << " of " << c.daysInMonth;
	}
}

TEST(DailyPuzzleMainPopup, MonthsOfSixRowsCloseTheirRowSpacing) {
	struct Case {
		int year, month;
		int blanks;
		float spacing;
	};
	const Case cases[] = {
	    {2022, 1, 6, 0},  // 31 days from a Saturday: 37 cells, six rows
	    {2026, 2, 0, 30}, // 28 days from a Sunday: four rows
	    {2024, 2, 4, 30}, // a leap February from a Thursday: 33 cells
	    {2026, 8, 6, 0},  // 31 days from a Saturday
	    {2026, 5, 5, 0},  // 31 days from a Friday: 36 cells
	    {2026, 12, 2, 30},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(DailyPuzzleMainPopup::LeadingBlanks(c.year, c.month), c.blanks) << c.year << "-" << c.month;
		EXPECT_EQ(DailyPuzzleMainPopup::RowSpacing(c.year, c.month), c.spacing) << c.year << "-" << c.month;
	}
}

} // namespace
} // namespace Gridwell
