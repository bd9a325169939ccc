/*
 * Checks conversions between values and text: placeholder filling, numbers, booleans, dates, HTTP
 * dates and epoch milliseconds, followed by small string helpers. Many of the tests walk a table
 * of inputs and expected results. In the parsing tables an empty optional means that the text must
 * be refused as a whole, without a partial or clamped value.
 */
#include "platform/base/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Engine;
using namespace Engine::Format;

TEST(Format, FillReplacesPlaceholdersAndEscapesBraces) {
	struct Case {
		std::string pattern;
		std::string expected;
	};
	const Case cases[] = {
	    {"{0} has {1} coins", "Ann has 12 coins"},
	    {"{1}{0}{1}", "12Ann12"},
	    {"{{0}} is {0}", "{0} is Ann"},
	    {"{{{0}}}", "{Ann}"},
	    {"{2} and {x} and {0:F2} stay", "{2} and {x} and {0:F2} stay"},
	    {"open { and close } alone", "open { and close } alone"},
	    {"{", "{"},
	    {"{}", "{}"},
	};
	// The arguments are "Ann" for {0} and 12 for {1}. Whatever cannot be filled stays as written:
	// {2} has no argument, and {x} and {0:F2} are not plain indexes. {{{0}}} reads as an escaped
	// brace, a placeholder and an escaped brace, which gives {Ann}.
	for (const Case& c : cases) {
		EXPECT_EQ(Fill(c.pattern, "Ann", 12), c.expected) << c.pattern;
	}
	// One argument of each further kind: the bool prints with a capital letter, and the decimal
	// keeps the trailing zero it was parsed with.
	EXPECT_EQ(Fill("{0} {1} {2} {3} {4}", true, 2.5, 'c', DateTime(2024, 3, 9, 7, 5, 1), *Decimal::Parse("5.0")),
	          "True 2.5 c 2024-03-09 07:05:01 5.0");
}

TEST(Format, DoublesPrintShortestRoundTripInvariant) {
	struct Case {
		double value;
		const char* text;
	};
	// Plain digits are expected at 0.0001 and at 123456789012345, exponents at 0.00001 and 1e15.
	// The exponent carries a sign and at least two digits, so 0.00001 becomes 1E-05.
	const Case cases[] = {
	    {0.1, "0.1"},
	    {1.0, "1"},
	    {-2.5, "-2.5"},
	    {1.0 / 3.0, "0.3333333333333333"},
	    {123456789012345.0, "123456789012345"},
	    {1e15, "1E+15"},
	    {1.5e300, "1.5E+300"},
	    {0.0001, "0.0001"},
	    {0.00001, "1E-05"},
	    {-1.25e-7, "-1.25E-07"},
	    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
	    {std::numeric_limits<double>::infinity(), "Infinity"},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(ToText(c.value), c.text);
	}
	// Widened to double, 0.1f is slightly more than 0.1 and would print a long tail of digits, so
	// the shortest text has to be found at float precision.
	EXPECT_EQ(ToText(0.1f), "0.1");
	// This is one beyond 2^53 in size, which a double cannot hold; a detour through double would
	// change the last digit.
	EXPECT_EQ(ToText(int64_t{-9007199254740993}), "-9007199254740993");
}

TEST(Format, Float7KeepsSevenSignificantDigits) {
	struct Case {
		double value;
		const char* text;
	};
	// The seventh digit is rounded: 3.14159265 becomes 3.141593 and 1234567.8 becomes 1234568.
	// Eight digits before the point no longer fit, so 12345678 turns to an exponent. The float
	// inputs arrive widened to double, and seven digits are few enough to hide the widening noise
	// of 0.1f.
	const Case cases[] = {
	    {3.14159265, "3.141593"},
	    {1234567.8, "1234568"},
	    {12345678.0, "1.234568E+07"},
	    {0.1, "0.1"},
	    {2.5f, "2.5"},
	    {0.1f, "0.1"},
	    {0.000012345678, "1.234568E-05"},
	    {-100.0, "-100"},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(Float7(c.value), c.text) << c.value;
	}
}

