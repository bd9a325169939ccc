/*
 * Checks calendar parts, date arithmetic, time spans, conversion between UTC and local time, and a
 * clock whose source can be replaced. Expected dates are built with the same constructor whose
 * parts the first test verifies, so a failure there casts doubt on the rest. The zone and the
 * clock source are shared by the whole process: ZoneScope puts the zone back by itself, while the
 * clock test has to reset its source.
 */
#include "platform/base/DateTime.h"

#include "platform/base/WallClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::TimeSpan;
using Engine::WallClock;

// Sets the process time zone for one test and restores it afterwards.
class ZoneScope {
public:
	explicit ZoneScope(const char* zone) {
		if (const char* old = std::getenv("TZ")) {
			// The text is copied because setenv may invalidate the pointer that getenv returned.
			previous = old;
		}
		setenv("TZ", zone, 1);
		// Makes the C library read TZ again; the destructor does the same after restoring it.
		tzset();
	}
	~ZoneScope() {
		if (previous) {
			setenv("TZ", previous->c_str(), 1);
		} else {
			unsetenv("TZ");
		}
		tzset();
	}

private:
	// Empty when TZ was not set at all, in which case the destructor removes the variable instead
	// of leaving an empty one.
	std::optional<std::string> previous;
};

struct Ymd {
	int y, m, d;
};

void ExpectDate(const DateTime& value, Ymd expected) {
	EXPECT_EQ(value.Year(), expected.y);
	EXPECT_EQ(value.Month(), expected.m);
	EXPECT_EQ(value.Day(), expected.d);
}

TEST(DateTime, PartsAndCalendarFacts) {
	const DateTime value(2024, 2, 29, 13, 45, 30, 250);
	ExpectDate(value, {2024, 2, 29});
	EXPECT_EQ(value.Hour(), 13);
	EXPECT_EQ(value.Minute(), 45);
	EXPECT_EQ(value.Second(), 30);
	EXPECT_EQ(value.Millisecond(), 250);
	// Monday counts as 1, so this Thursday is 4. Days of the year also start at 1: 31 in January
	// plus 29 makes 60.
	EXPECT_EQ(value.DayOfWeek(), 4);
	EXPECT_EQ(value.DayOfYear(), 60);
	EXPECT_EQ(value.Date(), DateTime(2024, 2, 29));
	EXPECT_EQ(value.TimeOfDay(), TimeSpan(0, 13, 45, 30, 250));

	EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
	EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UNIX_EPOCH_TICKS);
	EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), 1);
	EXPECT_EQ(DateTime(2000, 12, 31).DayOfYear(), 366);
	ExpectDate(DateTime::MaxValue(), {9999, 12, 31});

	// A century year is a leap year only when 400 divides it, which holds for 2000 but not for
	// 1900.
	EXPECT_TRUE(DateTime::IsLeapYear(2000));
	EXPECT_FALSE(DateTime::IsLeapYear(1900));
	EXPECT_TRUE(DateTime::IsLeapYear(2024));
	EXPECT_EQ(DateTime::DaysInMonth(2023, 2), 28);
	EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
	EXPECT_EQ(DateTime::DaysInMonth(2024, 4), 30);
	// A day the month does not have throws instead of rolling over to 1 March.
	EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
}

TEST(DateTime, AddingCrossesMonthsYearsAndLeapDays) {
	struct Case {
		DateTime start;
		DateTime result;
	};
	// Adding months keeps the day where it exists and otherwise takes the month's last day: 31
	// March 2024 less 13 months lands in February 2023, hence the 28th. Results beyond the
	// supported range stop at MaxValue or MinValue.
	const Case cases[] = {
	    {DateTime(2023, 12, 31, 23, 0, 0).AddHours(2), DateTime(2024, 1, 1, 1, 0, 0)},
	    {DateTime(2024, 2, 28).AddDays(1), DateTime(2024, 2, 29)},
	    {DateTime(2023, 2, 28).AddDays(1), DateTime(2023, 3, 1)},
	    {DateTime(2024, 3, 1).AddDays(-1), DateTime(2024, 2, 29)},
	    {DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29)},
	    {DateTime(2023, 1, 31).AddMonths(1), DateTime(2023, 2, 28)},
	    {DateTime(2024, 3, 31).AddMonths(-13), DateTime(2023, 2, 28)},
	    {DateTime(2024, 11, 15).AddMonths(3), DateTime(2025, 2, 15)},
	    {DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28)},
	    {DateTime(2024, 2, 29).AddYears(4), DateTime(2028, 2, 29)},
	    {DateTime(2024, 1, 1).AddDays(0.5), DateTime(2024, 1, 1, 12, 0, 0)},
	    {DateTime(2024, 1, 1).AddSeconds(-1), DateTime(2023, 12, 31, 23, 59, 59)},
	    {DateTime(2024, 1, 1).AddMilliseconds(1500), DateTime(2024, 1, 1, 0, 0, 1, 500)},
	    {DateTime(9999, 12, 31).AddDays(5), DateTime::MaxValue()},
	    {DateTime(1, 1, 1).AddMonths(-1), DateTime::MinValue()},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.start, c.result) << c.start.Ticks() << " vs " << c.result.Ticks();
	}
	EXPECT_EQ(DateTime(2024, 3, 1) - DateTime(2024, 2, 1), TimeSpan::FromDays(29));
	EXPECT_EQ(DateTime(2024, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc).AddDays(1).Kind(), DateTimeKind::Utc);
}

