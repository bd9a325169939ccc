/*
 * Checks the show, hide and skin-fade helpers by stepping the tween list by hand. The first
 * fixture has a scene and one object and covers activation, scale and alpha; the second adds a
 * canvas, a row and a button with an image, and follows a sprite change, with or without a
 * temporary clone. Which way the sprite changes depends on the layout groups on the image's object
 * and on its parent. Steps of real time alone are kept apart from steps of both clocks, because
 * zoom activation and the scale reset after a hide wait for game time.
 */
#include "core/anim/AnimHelper.h"

#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>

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

// The growth is measured from the activating step: 0.1 s later the scale is 0.7 + 0.3 / 2 = 0.85,
// and 0.2 s later it is 1.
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

TEST_F(AnimHelperTest, ZoomShowWaitsOutItsDelay) {
	AnimHelper::AnimShowByZoom(object, {0.5f, 0.5f, 0.5f}, 0.2f, 0.3f);
	Both(0.01);
	Real(0.2);
	EXPECT_FLOAT_EQ(ScaleX(), 0.5f);
	Real(0.2);
	EXPECT_NEAR(ScaleX(), 0.75f, 1e-5);
}

// Without a canvas group there is no alpha to move, so both calls take effect at once, with no
// tween step, and neither adds a group.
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
	Both(0.01);
	EXPECT_FALSE(object->ActiveSelf());
	EXPECT_FLOAT_EQ(ScaleX(), 1);

	// The object is still inactive here, and hiding it again leaves its scale of 2 alone.
	object->GetTransform()->SetLocalScale({2, 2, 2});
	AnimHelper::AnimHide(object, 0.2f);
	Real(1);
	EXPECT_FLOAT_EQ(ScaleX(), 2);
}

// Both hides are cut off after 0.1 s of 0.3 s. Had they kept running, their end would deactivate
// the object within the following second.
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

namespace {

// A skinned background: an image on a UI object under a UI parent.
class FadeSkinAnimTest : public AnimHelperTest {
protected:
	static Engine::GameObject* MakeCanvas() {
		Engine::GameObject* canvas = Engine::RectTransform::Create("canvas");
		canvas->AddComponent<Engine::Canvas>();
		return canvas;
	}

	// Flushes pending destruction first, so a clone already destroyed is not found; null means
	// none is left.
	Engine::GameObject* Clone(Engine::GameObject* under) {
		scene.FlushDestroyed();
		return under->Find("cloneBG");
	}

	std::shared_ptr<const Engine::Sprite> oldSprite = std::make_shared<Engine::Sprite>("old", nullptr);
	std::shared_ptr<const Engine::Sprite> newSprite = std::make_shared<Engine::Sprite>("new", nullptr);
	// The initialisers below use the ones before them, so this order must stay.
	Engine::GameObject* root = MakeCanvas();
	Engine::GameObject* parent = Engine::RectTransform::Create("row", root);
	Engine::GameObject* owner = Engine::RectTransform::Create("button", parent);
	Engine::RectTransform* rect = Engine::RectTransform::Of(owner);
	Engine::Image* image = owner->AddComponent<Engine::Image>();
};

} // namespace

// With layout groups on both objects, no clone is placed in either.
TEST_F(FadeSkinAnimTest, AnImageLaidOutInsideALaidOutParentSwapsAtOnce) {
	image->SetSprite(oldSprite);
	owner->AddComponent<Engine::HorizontalLayoutGroup>();
	parent->AddComponent<Engine::VerticalLayoutGroup>();
	AnimHelper::FadeSkinAnim(rect, image, newSprite);
	EXPECT_EQ(image->sprite(), newSprite);
	EXPECT_EQ(Clone(parent), nullptr);
	EXPECT_EQ(Clone(owner), nullptr);
}

// Only the image's own object has a layout group, so the clone goes into the parent. It already
// shows the new sprite and sorts one below the owner, 5 - 1 = 4, so it appears as the old image
// fades out in front of it.
TEST_F(FadeSkinAnimTest, ALaidOutImageFadesOutOverACloneBesideItAndBackIn) {
	image->SetSprite(oldSprite);
	owner->AddComponent<Engine::HorizontalLayoutGroup>();
	auto* canvas = owner->AddComponent<Engine::Canvas>();
	canvas->SetOverrideSorting(true);
	canvas->SetSortingOrder(5);
	Engine::RectTransform::Create("before", parent)->SetSiblingIndex(0);
	rect->SetSizeDelta({120, 40});
	AnimHelper::FadeSkinAnim(rect, image, newSprite);

	Engine::GameObject* clone = Clone(parent);
	ASSERT_NE(clone, nullptr);
	EXPECT_TRUE(clone->ActiveSelf());
	EXPECT_EQ(clone->SiblingIndex(), 0u);
	EXPECT_EQ(clone->GetComponent<Engine::Image>()->sprite(), newSprite);
	EXPECT_EQ(Engine::RectTransform::Of(clone)->sizeDelta(), (Engine::Vector2{120, 40}));
	EXPECT_TRUE(clone->GetComponent<Engine::Canvas>()->overrideSorting());
	EXPECT_EQ(clone->GetComponent<Engine::Canvas>()->sortingOrder(), 4);
	EXPECT_EQ(image->sprite(), oldSprite);

	// At alpha 0 the owner takes the new sprite unseen; it then fades back in and the clone goes.
	Both(1);
	EXPECT_FLOAT_EQ(image->color().a, 0);
	EXPECT_EQ(image->sprite(), newSprite);
	Both(0.125);
	EXPECT_FLOAT_EQ(image->color().a, 1);
	EXPECT_EQ(Clone(parent), nullptr);
}

// With no layout group on the owner, the clone goes inside it as first child, behind the label. It
// keeps the old sprite and image type, while the owner has the new sprite from the start.
TEST_F(FadeSkinAnimTest, OtherwiseACloneOfTheOldSpriteFadesAwayOverTheNewOne) {
	image->SetSprite(oldSprite);
	image->SetType(Engine::Image::Type::Sliced);
	Engine::RectTransform::Create("label", owner);
	AnimHelper::FadeSkinAnim(rect, image, newSprite);

	Engine::GameObject* clone = Clone(owner);
	ASSERT_NE(clone, nullptr);
	EXPECT_EQ(clone->SiblingIndex(), 0u);
	auto* cloneImage = clone->GetComponent<Engine::Image>();
	EXPECT_EQ(cloneImage->sprite(), oldSprite);
	EXPECT_EQ(cloneImage->type(), Engine::Image::Type::Sliced);
	EXPECT_EQ(Engine::RectTransform::Of(clone)->anchorMax(), (Engine::Vector2{1, 1}));
	EXPECT_EQ(image->sprite(), newSprite);
	Both(0.5);
	EXPECT_GT(cloneImage->color().a, 0);
	Both(0.5);
	EXPECT_EQ(Clone(owner), nullptr);
}