TEST(Format, InvariantParsingTables) {
	struct IntCase {
		const char* text;
		std::optional<int> value;
	};
	// Outer spaces and a single sign are accepted. The range ends exactly at the limits of int, so
	// 2147483648 is refused and not wrapped round. A decimal point, an inner space, a second sign,
	// a hex prefix or a sign without digits also gives no value.
	const IntCase ints[] = {
	    {"42", 42},
	    {" -7 ", -7},
	    {"+3", 3},
	    {"2147483647", 2147483647},
	    {"-2147483648", INT32_MIN},
	    {"2147483648", {}},
	    {"", {}},
	    {"4.0", {}},
	    {"1 2", {}},
	    {"+-1", {}},
	    {"0x10", {}},
	    {"-", {}},
	};
	for (const IntCase& c : ints) {
		EXPECT_EQ(ParseInt(c.text), c.value) << c.text;
	}
	EXPECT_EQ(ParseInt64("9223372036854775807"), INT64_MAX);
	EXPECT_FALSE(ParseInt64("9223372036854775808"));

	struct DoubleCase {
		const char* text;
		std::optional<double> value;
	};
	// A comma does not count as a decimal separator, so "1,5" is refused and not read as 15 or
	// 1.5. Text left over after the number, as in "1.5x", fails the whole parse.
	const DoubleCase doubles[] = {
	    {"1.5", 1.5}, {" -0.25 ", -0.25}, {"1e3", 1000.0}, {"+2", 2.0},  {".5", 0.5},
	    {"1,5", {}},  {"", {}},           {"abc", {}},     {"1.5x", {}},
	};
	for (const DoubleCase& c : doubles) {
		EXPECT_EQ(ParseDouble(c.text), c.value) << c.text;
	}

	struct BoolCase {
		const char* text;
		std::optional<bool> value;
	};
	const BoolCase bools[] = {{"true", true}, {" False ", false}, {"TRUE", true}, {"1", {}}, {"yes", {}}, {"", {}}};
	for (const BoolCase& c : bools) {
		EXPECT_EQ(ParseBool(c.text), c.value) << c.text;
	}
}

TEST(Format, RoundHalfEvenGoesToTheEvenNeighbourOnTies) {
	// A tie goes to the even neighbour, so 1.5 goes up to 2 while 2.5 comes down to 2. Other
	// values go to the nearest, so 2.6 gives 3. For -0.5 a negative zero would pass too, since it
	// compares equal to 0.
	const std::pair<double, double> cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2}, {3.5, 4}, {-0.5, 0},
	                                           {-1.5, -2}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {-2.6, -3}};
	for (auto [value, rounded] : cases) {
		EXPECT_EQ(RoundHalfEven(value), rounded) << value;
	}
}

TEST(Format, DateTextsAndParsing) {
	const DateTime value(2024, 3, 9, 7, 5, 1);
	EXPECT_EQ(DateTimeText(value), "2024-03-09 07:05:01");
	EXPECT_EQ(DateText(value), "2024-03-09");

	struct Case {
		const char* text;
		std::optional<DateTime> value;
	};
	// The dashed form needs two-digit months and days, while the slashed one takes "2024/3/9
	// 7:05:01". Days are checked against the calendar, so 29 February 2023 is refused. So are hour
	// 24, a time without seconds and the offset +02:00.
	const Case cases[] = {
	    {"2024-03-09 07:05:01", value},
	    {"2024-03-09", DateTime(2024, 3, 9)},
	    {"2024-03-09T07:05:01", value},
	    {"2024-03-09T07:05:01.250Z", DateTime(2024, 3, 9, 7, 5, 1, 250)},
	    {"2024/3/9 7:05:01", value},
	    {"2024/12/31 23:59:59", DateTime(2024, 12, 31, 23, 59, 59)},
	    {"2023-02-29", {}},
	    {"2024-13-01", {}},
	    {"2024-03-09 24:00:00", {}},
	    {"2024-3-9", {}},
	    {"2024-03-09 07:05", {}},
	    {"2024-03-09T07:05:01+02:00", {}},
	    {"yesterday", {}},
	    {"", {}},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(ParseDateTime(c.text), c.value) << c.text;
	}
	// The expected values in the table name no kind, so what a trailing Z means is checked on its
	// own.
	EXPECT_EQ(ParseDateTime("2024-03-09T07:05:01Z")->Kind(), DateTimeKind::Utc);

	// The afternoon hour tells h (3) from HH (15), and 42 milliseconds show that fff pads to 042.
	// Quoted text and a letter after a backslash are copied as they are, so 'at' H\h gives "at
	// 15h".
	const DateTime afternoon(2024, 3, 9, 15, 5, 1, 42);
	const std::pair<const char*, const char*> patterns[] = {
	    {"yyyy-MM-dd HH:mm:ss", "2024-03-09 15:05:01"},
	    {"yyyy/M/d h:mm tt", "2024/3/9 3:05 PM"},
	    {"ddd, dd MMM yy", "Sat, 09 Mar 24"},
	    {"dddd d MMMM", "Saturday 9 March"},
	    {"HH:mm:ss.fff", "15:05:01.042"},
	    {"'at' H\\h", "at 15h"},
	    {"yyyyMMdd", "20240309"},
	};
	for (auto [pattern, expected] : patterns) {
		EXPECT_EQ(DateTimeText(afternoon, pattern), expected) << pattern;
	}
	EXPECT_EQ(ParseDateTime("2024-03-09 07:05:01")->Kind(), DateTimeKind::Unspecified);
}

