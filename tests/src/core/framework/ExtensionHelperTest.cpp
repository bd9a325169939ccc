/*
 * Tests helpers that read typed values out of loosely typed maps and convert pair lists, dates,
 * vectors and floats. The default passed to Parse picks the result type and is what comes back
 * when a key is missing or its value cannot be read. The same rules are tried on text maps, maps
 * of std::any and JSON objects. The list parsers are different: they skip pieces without a colon,
 * but ToDic throws on a value that is not a number.
 */
#include "core/framework/ExtensionHelper.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <unordered_map>

namespace {

using Engine::DateTime;
using Engine::Decimal;
using Pelkan::ExtensionHelper;
using Json = nlohmann::ordered_json;

TEST(ExtensionHelper, TextMapReadsFallBackToTheDefault) {
	const std::map<std::string, std::string> dic = {
	    {"n", "42"},
	    {"empty", ""},
	    {"x", "x"},
	    {"real", "2.5"},
	    {"flag", "TRUE"},
	    {"one", "1"},
	    {"date", "2024-03-09 07:05:01"},
	    {"spaced", " false "},
	};
	struct IntCase {
		const char* key;
		int expected;
	};
	// Just n is a whole number: the empty text, the letter, the absent key and 2.5 give the
	// default 7.
	for (IntCase c : {IntCase{"n", 42}, {"empty", 7}, {"x", 7}, {"missing", 7}, {"real", 7}}) {
		EXPECT_EQ(ExtensionHelper::Parse(dic, c.key, 7), c.expected) << c.key;
	}
	EXPECT_DOUBLE_EQ(ExtensionHelper::Parse(dic, "real", 1.0), 2.5);
	EXPECT_DOUBLE_EQ(ExtensionHelper::Parse(dic, "x", 1.0), 1.0);
	EXPECT_TRUE(ExtensionHelper::Parse(dic, "flag", false));
	EXPECT_FALSE(ExtensionHelper::Parse(dic, "spaced", true));
	// The text 1 is no boolean here, so each call returns its own default.
	EXPECT_TRUE(ExtensionHelper::Parse(dic, "one", true));
	EXPECT_FALSE(ExtensionHelper::Parse(dic, "one", false));
	// An empty text counts as absent, but x is a valid text even though it fails as a number or
	// date.
	EXPECT_EQ(ExtensionHelper::Parse(dic, "x", "def"), "x");
	EXPECT_EQ(ExtensionHelper::Parse(dic, "empty", "def"), "def");
	EXPECT_EQ(ExtensionHelper::Parse(dic, "date", DateTime()), DateTime(2024, 3, 9, 7, 5, 1));
	EXPECT_EQ(ExtensionHelper::Parse(dic, "x", DateTime(2000, 1, 1)), DateTime(2000, 1, 1));

	const std::unordered_map<std::string, std::string> other = {{"n", " 5 "}};
	EXPECT_EQ(ExtensionHelper::Parse(other, "n", 0), 5);
}

TEST(ExtensionHelper, ValueMapTakesOwnKindsAndReadsOthersFromTheirText) {
	const std::map<std::string, std::any> dic = {
	    {"price", *Decimal::Parse("4.99")},
	    {"priceText", std::string("4.99")},
	    {"count", 3},
	    {"count64", int64_t{12}},
	    {"flag", true},
	    {"flagText", std::string("False")},
	    {"date", DateTime(2024, 1, 2, 3, 4, 5, 600)},
	    {"dateText", std::string("2024-01-02 03:04:05")},
	    {"noDate", std::optional<DateTime>()},
	    {"nothing", std::any()},
	    {"bad", std::string("abc")},
	};
	EXPECT_EQ(ExtensionHelper::Parse(dic, "price", Decimal()).ToString(), "4.99");
	EXPECT_EQ(ExtensionHelper::Parse(dic, "priceText", Decimal()).ToString(), "4.99");
	EXPECT_EQ(ExtensionHelper::Parse(dic, "bad", Decimal::FromInt(1)).ToString(), "1");
	EXPECT_EQ(ExtensionHelper::Parse(dic, "count", 0), 3);
	// The stored int64_t is still readable as an int, since 12 fits.
	EXPECT_EQ(ExtensionHelper::Parse(dic, "count64", 0), 12);
	EXPECT_EQ(ExtensionHelper::Parse(dic, "nothing", 9), 9);
	EXPECT_EQ(ExtensionHelper::Parse(dic, "count", "x"), "3");
	EXPECT_EQ(ExtensionHelper::Parse(dic, "flag", "x"), "True");
	EXPECT_TRUE(ExtensionHelper::Parse(dic, "flag", false));
	EXPECT_FALSE(ExtensionHelper::Parse(dic, "flagText", true));
	// A stored date comes back as it is, with its 600 milliseconds.
	EXPECT_EQ(ExtensionHelper::Parse(dic, "date", DateTime()).Millisecond(), 600);
	EXPECT_EQ(ExtensionHelper::Parse(dic, "dateText", DateTime()), DateTime(2024, 1, 2, 3, 4, 5));
	EXPECT_EQ(ExtensionHelper::Parse(dic, "noDate", std::optional<DateTime>()), std::nullopt);
	EXPECT_EQ(ExtensionHelper::Parse(dic, "date", std::optional<DateTime>()), DateTime(2024, 1, 2, 3, 4, 5, 600));
	EXPECT_EQ(ExtensionHelper::Parse(dic, "bad", std::optional<DateTime>(DateTime(2000, 1, 1))), DateTime(2000, 1, 1));
}

TEST(ExtensionHelper, JsonObjectReadsFollowTheSameRules) {
	const Json dic = Json::parse(R"({"price":4.99,"priceText":"4.99","count":3,"countText":"4","big":5000000000,
		"flag":true,"flagText":"TRUE","date":"2024-01-02 03:04:05","none":null,"empty":"","inner":{"a":1}})");
	EXPECT_EQ(ExtensionHelper::Parse(dic, "price", Decimal()).ToString(), "4.99");
	EXPECT_EQ(ExtensionHelper::Parse(dic, "priceText", Decimal()).ToString(), "4.99");
	EXPECT_EQ(ExtensionHelper::Parse(dic, "count", 0), 3);
	EXPECT_EQ(ExtensionHelper::Parse(dic, "countText", 0), 4);
	// 5000000000 does not fit an int, so the default returns rather than a cut-off number.
	EXPECT_EQ(ExtensionHelper::Parse(dic, "big", -1), -1);
	EXPECT_EQ(ExtensionHelper::Parse(dic, "none", -1), -1);
	EXPECT_EQ(ExtensionHelper::Parse(dic, "empty", "def"), "def");
	// A nested object asked for as text gives its compact JSON.
	EXPECT_EQ(ExtensionHelper::Parse(dic, "inner", "def"), R"({"a":1})");
	EXPECT_TRUE(ExtensionHelper::Parse(dic, "flag", false));
	EXPECT_TRUE(ExtensionHelper::Parse(dic, "flagText", false));
	EXPECT_EQ(ExtensionHelper::Parse(dic, "date", DateTime()), DateTime(2024, 1, 2, 3, 4, 5));
	EXPECT_EQ(ExtensionHelper::Parse(dic, "missing", std::optional<DateTime>()), std::nullopt);
	// An array has no keys, so the default comes back.
	EXPECT_EQ(ExtensionHelper::Parse(Json::array({1}), "count", 8), 8);
}

