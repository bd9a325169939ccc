/*
 * Drives the static Time state by hand and checks how its readings relate. Frames are fed through
 * AdvanceFrame, while real time moves through a ManualClock held as a local. The setters are also
 * given values they must turn away.
 */
#include "platform/time/Time.h"

#include "platform/base/Console.h"

#include <gtest/gtest.h>

using namespace Engine;

TEST(Time, FramesAdvanceGameTimeByTheScaleAndUnscaledTimeByTheStep) {
	ManualClock clock;
	Time::AdvanceFrame(0.5);
	Time::SetTimeScale(2);
	Time::AdvanceFrame(0.25);
	// The two frames give 0.5 × 1 and 0.25 × 2 of game time, 1.0 together, against 0.75 unscaled.
	EXPECT_DOUBLE_EQ(Time::deltaTime(), 0.5);
	EXPECT_DOUBLE_EQ(Time::unscaledDeltaTime(), 0.25);
	EXPECT_DOUBLE_EQ(Time::time(), 1.0);
	EXPECT_DOUBLE_EQ(Time::unscaledTime(), 0.75);
	EXPECT_EQ(Time::frameCount(), 2);
	// The scale is static state shared with other tests, so it goes back to 1.
	Time::SetTimeScale(1);
}

TEST(Time, RealTimeFollowsTheManualClockOnly) {
	ManualClock clock;
	Time::AdvanceFrame(5);
	EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 0);
	clock.Advance(1.5);
	EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 1.5);
}

TEST(Time, NestedManualClockHandsBackToTheOuterOne) {
	ManualClock outer;
	outer.Advance(2);
	{
		ManualClock inner;
		inner.Advance(1);
		EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 1);
	}
	outer.Advance(1);
	EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 2);
}

TEST(Time, RefusesNegativeScaleAndNonPositiveStep) {
	ManualClock clock;
	Console::Capture capture;
	Time::SetTimeScale(-1);
	Time::SetFixedDeltaTime(0);
	// A refused value leaves the current one standing and logs a message.
	EXPECT_DOUBLE_EQ(Time::timeScale(), 1);
	EXPECT_DOUBLE_EQ(Time::fixedDeltaTime(), 0.02);
	EXPECT_TRUE(capture.Contains("refused time scale"));
	EXPECT_TRUE(capture.Contains("refused fixed step"));
}