TEST(TimeSpan, ComponentsCarryTheSpansSign) {
	// The parts are cut toward zero and share the sign: -26.5 hours is -1 day, -2 hours and -30
	// minutes.
	const TimeSpan span = TimeSpan::FromHours(-26.5);
	EXPECT_EQ(span.Days(), -1);
	EXPECT_EQ(span.Hours(), -2);
	EXPECT_EQ(span.Minutes(), -30);
	EXPECT_DOUBLE_EQ(span.TotalHours(), -26.5);
	EXPECT_EQ(TimeSpan::FromSeconds(90).Minutes(), 1);
	EXPECT_EQ(TimeSpan::FromSeconds(90).Seconds(), 30);
	EXPECT_EQ(TimeSpan::FromMilliseconds(0.00005).Ticks(), 1);
	// A span too large for the tick count stops at INT64_MAX; a plain cast of such a double to an
	// integer would be undefined.
	EXPECT_EQ(TimeSpan::FromDays(1e300).Ticks(), INT64_MAX);
}

TEST(DateTime, LocalAndUniversalFollowTheTimeZoneIncludingSummerTime) {
	// POSIX zone strings count westward, so CET-1 is one hour ahead of UTC. Summer time adds
	// another hour from the last Sunday of March to the last Sunday of October.
	ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
	struct Case {
		DateTime utc;
		DateTime local;
	};
	// The last case lies 1.5 s before the Unix epoch: going through whole seconds, it must round
	// down to -2 and keep 500 ms. No case falls in the autumn hour that occurs twice, so each
	// local time has one way back.
	const Case cases[] = {
	    {DateTime(2024, 1, 15, 12, 0, 0, 0, DateTimeKind::Utc), DateTime(2024, 1, 15, 13, 0, 0)},
	    {DateTime(2024, 7, 15, 12, 0, 0, 0, DateTimeKind::Utc), DateTime(2024, 7, 15, 14, 0, 0)},
	    {DateTime(2024, 12, 31, 23, 30, 0, 0, DateTimeKind::Utc), DateTime(2025, 1, 1, 0, 30, 0)},
	    {DateTime(1969, 12, 31, 23, 59, 58, 500, DateTimeKind::Utc), DateTime(1970, 1, 1, 0, 59, 58, 500)},
	};
	for (const Case& c : cases) {
		const DateTime local = c.utc.ToLocalTime();
		// Equality ignores the kind, which is why the kind is checked separately.
		EXPECT_EQ(local, c.local) << Engine::DateTime(c.utc).Ticks();
		EXPECT_EQ(local.Kind(), DateTimeKind::Local);
		const DateTime back = local.ToUniversalTime();
		EXPECT_EQ(back, c.utc);
		EXPECT_EQ(back.Kind(), DateTimeKind::Utc);
	}
	// Converting a value already in the target kind changes nothing.
	const DateTime utc(2024, 7, 1, 0, 0, 0, 0, DateTimeKind::Utc);
	EXPECT_EQ(utc.ToUniversalTime(), utc);
}

TEST(WallClock, InjectedSourceDrivesNowUtcNowAndToday) {
	// In POSIX notation this is eight hours ahead of UTC, so 20:15 on 31 May is already 04:15 on 1
	// June locally, and Today must follow the local date.
	ZoneScope zone("UTC-8");
	WallClock::SetSource([] { return DateTime(2024, 5, 31, 20, 15, 0); });
	EXPECT_EQ(DateTime::UtcNow(), DateTime(2024, 5, 31, 20, 15, 0));
	EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
	EXPECT_EQ(DateTime::Now(), DateTime(2024, 6, 1, 4, 15, 0));
	EXPECT_EQ(DateTime::Today(), DateTime(2024, 6, 1));
	EXPECT_EQ(DateTime::Today().Kind(), DateTimeKind::Local);
	// The source would otherwise stay fixed for later tests. The checks above are EXPECTs, so a
	// failed one still gets here.
	WallClock::Reset();
	EXPECT_GT(DateTime::UtcNow().Year(), 2000);
}

} // namespace
