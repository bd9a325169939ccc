/*
 * Checks that a reward item built on a headless canvas keeps its own gift picture when given no
 * sprite, and that its badges follow the counts.
 */
#include "economy/rewards/RewardInstructionItem.h"

#include "economy/rewards/RewardItemUI.h"
#include "platform/app/App.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

TEST(RewardInstructionItem, ShowsTheGiftBesideTheCountsItHolds) {
	Engine::App app(QuillTest::HeadlessOptions());
	RewardInstructionItem* item = RewardInstructionItem::Build(QuillTest::MakeCanvas());
	// Read before Initial runs, so the later comparison is against the picture the built item came
	// with.
	const auto defaultSprite = item->giftImage->sprite();
	item->Initial(nullptr, {{"Coin", 0}, {"Search", 2}});
	EXPECT_EQ(item->giftImage->sprite(), defaultSprite) << "no sprite keeps the gift picture";
	EXPECT_EQ(item->rewardItem->GetText("Search")->text(), "2");
	EXPECT_FALSE(item->rewardItem->GetContainer("Coin")->ActiveInHierarchy()) << "a count of 0 hides its badge";
}

} // namespace
} // namespace Gridwell
