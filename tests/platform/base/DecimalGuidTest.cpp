/*
 * Checks a decimal number that remembers how many places it was written with, and an identifier
 * that prints as plain hex but parses from several spellings. Decimal results are mostly compared
 * as text, since equality ignores trailing zeros.
 */
#include "platform/base/Decimal.h"
#include "platform/base/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace {

using Engine::Decimal;
using Engine::Guid;

TEST(Decimal, KeepsThePlacesItWasWrittenWith) {
	struct Case {
		const char* text;
		const char* printed;
	};
	const Case cases[] = {
	    {"4.99", "4.99"}, {"5.0", "5.0"}, {"  -0.05 ", "-0.05"}, {"+12", "12"}, {".5", "0.5"}, {"100.000", "100.000"},
	};
	for (const Case& c : cases) {
		std::optional<Decimal> parsed = Decimal::Parse(c.text);
		ASSERT_TRUE(parsed) << c.text;
		EXPECT_EQ(parsed->ToString(), c.printed);
	}
	// The last entry has twenty digits, more than 64 bits can hold.
	for (const char* bad : {"", "-", ".", "1.2.3", "1e5", "1,50", "abc", "99999999999999999999"}) {
		EXPECT_FALSE(Decimal::Parse(bad)) << bad;
	}
}

TEST(Decimal, ArithmeticAndComparisonUseValues) {
	const Decimal price = *Decimal::Parse("4.99");
	EXPECT_EQ((price * 3).ToString(), "14.97");
	// A sum keeps the larger number of places of its operands, here three.
	EXPECT_EQ((price + *Decimal::Parse("0.010")).ToString(), "5.000");
	EXPECT_EQ((price - Decimal::FromInt(5)).ToString(), "-0.01");
	EXPECT_EQ(*Decimal::Parse("5.0"), Decimal::FromInt(5));
	EXPECT_LT(*Decimal::Parse("4.99"), *Decimal::Parse("4.990001"));
	EXPECT_DOUBLE_EQ(price.ToDouble(), 4.99);
	EXPECT_THROW(Decimal(INT64_MAX, 0) + Decimal::FromInt(1), std::overflow_error);
}

TEST(Decimal, FromDoubleRoundsTheExactValue) {
	EXPECT_EQ(Decimal::FromDouble(4.99, 2).ToString(), "4.99");
	// The nearest double to 2.675 lies just below it, so it rounds down. True ties go to the even
	// digit: 0.125 gives 0.12 and -1.5 gives -2.
	EXPECT_EQ(Decimal::FromDouble(2.675, 2).ToString(), "2.67");
	EXPECT_EQ(Decimal::FromDouble(0.125, 2).ToString(), "0.12");
	EXPECT_EQ(Decimal::FromDouble(-1.5, 0).ToString(), "-2");
	EXPECT_EQ(Decimal::FromDouble(7, 1).ToString(), "7.0");
	// Infinity has no decimal value and becomes zero with the requested places.
	EXPECT_EQ(Decimal::FromDouble(1.0 / 0.0, 2).ToString(), "0.00");
}

TEST(Guid, TextIsThirtyTwoLowerHexDigitsAndParsesBack) {
	const Guid id = Guid::NewGuid();
	const std::string text = id.ToString();
	EXPECT_EQ(text.size(), 32u);
	EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
	// The thirteenth digit holds the version, 4 for random identifiers.
	EXPECT_EQ(text[12], '4');
	EXPECT_EQ(Guid::Parse(text), id);
	EXPECT_NE(Guid::NewGuid(), id);

	// Braces, dashes and capitals are accepted on input but dropped when printing.
	const std::optional<Guid> dashed = Guid::Parse("{0123ABCD-89ab-4def-8123-456789ABCDEF}");
	ASSERT_TRUE(dashed);
	EXPECT_EQ(dashed->ToString(), "0123abcd89ab4def8123456789abcdef");
	for (const char* bad : {"", "0123", "0123abcd89ab4def8123456789abcdeg", "0123abcd-89ab-4def-8123+456789abcdef"}) {
		EXPECT_FALSE(Guid::Parse(bad)) << bad;
	}
}

} // namespace
