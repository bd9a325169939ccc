/*
 * Checks the epoch time in milliseconds and the swap of two values.
 */
#include "core/Utilities.h"

#include "platform/base/WallClock.h"

#include <gtest/gtest.h>

namespace {

using Engine::DateTime;

TEST(Utilities, SystemTimeInMillisecondsCountsFromTheEpochWithFraction) {
	// The date is 1,000,000,000 s after the epoch; 1234567 ticks of 100 ns add 123.4567 ms.
	Engine::WallClock::SetSource([] { return DateTime(DateTime(2001, 9, 9, 1, 46, 40).Ticks() + 1234567); });
	EXPECT_DOUBLE_EQ(Pelkan::Utilities::SystemTimeInMilliseconds(), 1000000000123.4567);
	Engine::WallClock::Reset();

	int a = 1;
	int b = 2;
	Pelkan::Utilities::SwapValue(a, b);
	EXPECT_EQ(a, 2);
	EXPECT_EQ(b, 1);
}

} // namespace
