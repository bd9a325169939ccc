/*
 * Checks the JSON wrapper by turning values into text and back, and by feeding it text it has to
 * refuse. Record is the sample type: its to_json and from_json are found by nlohmann's
 * argument-dependent lookup when Serialize and Deserialize run. Separate tests compare shared text
 * constants and probe the nesting limit, where input that is too deep must end in a parse error or
 * a discarded value.
 */
#include "core/framework/JSon.h"

#include "core/framework/ErrorCode.h"
#include "core/framework/OtherItem.h"
#include "platform/base/DateTime.h"
#include "platform/base/Decimal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Engine::DateTime;
using Engine::Decimal;
using Pelkan::Json::JSon;

struct Record {
	std::string Zeta;
	int Alpha = 0;
	Decimal Price;
	DateTime When;
};

// An ordered_json keeps keys in the order they are assigned, so these lines set the order of the
// output. Zeta stands before Alpha to tell that apart from sorted keys.
void to_json(nlohmann::ordered_json& json, const Record& record) {
	json["Zeta"] = record.Zeta;
	json["Alpha"] = record.Alpha;
	json["Price"] = record.Price;
	json["When"] = record.When;
}

// Reading with at() throws when a key is missing, so a record is not quietly left half filled.
void from_json(const nlohmann::ordered_json& json, Record& record) {
	record.Zeta = json.at("Zeta").get<std::string>();
	record.Alpha = json.at("Alpha").get<int>();
	record.Price = json.at("Price").get<Decimal>();
	record.When = json.at("When").get<DateTime>();
}

TEST(JSon, WritesCompactInDeclaredOrderAndReadsBack) {
	const Record record{"z", 2, *Decimal::Parse("4.99"), DateTime(2024, 3, 9, 7, 5, 1, 250, Engine::DateTimeKind::Utc)};
	const std::string text = JSon::Serialize(record);
	// The price is written as a bare number, not a quoted text, and 250 milliseconds become ".25"
	// with the trailing zero dropped.
	EXPECT_EQ(text, R"({"Zeta":"z","Alpha":2,"Price":4.99,"When":"2024-03-09T07:05:01.25Z"})");
	const Record back = JSon::Deserialize<Record>(text);
	EXPECT_EQ(back.Zeta, "z");
	EXPECT_EQ(back.Price.ToString(), "4.99");
	EXPECT_EQ(back.When, record.When);
	EXPECT_EQ(back.When.Kind(), Engine::DateTimeKind::Utc);
}

TEST(JSon, EmptyTextGivesNothingAndMalformedTextThrows) {
	// The extra parentheses keep the comma between the template arguments from splitting the
	// macro's argument.
	EXPECT_TRUE((JSon::Deserialize<std::map<std::string, int>>("  ").empty()));
	EXPECT_TRUE(JSon::Deserialize<std::vector<int>>("null").empty());
	EXPECT_THROW(JSon::Deserialize<std::vector<int>>("[1,"), nlohmann::json::exception);
	EXPECT_THROW(JSon::Deserialize<std::vector<int>>(R"({"a":1})"), nlohmann::json::exception);
	// The byte FF cannot occur in UTF-8. It is replaced by U+FFFD, whose three bytes are EF BF BD,
	// instead of making the write throw.
	EXPECT_EQ(JSon::Serialize(std::string("a\xff")), "\"a\xEF\xBF\xBD\"");
}

TEST(SharedTexts, CounterNamesAndErrorCodes) {
	EXPECT_EQ(Pelkan::OtherItem::All,
	          (std::vector<std::string>{"OpenStoreTimes", "UseShuffleToolTimes", "UseSearchToolTimes",
	                                    "UseLettersHintTimes", "UseBeeTimes"}));
	EXPECT_EQ(Pelkan::ErrorCode::Cancel, "-1005");
	EXPECT_EQ(Pelkan::ErrorCode::UnInitial, "0");
}

} // namespace

TEST(JSonParse, RefusesNestingPastTheBoundWithoutOverflowingTheStack) {
	// Wraps the inner text in depth pairs of brackets: nested(2) gives "[[1]]". MAX_DEPTH levels
	// still parse and one more is refused.
	auto nested = [](int depth, const std::string& inner = "1") {
		return std::string(depth, '[') + inner + std::string(depth, ']');
	};
	EXPECT_NO_THROW(JSon::Parse(nested(JSon::MAX_DEPTH)));
	EXPECT_THROW(JSon::Parse(nested(JSon::MAX_DEPTH + 1)), nlohmann::json::parse_error);
	EXPECT_THROW(JSon::Parse(R"({"OtherInfo":)" + nested(90000) + "}"), nlohmann::json::parse_error);
	EXPECT_TRUE(JSon::ParseOrDiscarded(nested(90000)).is_discarded());
	// Brackets inside texts, escaped quotes among them, are not nesting.
	const std::string text = "[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]";
	// The outer array holds a single text. Taking the escaped quote for its end would bring the
	// 500 braces behind it into the nesting count.
	EXPECT_EQ(JSon::Parse(text).size(), 1u);
	EXPECT_THROW(JSon::Deserialize<std::vector<int>>(nested(JSon::MAX_DEPTH + 1)), nlohmann::json::parse_error);
}
