/*
 * Checks tweens of a UI object's position, size, scale, rotation, colour and alpha, stepped frame
 * by frame on the app's clock. In most tests a factory gives a tween component on the target; the
 * test sets its style, loop, delay or callback, calls Play and compares the value after known
 * times. By default a finished tween removes its component, while a factory called with a tween of
 * its type still alive gives back that same component.
 */
#include "core/anim/UIAnimation.h"

#include "CoreSceneFixture.h"
#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pelkan;
using Engine::Color;
using Type = UIAnimation::Type;

namespace {

// A headless app on the manual clock, with one UI object.
class UIAnimationTest : public CoreSceneFixture {
protected:
	float ScaleX() const { return object->GetTransform()->LocalScale().x; }
	void Step(double seconds) { app.Step(seconds); }

	Engine::GameObject* object = Engine::RectTransform::Create("view");
	Engine::RectTransform* rect = Engine::RectTransform::Of(object);
};

} // namespace

// At half time the cubic ease-in gives 0.5 cubed times 10 = 1.25, and the ease-out (1 - 0.125)
// times 10 = 8.75. The custom curve gives 2.4 * 0.5 * 10 = 12 and ends at 24, so its result is not
// cut to the end value.
TEST_F(UIAnimationTest, EachStyleEasesTheRunAndTheEndValueIsExact) {
	struct Case {
		UIAnimation::Style style;
		float atHalf;
	};
	const Case cases[] = {
	    {UIAnimation::Style::Linear, 5},
	    {UIAnimation::Style::EaseIn, 1.25f},
	    {UIAnimation::Style::EaseOut, 8.75f},
	    {UIAnimation::Style::Custom, 12},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(static_cast<int>(c.style));
		UIAnimation* tween = UIAnimation::ScaleX(rect, 0, 10, 1);
		tween->style = c.style;
		tween->animationCurve = [](float t) { return t * 2.4f; };
		tween->Play();
		Step(0.5);
		EXPECT_FLOAT_EQ(ScaleX(), c.atHalf);
		Step(0.5);
		EXPECT_FLOAT_EQ(ScaleX(), c.style == UIAnimation::Style::Custom ? 24 : 10);
	}
}

TEST_F(UIAnimationTest, ZeroDurationAppliesTheEndAtOnceAndFinishesOnItsFirstUpdate) {
	std::vector<Engine::GameObject*> finished;
	UIAnimation* tween = UIAnimation::RotationZ(rect, 0, 45, 0);
	tween->startOnFirstFrame = true;
	tween->OnAnimationFinished = [&](Engine::GameObject* o) { finished.push_back(o); };
	tween->Play();
	// Applied inside Play, before a frame has run, though startOnFirstFrame is set; the callback
	// and the removal wait for the next update.
	EXPECT_FLOAT_EQ(object->GetTransform()->LocalRotation(), 45);
	Step(1.0 / 60);
	EXPECT_EQ(finished, std::vector<Engine::GameObject*>{object});
	EXPECT_EQ(object->GetComponent<UIAnimation>(), nullptr);
}

TEST_F(UIAnimationTest, SizeTweensWithAnEndOnlyStartFromTheCurrentSize) {
	rect->SetSizeDelta({200, 80});
	// Only the end is given, so the starts are 80 and 200. The two tweens run together, and
	// neither overwrites the other's axis.
	UIAnimation::Height(rect, 120, 1)->Play();
	UIAnimation::Width(rect, 100, 1)->Play();
	Step(0.5);
	EXPECT_FLOAT_EQ(rect->sizeDelta().y, 100);
	EXPECT_FLOAT_EQ(rect->sizeDelta().x, 150);
}

TEST_F(UIAnimationTest, RepeatFromTheCurrentValueRestartsWhereItEnded) {
	rect->SetAnchoredPosition({0, 0});
	UIAnimation* tween = UIAnimation::PositionX(rect, 10, 1);
	tween->loopType = UIAnimation::LoopType::Repeat;
	tween->Play();
	// The second pass starts from the reached 10 and ends at 10, so the position stays there while
	// the tween keeps playing.
	Step(1);
	Step(0.5);
	EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 10);
	EXPECT_TRUE(tween->IsPlaying());
}

TEST_F(UIAnimationTest, ReverseGoesBackAndForthWithoutEverFinishing) {
	bool finished = false;
	UIAnimation* tween = UIAnimation::PositionY(rect, 0, 8, 1);
	tween->loopType = UIAnimation::LoopType::Reverse;
	tween->OnAnimationFinished = [&](Engine::GameObject*) { finished = true; };
	tween->Play();
	// A leg lasts 1 s, so samples 0.5 s apart show the middle and the end of three legs. The
	// values are exact in binary and can be compared directly.
	std::vector<float> seen;
	for (int i = 0; i < 6; ++i) {
		Step(0.5);
		seen.push_back(rect->anchoredPosition().y);
	}
	EXPECT_EQ(seen, (std::vector<float>{4, 8, 4, 0, 4, 8}));
	EXPECT_FALSE(finished);
}

