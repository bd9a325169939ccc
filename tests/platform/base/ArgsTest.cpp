/*
 * Checks how arguments packed by MakeArgs are read back: ArgAt gives null for another type or an
 * index past the end, while ArgOr converts between numbers and otherwise returns the fallback.
 */
#include "platform/base/Args.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Engine;

TEST(Args, ReadsPresenceAndKind) {
	const Args args = MakeArgs(3, "text", std::make_shared<int>(7), std::string_view("view"));
	ASSERT_NE(ArgAt<int>(args, 0), nullptr);
	EXPECT_EQ(*ArgAt<int>(args, 0), 3);
	EXPECT_EQ(ArgAt<double>(args, 0), nullptr);
	EXPECT_EQ(ArgAt<int>(args, 5), nullptr);
	// Literals travel as std::string.
	EXPECT_TRUE(ArgIs<std::string>(args, 1));
	EXPECT_EQ(**ArgAt<std::shared_ptr<int>>(args, 2), 7);
	EXPECT_EQ(ArgOr<std::string>(args, 3, ""), "view");
}

TEST(Args, ArgOrConvertsNumbersAndFallsBackOtherwise) {
	// Read as int, 2.75 is cut to 2 and true becomes 1, but 1e30 does not fit and gives the
	// fallback.
	const Args args = MakeArgs(int64_t{5}, 2.75, true, std::string("x"), 1e30);
	EXPECT_EQ(ArgOr<int>(args, 0, -1), 5);
	EXPECT_EQ(ArgOr<int>(args, 1, -1), 2);
	EXPECT_DOUBLE_EQ(ArgOr<double>(args, 0, -1), 5.0);
	EXPECT_EQ(ArgOr<int>(args, 2, -1), 1);
	EXPECT_EQ(ArgOr<int>(args, 3, -1), -1);
	EXPECT_EQ(ArgOr<int>(args, 4, -1), -1);
	EXPECT_EQ(ArgOr<int>(args, 9, -1), -1);
	EXPECT_EQ(ArgOr<std::string>(args, 3, "none"), "x");
	EXPECT_EQ(ArgOr<std::string>(args, 0, "none"), "none");
}

} // namespace
