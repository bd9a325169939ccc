/*
 * Checks how the light finds its sprite's share of the texture on activation, and how a sweep puts
 * the material on the image, feeds it clamped values each frame and takes it off at the end.
 */
#include "core/effects/ScanLight.h"

#include "CoreSceneFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <memory>
#include <vector>

using namespace Engine;
using Pelkan::ScanLight;

TEST(ScanLightSetUp, ReadsTheSpritesPlaceInItsTexture) {
	App app(App::Options{.headless = true, .windowWidth = 32, .windowHeight = 32});
	auto pixels = std::make_shared<ImageData>(200, 100, std::vector<uint8_t>(200 * 100 * 4, 255));
	GameObject* object = RectTransform::Create("Coin");
	object->SetActive(false);
	object->AddComponent<Image>()->SetSprite(std::make_shared<Sprite>("coin", pixels, RectF{50, 10, 100, 40}));
	ScanLight* light = object->AddComponent<ScanLight>();
	object->SetActive(true);
	// With a 200 x 100 texture the rates are 100 / 200, 40 / 100 and 50 / 200. The vertical offset
	// counts from the other edge: (100 - 10 - 40) / 100 = 0.5.
	EXPECT_FLOAT_EQ(light->widthRate, 0.5f);
	EXPECT_FLOAT_EQ(light->heightRate, 0.4f);
	EXPECT_FLOAT_EQ(light->xOffsetRate, 0.25f);
	EXPECT_FLOAT_EQ(light->yOffsetRate, 0.5f);
	EXPECT_FALSE(light->MaterialOnImage());
}

class ScanLightTest : public CoreSceneFixture {};

TEST_F(ScanLightTest, ASweepPassesClampedValuesEachFrameAndTakesTheLightOffAfterwards) {
	auto pixels = std::make_shared<ImageData>(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
	GameObject* object = RectTransform::Create("Coin");
	object->SetActive(false);
	object->AddComponent<Image>()->SetSprite(std::make_shared<Sprite>("coin", pixels));
	ScanLight* light = object->AddComponent<ScanLight>();
	// Both values lie outside the allowed range: 0.8 is cut to 0.5, also in the field itself, and
	// -1 reaches the material as 0.
	light->length = 0.8f;
	light->skewRadio = -1;
	object->SetActive(true);

	light->PlayOneTime(0.5f);
	app.Step(0.125);
	EXPECT_TRUE(light->MaterialOnImage());
	EXPECT_FLOAT_EQ(light->imageMat->GetFloat("_Lengthlitandlar"), 0.5f);
	EXPECT_FLOAT_EQ(light->length, 0.5f);
	EXPECT_FLOAT_EQ(light->imageMat->GetFloat("_SkewRadio"), 0);
	EXPECT_EQ(light->imageMat->GetColor("_FlowlightColor"), Color::White());
	EXPECT_FLOAT_EQ(light->imageMat->GetFloat("_Power"), 0.8f);
	const float firstTime = light->imageMat->GetFloat("_MoveTime");
	app.Step(0.125);
	EXPECT_FLOAT_EQ(light->imageMat->GetFloat("_MoveTime"), firstTime + 0.125f);
	// One more second outlasts the 0.5 second sweep.
	app.RunFor(1, 0.125);
	EXPECT_FALSE(light->MaterialOnImage());
}
