#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

enum class DateTimeKind { Unspecified, Utc, Local };

// A length of time in ticks of 100 ns. Components (Days() .. Milliseconds()) are the parts of
// the span, each with the span's sign; Total*() are the whole span in one unit.
class TimeSpan {
public:
	static constexpr int64_t TICKS_PER_MILLISECOND = 10'000;
	static constexpr int64_t TICKS_PER_SECOND = 1000 * TICKS_PER_MILLISECOND;
	static constexpr int64_t TICKS_PER_MINUTE = 60 * TICKS_PER_SECOND;
	static constexpr int64_t TICKS_PER_HOUR = 60 * TICKS_PER_MINUTE;
	static constexpr int64_t TICKS_PER_DAY = 24 * TICKS_PER_HOUR;

	constexpr TimeSpan() = default;
	constexpr explicit TimeSpan(int64_t ticks) : ticks(ticks) {}
	constexpr TimeSpan(int hours, int minutes, int seconds)
	    : ticks(hours * TICKS_PER_HOUR + minutes * TICKS_PER_MINUTE + seconds * TICKS_PER_SECOND) {}
	constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
	    : ticks(days * TICKS_PER_DAY + hours * TICKS_PER_HOUR + minutes * TICKS_PER_MINUTE +
	            seconds * TICKS_PER_SECOND + milliseconds * TICKS_PER_MILLISECOND) {}

	// Rounded to the nearest tick; values beyond the range saturate.
	static TimeSpan FromDays(double value);
	static TimeSpan FromHours(double value);
	static TimeSpan FromMinutes(double value);
	static TimeSpan FromSeconds(double value);
	static TimeSpan FromMilliseconds(double value);
	static constexpr TimeSpan Zero() { return TimeSpan(); }

	constexpr int64_t Ticks() const { return ticks; }
	constexpr int Days() const { return static_cast<int>(ticks / TICKS_PER_DAY); }
	constexpr int Hours() const { return static_cast<int>(ticks / TICKS_PER_HOUR % 24); }
	constexpr int Minutes() const { return static_cast<int>(ticks / TICKS_PER_MINUTE % 60); }
	constexpr int Seconds() const { return static_cast<int>(ticks / TICKS_PER_SECOND % 60); }
	constexpr int Milliseconds() const { return static_cast<int>(ticks / TICKS_PER_MILLISECOND % 1000); }
	double TotalDays() const { return static_cast<double>(ticks) / TICKS_PER_DAY; }
	double TotalHours() const { return static_cast<double>(ticks) / TICKS_PER_HOUR; }
	double TotalMinutes() const { return static_cast<double>(ticks) / TICKS_PER_MINUTE; }
	double TotalSeconds() const { return static_cast<double>(ticks) / TICKS_PER_SECOND; }
	double TotalMilliseconds() const { return static_cast<double>(ticks) / TICKS_PER_MILLISECOND; }

	constexpr TimeSpan operator+(TimeSpan other) const { return TimeSpan(ticks + other.ticks); }
	constexpr TimeSpan operator-(TimeSpan other) const { return TimeSpan(ticks - other.ticks); }
	constexpr TimeSpan operator-() const { return TimeSpan(-ticks); }
	TimeSpan& operator+=(TimeSpan other) {
		ticks += other.ticks;
		return *this;
	}
	TimeSpan& operator-=(TimeSpan other) {
		ticks -= other.ticks;
		return *this;
	}
	TimeSpan Duration() const { return TimeSpan(ticks < 0 ? -ticks : ticks); }

	constexpr auto operator<=>(const TimeSpan&) const = default;

private:
	int64_t ticks = 0;
};

