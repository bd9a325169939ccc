/*
 * Checks how the sale badge setting is parsed and how two text resources fill the set of known
 * words, with the loader replaced by lambdas.
 */
#include "data/GameDataHelper.h"

#include "data/ConfigHelper.h"
#include "platform/base/Console.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

TEST(GameDataHelper, SaleBadgeThresholdsFallBackPieceByPiece) {
	struct Case {
		const char* setting;
		std::pair<int, int> expected;
	};
	// A first piece of 1 or x gives 5; a second piece of -3 gives 10, while 0 is accepted. One
	// helper runs all rows, so the empty setting shows the 5, 4 left by the row before.
	const Case cases[] = {{"1,-3", {5, 10}}, {"9", {9, 10}}, {"12,0", {12, 0}}, {"x,4", {5, 4}}, {"", {5, 4}}};
	GameDataHelper helper;
	for (const auto& c : cases) {
		ConfigHelper::Instance().ShowStoreSaleConditions = c.setting;
		helper.InitialAboutStoreCondition();
		EXPECT_EQ(helper.ShowSaleImageConditions, c.expected) << c.setting;
	}
	// The configuration is a shared instance, so later tests would see the last row.
	ConfigHelper::Instance().ShowStoreSaleConditions = "9,10";
}

TEST(GameDataHelper, ReadsBothWordFilesOnceEach) {
	GameDataHelper helper;
	std::vector<std::string> asked;
	helper.LoadTextResource = [&](const std::string& name) -> std::optional<std::string> {
		asked.push_back(name);
		if (name == "WordLibrary")
			return " CAT,DOG,,Tea ";
		return std::nullopt;
	};
	Engine::Console::Capture log;

	helper.LoadWordFile();
	// BEE in the final set shows that a file which gave nothing is asked for again on the next
	// load.
	helper.LoadTextResource = [](const std::string&) -> std::optional<std::string> { return "DOG, BEE"; };
	helper.LoadWordFile();

	EXPECT_EQ(asked, (std::vector<std::string>{"WordLibrary", "ExtraWords"}));
	EXPECT_TRUE(log.Contains("文件[ExtraWords]不存在或为空"));
	EXPECT_EQ(helper.AllWords, (std::unordered_set<std::string>{"CAT", "DOG", "Tea", "BEE"}));
}

} // namespace
} // namespace Gridwell