TEST(Format, EpochMillisRoundTrip) {
	EXPECT_EQ(EpochMillis(DateTime(1970, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc)), 0);
	// 1000000000 seconds after the epoch is 01:46:40 on 9 September 2001, and the 123 milliseconds
	// are the last three digits.
	EXPECT_EQ(EpochMillis(DateTime(2001, 9, 9, 1, 46, 40, 123, DateTimeKind::Utc)), 1000000000123);
	// Times before 1970 count downwards: one millisecond before the epoch is -1, and the reverse
	// conversion below has to borrow through the seconds up to the year.
	EXPECT_EQ(EpochMillis(DateTime(1969, 12, 31, 23, 59, 59, 999, DateTimeKind::Utc)), -1);
	EXPECT_EQ(FromEpochMillis(1000000000123), DateTime(2001, 9, 9, 1, 46, 40, 123));
	EXPECT_EQ(FromEpochMillis(-1), DateTime(1969, 12, 31, 23, 59, 59, 999));
	EXPECT_EQ(FromEpochMillis(0).Kind(), DateTimeKind::Utc);
}

TEST(Format, HttpDate) {
	struct Case {
		const char* text;
		std::optional<DateTime> value;
	};
	// Letter case is ignored, but the zone has to be GMT: a numeric offset is refused, as is the
	// older dashed form with a two-digit year. The day is checked against the month, so 30
	// February fails even in a leap year.
	const Case cases[] = {
	    {"Sun, 06 Nov 1994 08:49:37 GMT", DateTime(1994, 11, 6, 8, 49, 37)},
	    {"Thu, 29 Feb 2024 23:59:59 GMT", DateTime(2024, 2, 29, 23, 59, 59)},
	    {"sun, 06 nov 1994 08:49:37 gmt", DateTime(1994, 11, 6, 8, 49, 37)},
	    {"Sun, 06 Nov 1994 08:49:37 +0200", {}},
	    {"Sunday, 06-Nov-94 08:49:37 GMT", {}},
	    {"Fri, 30 Feb 2024 00:00:00 GMT", {}},
	    {"Sun, 06 Foo 1994 08:49:37 GMT", {}},
	    {"", {}},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(ParseHttpDate(c.text), c.value) << c.text;
	}
	EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT")->Kind(), DateTimeKind::Utc);
}

TEST(Format, TextHelpers) {
	// The two UTF-8 bytes of Ü have to come through unchanged; altering either of them would break
	// the character.
	EXPECT_EQ(Upper("abc-Ü"), "ABC-Ü");
	EXPECT_EQ(Lower("ABC"), "abc");
	EXPECT_EQ(Trim("  a b \t\n"), "a b");
	EXPECT_EQ(Split("a,,b,", ','), (std::vector<std::string>{"a", "b"}));
	// The last argument keeps empty pieces: "a,,b," then has four, and the empty text has one
	// empty piece where it would otherwise be dropped.
	EXPECT_EQ(Split("a,,b,", ',', true), (std::vector<std::string>{"a", "", "b", ""}));
	EXPECT_EQ(Split("", ',', true), (std::vector<std::string>{""}));
	EXPECT_EQ(Join({"a", "b", "c"}, ", "), "a, b, c");
	EXPECT_TRUE(StartsWith("Word_12", "Word_"));
	EXPECT_FALSE(EndsWith("a", "ab"));
	// Encoding works on UTF-8 bytes, so é becomes %C3%A9. A space becomes %20 and not a plus sign,
	// and the unreserved characters ~_.- stay.
	EXPECT_EQ(PercentEncode("a b&c=d/é~_.-"), "a%20b%26c%3Dd%2F%C3%A9~_.-");
}

} // namespace