// A calendar date and time in ticks of 100 ns since 0001-01-01 00:00, proleptic Gregorian, with a
// kind saying whether it is UTC, local or unknown. Comparison looks at ticks only, not at the kind.
// Arithmetic that would leave 0001-01-01 .. 9999-12-31 saturates at MinValue/MaxValue.
// Local time means the C library's time zone (TZ); Now/UtcNow/Today read the WallClock.
class DateTime {
public:
	constexpr DateTime() = default;
	DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
	         DateTimeKind kind = DateTimeKind::Unspecified);
	// Ticks outside the valid range are clamped.
	explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);

	static DateTime MinValue() { return DateTime(0, DateTimeKind::Unspecified); }
	static DateTime MaxValue() { return DateTime(MAX_TICKS, DateTimeKind::Unspecified); }
	static DateTime Now();
	static DateTime UtcNow();
	static DateTime Today();

	// Parts.
	int Year() const;
	int Month() const;
	int Day() const;
	int Hour() const { return static_cast<int>(ticks / TimeSpan::TICKS_PER_HOUR % 24); }
	int Minute() const { return static_cast<int>(ticks / TimeSpan::TICKS_PER_MINUTE % 60); }
	int Second() const { return static_cast<int>(ticks / TimeSpan::TICKS_PER_SECOND % 60); }
	int Millisecond() const { return static_cast<int>(ticks / TimeSpan::TICKS_PER_MILLISECOND % 1000); }
	// 0 is Sunday.
	int DayOfWeek() const { return static_cast<int>((ticks / TimeSpan::TICKS_PER_DAY + 1) % 7); }
	// 1 for the first of January.
	int DayOfYear() const;
	DateTime Date() const { return DateTime(ticks - ticks % TimeSpan::TICKS_PER_DAY, kind); }
	TimeSpan TimeOfDay() const { return TimeSpan(ticks % TimeSpan::TICKS_PER_DAY); }
	int64_t Ticks() const { return ticks; }
	DateTimeKind Kind() const { return kind; }

	// Arithmetic; the kind is kept.
	DateTime Add(TimeSpan span) const;
	DateTime AddDays(double value) const { return Add(TimeSpan::FromDays(value)); }
	DateTime AddHours(double value) const { return Add(TimeSpan::FromHours(value)); }
	DateTime AddMinutes(double value) const { return Add(TimeSpan::FromMinutes(value)); }
	DateTime AddSeconds(double value) const { return Add(TimeSpan::FromSeconds(value)); }
	DateTime AddMilliseconds(double value) const { return Add(TimeSpan::FromMilliseconds(value)); }
	// The day is clamped to the target month's length (Jan 31 + 1 month is Feb 28 or 29).
	DateTime AddMonths(int months) const;
	DateTime AddYears(int years) const { return AddMonths(years * 12); }

	DateTime operator+(TimeSpan span) const { return Add(span); }
	DateTime operator-(TimeSpan span) const { return Add(-span); }
	TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks - other.ticks); }
	bool operator==(const DateTime& other) const { return ticks == other.ticks; }
	std::strong_ordering operator<=>(const DateTime& other) const { return ticks <=> other.ticks; }

	// Zones. An Unspecified value counts as local for ToUniversalTime and as UTC for ToLocalTime.
	DateTime ToUniversalTime() const;
	DateTime ToLocalTime() const;
	DateTime WithKind(DateTimeKind newKind) const { return DateTime(ticks, newKind); }

	// Calendar.
	static int DaysInMonth(int year, int month);
	static bool IsLeapYear(int year);
	static bool IsValid(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
	                    int millisecond = 0);

	static constexpr int64_t MAX_TICKS = 3'155'378'975'999'999'999;
	// Ticks of 1970-01-01 00:00.
	static constexpr int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

private:
	void Civil(int& year, int& month, int& day) const;

	int64_t ticks = 0;
	DateTimeKind kind = DateTimeKind::Unspecified;
};

namespace Format {
std::string IsoText(const DateTime& value);
std::optional<DateTime> ParseDateTime(std::string_view text);
} // namespace Format

// JSON support, found by argument-dependent lookup: written as Format::IsoText, read by
// Format::ParseDateTime (so "yyyy-MM-dd HH:mm:ss" texts read too).
template <class Json>
void to_json(Json& json, const DateTime& value) {
	json = Format::IsoText(value);
}

template <class Json>
void from_json(const Json& json, DateTime& value) {
	const std::string text = json.template get<std::string>();
	const std::optional<DateTime> parsed = Format::ParseDateTime(text);
	if (!parsed) {
		throw std::invalid_argument("not a date-time: " + text);
	}
	value = *parsed;
}

} // namespace Engine
