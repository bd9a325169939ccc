/*
 * Checks that one app step carries the grab pass's distortion and colour into its material, which
 * already exists once the component is added.
 */
#include "core/effects/GrabPass.h"

#include "CoreSceneFixture.h"
#include "core/effects/GaussianBlur.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <stdexcept>

using namespace Engine;

class GrabPassTest : public CoreSceneFixture {};

TEST_F(GrabPassTest, KeepsTheBlurMaterialsValuesUpToDate) {
	GameObject* object = RectTransform::Create("Veil");
	object->AddComponent<Image>();
	auto* grab = object->AddComponent<Pelkan::GrabPass>();
	ASSERT_NE(grab->material, nullptr);
	EXPECT_EQ(grab->material->shader(), Pelkan::GrabPass::SHADER);
	grab->Distortion = 3;
	grab->color = {0, 0, 0, 0.5f};
	app.Step(1.0 / 60);
	EXPECT_FLOAT_EQ(grab->material->GetFloat("_Distortion"), 3);
	EXPECT_EQ(grab->material->GetColor("_Color"), (Color{0, 0, 0, 0.5f}));

	// A blur built on a null argument can be constructed but refuses to work: Process throws
	// instead of returning.
	Pelkan::GaussianBlur blur(nullptr);
	EXPECT_THROW(blur.Process(4), std::logic_error);
}
