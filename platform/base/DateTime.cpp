/*
 * Converts between tick counts and calendar fields, does saturating date arithmetic and moves
 * values between UTC and local time. Stored ticks count from year 1 while the day helpers count
 * from 1970, so EPOCH_DAYS is added or subtracted wherever the two meet. The field constructor
 * throws on bad input, whereas the tick constructor clamps, and the arithmetic relies on that
 * clamp to stay in range. Zone changes go through the C library in whole seconds, with the
 * sub-second part set aside and added back.
 */
#include "platform/base/DateTime.h"

#include "platform/base/WallClock.h"

#include <cmath>
#include <ctime>
#include <stdexcept>
#include <string>

namespace Engine {

namespace {

constexpr int64_t EPOCH_DAYS = DateTime::UNIX_EPOCH_TICKS / TimeSpan::TICKS_PER_DAY;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
	// Years start in March here, which puts the leap day last; January and February count towards
	// the year before.
	y -= m <= 2;
	const int64_t era = (y >= 0 ? y : y - 399) / 400;
	const int64_t yoe = y - era * 400;
	const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
	const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
	// 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 itself, y is
	// 1969, era 4, yoe 369, doy 306 and doe 135080, so 4 * 146097 + 135080 - 719468 = 0.
	return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
	z += 719468;
	const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
	const int64_t doe = z - era * 146097;
	// The corrections take out leap days before the division. On the last day of an era, doe
	// 146096 becomes 145999 and gives year 399, where dividing by 365 alone would give 400.
	const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
	const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
	const int64_t mp = (5 * doy + 2) / 153;
	day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
	month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
	year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int64_t Clamp(int64_t ticks) {
	return ticks < 0 ? 0 : ticks > DateTime::MAX_TICKS ? DateTime::MAX_TICKS : ticks;
}

// Rounds towards minus infinity, unlike the built-in division: -1 by 12 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
	return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

TimeSpan FromUnits(double value, int64_t ticksPerUnit) {
	const double ticks = std::round(value * static_cast<double>(ticksPerUnit));
	// 2^63 as a double; anything at or beyond it (or NaN) does not fit.
	constexpr double LIMIT = 9223372036854775808.0;
	// NaN would pass both comparisons below and reach the integer cast, which is undefined for it,
	// so it becomes a zero span.
	if (std::isnan(ticks)) {
		return TimeSpan();
	}
	if (ticks >= LIMIT) {
		return TimeSpan(INT64_MAX);
	}
	// Strictly less, because -2^63 itself fits in an int64_t.
	if (ticks < -LIMIT) {
		return TimeSpan(INT64_MIN);
	}
	return TimeSpan(static_cast<int64_t>(ticks));
}

} // namespace

TimeSpan TimeSpan::FromDays(double value) {
	return FromUnits(value, TICKS_PER_DAY);
}
TimeSpan TimeSpan::FromHours(double value) {
	return FromUnits(value, TICKS_PER_HOUR);
}
TimeSpan TimeSpan::FromMinutes(double value) {
	return FromUnits(value, TICKS_PER_MINUTE);
}
TimeSpan TimeSpan::FromSeconds(double value) {
	return FromUnits(value, TICKS_PER_SECOND);
}
TimeSpan TimeSpan::FromMilliseconds(double value) {
	return FromUnits(value, TICKS_PER_MILLISECOND);
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : kind(kind) {
	// Must run before the conversion: DaysFromCivil would silently turn 30 February 2023 into 2
	// March.
	if (!IsValid(year, month, day, hour, minute, second, millisecond)) {
		throw std::out_of_range("DateTime: no such date or time " + std::to_string(year) + "-" + std::to_string(month) +
		                        "-" + std::to_string(day));
	}
	const int64_t days = DaysFromCivil(year, month, day) + EPOCH_DAYS;
	ticks = days * TimeSpan::TICKS_PER_DAY + hour * TimeSpan::TICKS_PER_HOUR + minute * TimeSpan::TICKS_PER_MINUTE +
	        second * TimeSpan::TICKS_PER_SECOND + millisecond * TimeSpan::TICKS_PER_MILLISECOND;
}

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks(Clamp(ticks)), kind(kind) {}

DateTime DateTime::Now() {
	return WallClock::UtcNow().ToLocalTime();
}
DateTime DateTime::UtcNow() {
	return WallClock::UtcNow();
}
DateTime DateTime::Today() {
	return Now().Date();
}

// ticks is kept at 0 or above, so plain division already finds the right day.
void DateTime::Civil(int& year, int& month, int& day) const {
	CivilFromDays(ticks / TimeSpan::TICKS_PER_DAY - EPOCH_DAYS, year, month, day);
}

int DateTime::Year() const {
	int y, m, d;
	Civil(y, m, d);
	return y;
}

int DateTime::Month() const {
	int y, m, d;
	Civil(y, m, d);
	return m;
}

int DateTime::Day() const {
	int y, m, d;
	Civil(y, m, d);
	return d;
}

int DateTime::DayOfYear() const {
	int y, m, d;
	Civil(y, m, d);
	return static_cast<int>(DaysFromCivil(y, m, d) - DaysFromCivil(y, 1, 1)) + 1;
}

DateTime DateTime::Add(TimeSpan span) const {
	int64_t sum;
	// Only a 64-bit overflow is handled here; a sum that fits but leaves the calendar range is
	// clamped by the constructor.
	if (__builtin_add_overflow(ticks, span.Ticks(), &sum)) {
		sum = span.Ticks() < 0 ? 0 : MAX_TICKS;
	}
	return DateTime(sum, kind);
}

DateTime DateTime::AddMonths(int months) const {
	int y, m, d;
	Civil(y, m, d);
	// Months are counted from January of year 0, so year borders need no special case. 2024-01-31
	// plus 1 gives 24289, which splits into year 2024 and month 2, and the day drops to 29.
	const int64_t index = static_cast<int64_t>(y) * 12 + (m - 1) + months;
	const int64_t newYear = FloorDiv(index, 12);
	if (newYear < 1) {
		return DateTime(0, kind);
	}
	if (newYear > 9999) {
		return DateTime(MAX_TICKS, kind);
	}
	const int newMonth = static_cast<int>(index - newYear * 12) + 1;
	const int newDay = std::min(d, DaysInMonth(static_cast<int>(newYear), newMonth));
	const int64_t days = DaysFromCivil(newYear, newMonth, newDay) + EPOCH_DAYS;
	return DateTime(days * TimeSpan::TICKS_PER_DAY + ticks % TimeSpan::TICKS_PER_DAY, kind);
}

DateTime DateTime::ToUniversalTime() const {
	if (kind == DateTimeKind::Utc) {
		return *this;
	}
	int y, m, d;
	Civil(y, m, d);
	std::tm local{};
	local.tm_year = y - 1900;
	local.tm_mon = m - 1;
	local.tm_mday = d;
	local.tm_hour = Hour();
	local.tm_min = Minute();
	local.tm_sec = Second();
	// Let the C library decide whether summer time applies at that wall time.
	local.tm_isdst = -1;
	// mktime reads the fields as wall time in the C library's zone and knows whole seconds only,
	// hence the separate fraction.
	const std::time_t utc = std::mktime(&local);
	const int64_t fraction = ticks % TimeSpan::TICKS_PER_SECOND;
	return DateTime(UNIX_EPOCH_TICKS + static_cast<int64_t>(utc) * TimeSpan::TICKS_PER_SECOND + fraction,
	                DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
	if (kind == DateTimeKind::Local) {
		return *this;
	}
	const int64_t sinceEpoch = ticks - UNIX_EPOCH_TICKS;
	// Flooring keeps the fraction non-negative before 1970: half a second before the epoch is
	// second -1 plus 5,000,000 ticks.
	const std::time_t seconds = static_cast<std::time_t>(FloorDiv(sinceEpoch, TimeSpan::TICKS_PER_SECOND));
	const int64_t fraction = sinceEpoch - static_cast<int64_t>(seconds) * TimeSpan::TICKS_PER_SECOND;
	std::tm local{};
	if (localtime_r(&seconds, &local) == nullptr) {
		// Without a zone result the clock reading stays as it is and is only marked Local.
		return DateTime(ticks, DateTimeKind::Local);
	}
	const int64_t days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + EPOCH_DAYS;
	return DateTime(days * TimeSpan::TICKS_PER_DAY + local.tm_hour * TimeSpan::TICKS_PER_HOUR +
	                    local.tm_min * TimeSpan::TICKS_PER_MINUTE + local.tm_sec * TimeSpan::TICKS_PER_SECOND +
	                    fraction,
	                DateTimeKind::Local);
}

int DateTime::DaysInMonth(int year, int month) {
	static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	// Guards the table index; the 0 returned is a length no day can fit.
	if (month < 1 || month > 12) {
		return 0;
	}
	return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

bool DateTime::IsLeapYear(int year) {
	return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month is tested before DaysInMonth is asked. Second 60 is refused, so leap seconds cannot be
// expressed.
bool DateTime::IsValid(int year, int month, int day, int hour, int minute, int second, int millisecond) {
	return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
	       hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
	       millisecond < 1000;
}

} // namespace Engine
