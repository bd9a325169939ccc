/*
 * Checks what a game context derives from its settable fields: whether the screen counts as tall,
 * its height in density-independent units, and its one-line text form.
 */
#include "data/settings/GameContext.h"

#include <gtest/gtest.h>

using Pelkan::Model::GameContext;

TEST(GameContextTest, TallerScreensThanTheReferenceShapeCountAsHigher) {
	struct Case {
		float width;
		float height;
		bool isHigher;
	};
	// 1080x2340 has a width-to-height ratio of about 0.46, below the reference 0.5625, so it is
	// higher; 1536x2048 gives 0.75. The reference shape itself expects false, so the comparison is
	// strict.
	const Case cases[] = {{1080, 2340, true}, {1536, 2048, false}, {1080, 1920, false}, {720, 1600, true}};
	for (const Case& c : cases) {
		GameContext context;
		context.SetScreenWidth(c.width);
		context.SetScreenHeight(c.height);
		EXPECT_EQ(context.IsHigherScreen(), c.isHigher) << c.width << "x" << c.height;
	}
}

TEST(GameContextTest, HeightInDensityIndependentUnits) {
	GameContext context;
	context.SetScreenHeight(1920.5f);
	context.SetDPI(320);
	// At 320 DPI one unit is 320 / 160 = 2 pixels, and 1920.5 / 2 = 960.25; the expected 960 shows
	// that the result is a whole number.
	EXPECT_FLOAT_EQ(context.ScreentHeightByDP(), 960);
}

TEST(GameContextTest, TextFormShowsNotchHeightsOnlyOnNotchScreens) {
	GameContext context;
	EXPECT_EQ(context.ToString(),
	          "RenderMode:ScreenSpaceCamera,ReferenceResolution:(1080,1920),Screen Size:(1080,1920),Game Area "
	          "Size:(1080,1920),Notch Sceen:False,Scale:(1,1),Aspect Mode:WidthControlsHeight,Aspect "
	          "Ratio:0.5625,DPI:1,App Version:");
	context.SetIsNotchScreen(true);
	context.SetTopNotchHeight(88);
	context.SetBottomNotchHeight(34.5f);
	context.SetAppVersion("1.4.2");
	EXPECT_NE(context.ToString().find("Notch Sceen:True(Top:88,Bottom:34.5),Scale:"), std::string::npos);
	EXPECT_TRUE(context.ToString().ends_with("App Version:1.4.2"));
}
