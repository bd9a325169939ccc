#include "modes/quotes/QuotesGameHandler.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Gridwell {
namespace {

TEST(QuotesGameHandlerTest, StandsInTheRegistryAsQuotesWithoutLevels) {
	QuotesGameHandler& source = QuotesGameHandler::Instance();
	EXPECT_EQ(source.Category(), GameCategory::Quotes);
	EXPECT_EQ(source.Mode(), PlayMode::Normal);
	EXPECT_FALSE(source.ReadLevelFiles());
	EXPECT_FALSE(source.LoadLevelsCompleted());
	EXPECT_EQ(source.GetNextLevel(), nullptr);
	EXPECT_THROW(source.GetCategoryName(LevelData()), std::logic_error);
	EXPECT_THROW(source.CanPlay(), std::logic_error);
}

} // namespace
} // namespace Gridwell
