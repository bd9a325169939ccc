/*
 * Checks the conversion of JSON values to numeric fields, first as a plain conversion that gives
 * nothing for an unfit value, then as a read of a record member. ReadNumber writes its target on
 * success alone, and warns only where a member is present, not null and unusable.
 */
#include "core/framework/CheckedNumber.h"

#include "platform/base/Console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;
using Pelkan::CheckedNumber;

TEST(CheckedNumber, TakesOnlyWholeNumbersThatFitTheField) {
	struct Case {
		Json value;
		std::optional<int> asInt;
		std::optional<int64_t> asInt64;
	};
	// Range is judged per type: 2147483648 is one past the int limit but fits int64_t. Reals pass
	// when whole, so 42.0 gives 42 and 12.5 nothing. The run of twenty nines exceeds even unsigned
	// 64 bits, so the parser holds it as a real.
	const Case cases[] = {
	    {42, 42, 42},
	    {-7, -7, -7},
	    {42.0, 42, 42},
	    {12.5, std::nullopt, std::nullopt},
	    {2147483647, 2147483647, 2147483647},
	    {2147483648LL, std::nullopt, 2147483648LL},
	    {-2147483648LL, -2147483647 - 1, -2147483648LL},
	    {-2147483649LL, std::nullopt, -2147483649LL},
	    {2147483648.0, std::nullopt, 2147483648LL},
	    {Json::parse("18446744073709551615"), std::nullopt, std::nullopt},
	    {Json::parse("99999999999999999999"), std::nullopt, std::nullopt},
	    {1e300, std::nullopt, std::nullopt},
	    {-1e300, std::nullopt, std::nullopt},
	    {9223372036854775807.0, std::nullopt, std::nullopt}, // 2^63 as a real: one past the range
	    {"42", std::nullopt, std::nullopt},
	    {true, std::nullopt, std::nullopt},
	    {nullptr, std::nullopt, std::nullopt},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(CheckedNumber<int>(c.value), c.asInt) << c.value.dump();
		EXPECT_EQ(CheckedNumber<int64_t>(c.value), c.asInt64) << c.value.dump();
	}
	// 1e300 lies far above the largest float, about 3.4e38.
	EXPECT_EQ(CheckedNumber<double>(Json(1e300)), 1e300);
	EXPECT_EQ(CheckedNumber<float>(Json(1e300)), std::nullopt);
}

TEST(CheckedNumber, ReadNumberKeepsTheFieldAndWarnsForAnUnusableMember) {
	Engine::Console::Capture console;
	const Json record = {{"expires_in", 1e300}, {"Coins", -5}, {"Status", 2}, {"Empty", nullptr}};
	int64_t expires = 3500;
	int coins = 10;
	int status = 0;
	int empty = 4;
	EXPECT_FALSE(Pelkan::ReadNumber(record, "expires_in", expires, "Token"));
	// The last argument is the lowest value accepted, so -5 is refused although it fits an int.
	EXPECT_FALSE(Pelkan::ReadNumber(record, "Coins", coins, "Piggy", 0));
	EXPECT_TRUE(Pelkan::ReadNumber(record, "Status", status, "Group"));
	EXPECT_FALSE(Pelkan::ReadNumber(record, "Empty", empty, "Group"));
	EXPECT_FALSE(Pelkan::ReadNumber(record, "Missing", empty, "Group"));
	EXPECT_EQ(expires, 3500);
	EXPECT_EQ(coins, 10);
	EXPECT_EQ(status, 2);
	EXPECT_EQ(empty, 4);
	EXPECT_TRUE(console.Contains("[WARN][Token] expires_in of 1e+300 is not a usable number; kept 3500"));
	EXPECT_TRUE(console.Contains("[WARN][Piggy] Coins of -5"));
	EXPECT_EQ(console.Lines().size(), 2u) << "a missing or null member is not a problem";
}

} // namespace