TEST(ExtensionHelper, PairListTexts) {
	EXPECT_EQ(ExtensionHelper::ToStr(std::map<std::string, int>{{"a", 1}, {"b", 2}}, ","), "a:1,b:2");
	EXPECT_EQ(ExtensionHelper::ToStr(std::map<std::string, int>{}, ","), "");
	EXPECT_EQ(ExtensionHelper::ToDic("a:1,,b:2", ','), (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
	// Three parts make the pair malformed, so it is dropped.
	EXPECT_EQ(ExtensionHelper::ToDic("a:1:2", ','), (std::map<std::string, int>{}));
	// A repeated key keeps its last value, and c is dropped for want of a colon.
	EXPECT_EQ(ExtensionHelper::ToDic("a:1,a:5,c", ','), (std::map<std::string, int>{{"a", 5}}));
	EXPECT_TRUE(ExtensionHelper::ToDic("", ',').empty());
	EXPECT_THROW(ExtensionHelper::ToDic("a:x", ','), std::invalid_argument);

	using Sets = std::map<std::string, std::set<int>>;
	// Here an unreadable element is skipped, so q vanishes without the exception that ToDic
	// raises.
	EXPECT_EQ(ExtensionHelper::ToDicH("x:1|2|q,y:3", ',', '|'), (Sets{{"x", {1, 2}}, {"y", {3}}}));
	// Unlike in ToDic a third part is tolerated: x:2:9 counts as x:2 and replaces the earlier set
	// instead of joining it.
	EXPECT_EQ(ExtensionHelper::ToDicH("x:1,x:2:9,z", ',', '|'), (Sets{{"x", {2}}}));
	EXPECT_EQ(ExtensionHelper::ToStrH(Sets{{"x", {1, 2}}, {"y", {3}}}, ",", "|"), "x:1|2,y:3");
	EXPECT_EQ(ExtensionHelper::ToStrH(Sets{}, ",", "|"), "");
}

TEST(ExtensionHelper, TimeStampRoundsHalfAwayFromZero) {
	const DateTime epoch(1970, 1, 1);
	// 5000 ticks are half a millisecond and round to 1, or to -1 before the epoch.
	EXPECT_EQ(ExtensionHelper::GetTimeStamp(DateTime(epoch.Ticks() + 5000), false), 1);
	EXPECT_EQ(ExtensionHelper::GetTimeStamp(DateTime(epoch.Ticks() + 4999), false), 0);
	EXPECT_EQ(ExtensionHelper::GetTimeStamp(DateTime(1970, 1, 1, 0, 0, 1), false), 1000);
	EXPECT_EQ(ExtensionHelper::GetTimeStamp(DateTime(epoch.Ticks() - 5000), false), -1);

	const char* previous = std::getenv("TZ");
	// Copied because the later setenv calls may invalidate the pointer from getenv.
	const std::string saved = previous ? previous : "";
	// In POSIX notation UTC-2 means two hours ahead of UTC, so local 02:00:01 is 00:00:01 UTC, or
	// 1000 milliseconds.
	setenv("TZ", "UTC-2", 1);
	tzset();
	EXPECT_EQ(ExtensionHelper::GetTimeStamp(DateTime(1970, 1, 1, 2, 0, 1), true), 1000);
	if (previous) {
		setenv("TZ", saved.c_str(), 1);
	} else {
		// Unset and empty are different states for TZ, so a variable that was absent is removed
		// again.
		unsetenv("TZ");
	}
	tzset();
}

TEST(ExtensionHelper, DateTextsVectorsAndFloatComparisons) {
	const DateTime value(2024, 3, 9, 7, 5, 1);
	EXPECT_EQ(ExtensionHelper::ToDatetimeString(value), "2024-03-09 07:05:01");
	EXPECT_EQ(ExtensionHelper::ToDateString(value, "yyyy/MM/dd"), "2024/03/09");
	EXPECT_EQ(ExtensionHelper::ToDatetimeString(std::optional<DateTime>(), "yyyy"), std::nullopt);

	// Local types show that the vector helpers need just members x, y and, for three parts, z.
	struct Vec2 {
		float x, y;
	};
	struct Vec3 {
		float x, y, z;
	};
	EXPECT_EQ(ExtensionHelper::ToVecString(Vec2{1.5f, -2}), "(1.5,-2)");
	EXPECT_EQ(ExtensionHelper::ToVecString(Vec3{0.1f, 0, 3}), "(0.1,0,3)");
	// A positive angle turns counterclockwise, so (1,0) goes to (0,1), within rounding.
	const Vec2 turned = ExtensionHelper::Rotate(Vec2{1, 0}, 90);
	EXPECT_NEAR(turned.x, 0, 1e-6);
	EXPECT_NEAR(turned.y, 1, 1e-6);

	// In float, 1.1f - 1.0f is slightly more than 0.1f, yet it must still count as within the
	// tolerance.
	EXPECT_TRUE(ExtensionHelper::FloatEqual(1.1f, 1.0f, 0.1f));
	EXPECT_FALSE(ExtensionHelper::FloatEqual(1.2f, 1.0f, 0.1f));
	EXPECT_TRUE(ExtensionHelper::IsEqual(1.0f, 1.000001f));
	EXPECT_FALSE(ExtensionHelper::IsEqual(1.0f, 1.0001f));
}

} // namespace
