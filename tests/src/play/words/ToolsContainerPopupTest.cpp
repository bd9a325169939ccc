/*
 * Checks the two pure calculations of the tools popup: which icon rows fly for a quantity, and
 * which values a counter passes through.
 */
#include "play/words/ToolsContainerPopup.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

TEST(ToolsContainerPopup, UpToFiveIconsFlyOneEachAndSixOrMoreFlyNine) {
	struct Case {
		int quantity;
		std::vector<int> rows;
	};
	const Case cases[] = {
	    {-1, {}},
	    {0, {}},
	    {1, {8}},
	    {2, {6, 7}},
	    {3, {6, 7, 8}},
	    {5, {4, 5, 6, 7, 8}},
	    {6, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
	    {7, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ToolsContainerPopup::IconRows(c.quantity), c.rows) << c.quantity;
}

// From 10 to 17 the fifth is 7 / 5 = 1, giving 11 to 15 and then the target. From 0 to 100 five
// steps of 20 already arrive, and the target still follows.
TEST(ToolsContainerPopup, CountersStepOneByOneBelowSevenAndInFifthsFromSeven) {
	EXPECT_EQ(ToolsContainerPopup::CountSteps(10, 16), (std::vector<int>{11, 12, 13, 14, 15, 16}));
	EXPECT_EQ(ToolsContainerPopup::CountSteps(10, 17), (std::vector<int>{11, 12, 13, 14, 15, 17}));
	EXPECT_EQ(ToolsContainerPopup::CountSteps(0, 100), (std::vector<int>{20, 40, 60, 80, 100, 100}));
	EXPECT_EQ(ToolsContainerPopup::CountSteps(5, 5), (std::vector<int>{}));
}

} // namespace
} // namespace Gridwell
