/*
 * Steps the static tween list by hand to check when the show and hide helpers switch an object on
 * or off and how its scale or canvas-group alpha gets there. The real-time stepper leaves game
 * time at zero, so a change that appears only after a step of both clocks is one that waits for
 * game time. Teardown kills leftover tweens before the scene and its object are destroyed.
 */
#include "core/AnimHelper.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"

#include <gtest/gtest.h>

using namespace Pelkan;
using Engine::Vector3;

namespace {

class AnimHelperTest : public ::testing::Test {
protected:
	void TearDown() override { Engine::Tweens::KillAll(); }

	// Game time stands still: only the real-time tweens move (and game-time steps given on purpose).
	static void Real(double seconds) { Engine::Tweens::Update(0, seconds); }
	static void Both(double seconds) { Engine::Tweens::Update(seconds, seconds); }

	float ScaleX() const { return object->GetTransform()->LocalScale().x; }

	Engine::Scene scene;
	Engine::GameObject* object = Engine::GameObject::Create("popup");
};

} // namespace

// Half a second of real time does not activate the object; the first game-time step does, at the
// begin scale 0.7. From there 0.1 s reaches 0.85, halfway to 1, so the default growth lasts 0.2 s.
TEST_F(AnimHelperTest, ZoomShowActivatesAfterItsFirstStepThenGrowsInRealTime) {
	object->SetActive(false);
	AnimHelper::AnimShowByZoom(object);
	Real(0.5);
	EXPECT_FALSE(object->ActiveSelf());
	Both(0.01);
	EXPECT_TRUE(object->ActiveSelf());
	EXPECT_FLOAT_EQ(ScaleX(), 0.7f);
	Real(0.1);
	EXPECT_NEAR(ScaleX(), 0.85f, 1e-5);
	Real(0.1);
	EXPECT_FLOAT_EQ(ScaleX(), 1);
}

// Duration 0.2 and delay 0.3: 0.4 s of real time is 0.1 s into the growth, halfway from 0.5 to 1.
TEST_F(AnimHelperTest, ZoomShowWaitsOutItsDelay) {
	AnimHelper::AnimShowByZoom(object, {0.5f, 0.5f, 0.5f}, 0.2f, 0.3f);
	Both(0.01);
	Real(0.2);
	EXPECT_FLOAT_EQ(ScaleX(), 0.5f);
	Real(0.2);
	EXPECT_NEAR(ScaleX(), 0.75f, 1e-5);
}

TEST_F(AnimHelperTest, FadesNeedACanvasGroupOrOnlySwitchTheObject) {
	object->SetActive(false);
	AnimHelper::AnimShowByFade(object, 0.5f, 0.3f);
	EXPECT_TRUE(object->ActiveSelf());
	AnimHelper::AnimHideByFade(object, 0.3f);
	EXPECT_FALSE(object->ActiveSelf());
	EXPECT_EQ(object->GetComponent<Engine::CanvasGroup>(), nullptr);
}

TEST_F(AnimHelperTest, FadeShowStartsFromTheBeginValueAndHideDeactivatesAtTheEnd) {
	auto* group = object->AddComponent<Engine::CanvasGroup>();
	object->SetActive(false);
	AnimHelper::AnimShowByFade(object, 0.4f, 0.3f);
	EXPECT_TRUE(object->ActiveSelf());
	EXPECT_FLOAT_EQ(group->alpha, 0.4f);
	Real(0.3);
	EXPECT_FLOAT_EQ(group->alpha, 1);

	AnimHelper::AnimHideByFade(object, 0.25f);
	Real(0.125);
	EXPECT_TRUE(object->ActiveSelf());
	Real(0.125);
	EXPECT_FLOAT_EQ(group->alpha, 0);
	EXPECT_FALSE(object->ActiveSelf());
}

TEST_F(AnimHelperTest, HideShrinksDeactivatesAndRestoresTheScale) {
	AnimHelper::AnimHide(object, 0.25f);
	Real(0.125);
	EXPECT_LT(ScaleX(), 1);
	Real(0.125);
	EXPECT_FALSE(object->ActiveSelf());
	EXPECT_FLOAT_EQ(ScaleX(), 0);
	// The scale stays 0 until game time moves; only then is it put back.
	Both(0.01);
	EXPECT_FALSE(object->ActiveSelf());
	EXPECT_FLOAT_EQ(ScaleX(), 1);

	object->GetTransform()->SetLocalScale({2, 2, 2});
	AnimHelper::AnimHide(object, 0.2f);
	Real(1);
	EXPECT_FLOAT_EQ(ScaleX(), 2);
}

// The show must cancel the running hide, whose end would otherwise deactivate the object.
TEST_F(AnimHelperTest, AShowRightAfterAHideEndsShown) {
	auto* group = object->AddComponent<Engine::CanvasGroup>();
	AnimHelper::AnimHideByFade(object, 0.3f);
	Real(0.1);
	AnimHelper::AnimShowByFade(object, 0.5f, 0.3f);
	Real(1);
	EXPECT_TRUE(object->ActiveSelf());
	EXPECT_FLOAT_EQ(group->alpha, 1);

	AnimHelper::AnimHide(object, 0.3f);
	Real(0.1);
	AnimHelper::AnimShowByZoom(object);
	Both(0.01);
	Real(1);
	EXPECT_TRUE(object->ActiveSelf());
	EXPECT_FLOAT_EQ(ScaleX(), 1);
}