TEST_F(UIAnimationTest, ColoursStayBetweenTheirEndsWhileNumbersOvershoot) {
	auto* graphic = object->AddComponent<Engine::Graphic>();
	UIAnimation* colour = UIAnimation::Color(graphic, Color::Black(), Color::White(), 1);
	colour->style = UIAnimation::Style::Custom;
	colour->animationCurve = [](float t) { return t * 2; };
	colour->Play();
	UIAnimation* number = UIAnimation::ScaleY(rect, 0, 1, 1);
	number->style = UIAnimation::Style::Custom;
	number->animationCurve = [](float t) { return t * 2; };
	number->Play();
	// At 0.75 s both curves give 1.5: the colour is held at white, while the scale goes past its
	// end.
	Step(0.75);
	EXPECT_EQ(graphic->color(), Color::White());
	EXPECT_FLOAT_EQ(object->GetTransform()->LocalScale().y, 1.5f);
}

TEST_F(UIAnimationTest, StopKeepsTheValueAndCallsNothing) {
	bool finished = false;
	UIAnimation* tween = UIAnimation::ScaleX(rect, 0, 10, 1);
	tween->OnAnimationFinished = [&](Engine::GameObject*) { finished = true; };
	tween->Play();
	Step(0.25);
	tween->Stop();
	Step(2);
	EXPECT_FLOAT_EQ(ScaleX(), 2.5f);
	EXPECT_FALSE(finished);
}

TEST_F(UIAnimationTest, AMissingTargetPartIsLoggedAndTheTweenDoesNotRun) {
	// Made without a rectangle transform or a graphic, so neither tween finds its part.
	Engine::GameObject* plain = Engine::GameObject::Create("plain");
	struct Case {
		Type type;
		const char* part;
	};
	for (const Case& c : {Case{Type::PositionX, "rectangle transform"}, Case{Type::Color, "graphic"}}) {
		Engine::Console::Capture capture;
		UIAnimation* tween = UIAnimation::CreateAnimation(c.type, plain, false, 0, 1, 1);
		tween->Play();
		EXPECT_FALSE(tween->IsPlaying());
		EXPECT_TRUE(capture.Contains("\"plain\""));
		EXPECT_TRUE(capture.Contains(c.part));
	}
}

TEST_F(UIAnimationTest, AlphaAddsAGroupThatLetsPointersThroughAndRemovesItWhenDone) {
	UIAnimation* tween = UIAnimation::Alpha(object, 1, 0, 1);
	tween->Play();
	auto* group = object->GetComponent<Engine::CanvasGroup>();
	ASSERT_NE(group, nullptr);
	EXPECT_FALSE(group->blocksRaycasts);
	Step(0.5);
	EXPECT_FLOAT_EQ(group->alpha, 0.5f);
	Step(0.5);
	Step(0.1);
	EXPECT_EQ(object->GetComponent<Engine::CanvasGroup>(), nullptr);
	EXPECT_EQ(object->GetComponent<UIAnimation>(), nullptr);
}

TEST_F(UIAnimationTest, AFactoryReusesTheLiveTweenOfItsType) {
	UIAnimation* first = UIAnimation::ScaleX(rect, 0, 10, 1);
	first->id = "grow";
	first->Play();
	Step(0.5);
	UIAnimation* second = UIAnimation::ScaleX(rect, 3, 1);
	EXPECT_EQ(second, first);
	EXPECT_NE(UIAnimation::ScaleY(rect, 3, 1), first);
	// Played again with an end only, it starts from the current 5, so halfway to 3 is 4. Its id is
	// kept.
	second->Play();
	Step(0.5);
	EXPECT_FLOAT_EQ(ScaleX(), 4);
	EXPECT_EQ(UIAnimation::GetAnimationsById(object, "grow"), std::vector<UIAnimation*>{first});
	EXPECT_EQ(UIAnimation::GetAnimation(object, Type::RotationZ), nullptr);
}

TEST_F(UIAnimationTest, ADelayedStartWaitsInGameTimeAndStopDropsIt) {
	UIAnimation* tween = UIAnimation::ScaleX(rect, 0, 10, 1);
	tween->startDelay = 0.5f;
	tween->destroyOnFinish = false;
	tween->Play();
	Step(0.25);
	EXPECT_FALSE(tween->IsPlaying());
	Step(0.5);
	// The delay ran out during the step before, and the spare 0.25 s is not counted, so this half
	// second gives 5.
	Step(0.5);
	EXPECT_TRUE(tween->IsPlaying());
	EXPECT_FLOAT_EQ(ScaleX(), 5);

	tween->Stop();
	// Play only schedules the start here, so Stop drops it and the start value 0 is never written.
	tween->Play();
	tween->Stop();
	Step(1);
	EXPECT_FALSE(tween->IsPlaying());
	EXPECT_FLOAT_EQ(ScaleX(), 5);
}

TEST_F(UIAnimationTest, TweensPlayAndStopByIdAndOnTheirFirstFrame) {
	UIAnimation* a = object->AddComponent<UIAnimation>();
	a->type = Type::ScaleX;
	a->id = "intro";
	a->toValue = 2;
	a->duration = 1;
	UIAnimation* b = object->AddComponent<UIAnimation>();
	b->type = Type::ScaleY;
	b->toValue = 3;
	b->duration = 1;
	b->playOnStart = true;
	// Starts a alone; b was not given this id and starts by itself on its first frame.
	UIAnimation::PlayAllById(object, "intro");
	EXPECT_TRUE(a->IsPlaying());
	Step(0.5);
	EXPECT_TRUE(b->IsPlaying());
	UIAnimation::StopAllById(object, "intro");
	EXPECT_FALSE(a->IsPlaying());
	UIAnimation::DestroyAllAnimations(object);
	Step(0.1);
	EXPECT_EQ(object->GetComponent<UIAnimation>(), nullptr);
}
