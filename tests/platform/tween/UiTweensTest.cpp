/*
 * Checks tweens that write to UI parts: alpha, colour, counter text, anchored position and scroll
 * position. Two small components made here stand beside the real ones and offer just the accessors
 * the tweens need. Each test starts linear tweens, steps time and reads the part back, and the
 * last one destroys the object underneath a running tween.
 */
#include "platform/tween/UiTweens.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace Engine;

namespace {

// A stand-in for a scroll view, whose position needs a laid-out content to mean anything.
struct Group : Component {
	float alpha() const { return value; }
	void SetAlpha(float a) { value = a; }
	float value = 1;
};

struct Scroll : Component {
	Vector2 normalizedPosition() const { return position; }
	void SetNormalizedPosition(Vector2 p) { position = p; }
	Vector2 position;
};

class UiTweensTest : public ::testing::Test {
protected:
	// Drops running tweens while the scene and its components still exist.
	void TearDown() override { Tweens::KillAll(); }
	static void Step(double seconds) { Tweens::Update(seconds, seconds); }

	Scene scene;
	// Created by its initialiser, so the scene has to stay declared above it and exist first.
	GameObject* object = RectTransform::Create("ui");
};

} // namespace

TEST_F(UiTweensTest, FadesReachCanvasGroupsAndGraphicColours) {
	auto* group = object->AddComponent<Group>();
	auto* fieldGroup = object->AddComponent<CanvasGroup>();
	auto* image = object->AddComponent<Image>();
	// Fade works on a part with alpha() and SetAlpha, on one with a plain alpha field, and on the
	// alpha of a graphic's colour. The last must leave red, green and blue alone.
	UiTweens::Fade(group, 0.0f, 1)->SetEase(Ease::Linear);
	UiTweens::Fade(fieldGroup, 0.5f, 1)->SetEase(Ease::Linear);
	UiTweens::Fade(image, 0.5f, 1)->SetEase(Ease::Linear);
	Step(0.5);
	EXPECT_FLOAT_EQ(group->value, 0.5f);
	EXPECT_FLOAT_EQ(fieldGroup->alpha, 0.75f);
	EXPECT_FLOAT_EQ(image->color().a, 0.75f);
	EXPECT_FLOAT_EQ(image->color().r, 1);
}

TEST_F(UiTweensTest, ColoursBlendEveryChannel) {
	auto* label = object->AddComponent<Text>();
	label->SetColor(Color::Black());
	UiTweens::ColorTo(label, Color{1, 0.5f, 0, 0}, 1)->SetEase(Ease::Linear);
	Step(0.5);
	// Alpha is blended like the other channels: from 1 to 0, it stands at 0.5.
	EXPECT_EQ(label->color(), (Color{0.5f, 0.25f, 0, 0.5f}));
}

TEST_F(UiTweensTest, CounterWritesWholeNumbersFromItsStart) {
	auto* label = object->AddComponent<Text>();
	UiTweens::Counter(label, 10, 20, 1)->SetEase(Ease::Linear);
	// The start is written at once, before any step.
	EXPECT_EQ(label->text(), "10");
	Step(0.24);
	// 10 + 0.24 × 10 = 12.4, shown without its fraction.
	EXPECT_EQ(label->text(), "12");
	Step(1);
	EXPECT_EQ(label->text(), "20");
}

TEST_F(UiTweensTest, AnchoredPositionPerAxisAndScrollPosition) {
	auto* rect = RectTransform::Of(object);
	auto* scroll = object->AddComponent<Scroll>();
	rect->SetAnchoredPosition({5, 7});
	scroll->position = {0, 1};
	// Only y is tweened, from 7 to 17, so x keeps its 5 and y is 12 halfway.
	UiTweens::AnchorPosY(rect, 17.0f, 1)->SetEase(Ease::Linear);
	UiTweens::NormalizedPos(scroll, Vector2{0, 0}, 1)->SetEase(Ease::Linear);
	Step(0.5);
	EXPECT_EQ(rect->anchoredPosition(), (Vector2{5, 12}));
	EXPECT_EQ(scroll->position, (Vector2{0, 0.5f}));
}

TEST_F(UiTweensTest, APartOfADestroyedObjectIsNoLongerWritten) {
	auto* group = object->AddComponent<Group>();
	auto tween = UiTweens::Fade(group, 0.0f, 1);
	GameObject::Destroy(object);
	scene.FlushDestroyed();
	Step(1);
	// The step was long enough to finish the fade, so being neither active nor complete means it
	// was dropped.
	EXPECT_FALSE(tween->IsActive());
	EXPECT_FALSE(tween->IsComplete());
}
