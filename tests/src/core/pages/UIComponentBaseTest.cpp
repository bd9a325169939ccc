/*
 * Runs the shake, pulse, twist and number animations of a UIComponentBase frame by frame and
 * compares each sampled value with an exact list. A frame is slightly longer than one animation
 * step, so each sample sees a finished step instead of a value in between. Extra samples at the
 * end of a list show that the view stays at rest.
 */
#include "core/pages/UIComponentBase.h"

#include "CoreSceneFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Pelkan;

namespace {

// A view on a UI rectangle; frames of 0.06 s end each 0.05 s step of the animations below.
class UIComponentBaseTest : public CoreSceneFixture {
protected:
	// Steps first and reads afterwards, so the state before the first frame is not part of the
	// result.
	std::vector<float> Sample(int frames, double dt, const std::function<float()>& read) {
		std::vector<float> seen;
		for (int i = 0; i < frames; ++i) {
			app.Step(dt);
			seen.push_back(read());
		}
		return seen;
	}

	// The order of these fields matters: rect and view are both built from object.
	Engine::GameObject* object = Engine::RectTransform::Create("view");
	Engine::RectTransform* rect = Engine::RectTransform::Of(object);
	UIComponentBase* view = object->AddComponent<UIComponentBase>();
	std::function<float()> x = [this] { return rect->anchoredPosition().x; };
};

} // namespace

TEST_F(UIComponentBaseTest, ShakeContainerSwingsTenUnitsAndEndsAtItsOrigin) {
	struct Case {
		int numShakes;
		std::vector<float> seen;
	};
	// The last shake is the return to the origin. One shake from 5 therefore shows no swing, while
	// three go to 5 + 10 = 15, 5 - 10 = -5 and back to 5.
	const Case cases[] = {{1, {5, 5}}, {3, {15, -5, 5, 5}}};
	for (const Case& c : cases) {
		rect->SetAnchoredPosition({5, 0});
		view->ShakeContainer(rect, c.numShakes);
		EXPECT_EQ(Sample(static_cast<int>(c.seen.size()), 0.06, x), c.seen);
	}
}

TEST_F(UIComponentBaseTest, ShakeGoesLeftAndRightThenBackAndANewShakeReplacesIt) {
	view->Shake(0, 2, 4, 0.05f);
	EXPECT_EQ(Sample(3, 0.06, x), (std::vector<float>{-4, 4, 0}));
	EXPECT_FALSE(view->shakeRoutine.IsRunning());

	view->Shake(0, 4, 4, 0.05f);
	Sample(1, 0.06, x);
	// Starts one frame into a shake around 0. If that one still ran, values near 0 would mix into
	// the samples around 100.
	view->Shake(100, 1, 1, 0.05f);
	EXPECT_EQ(Sample(4, 0.06, x), (std::vector<float>{99, 100, 100, 100}));
}

TEST_F(UIComponentBaseTest, PulseScalesUpAndBackEachTime) {
	view->Pulse(1, 2, 1.5f, 0.1f);
	auto scale = [this] { return object->GetTransform()->LocalScale().y; };
	// The 0.1 s covers a whole pulse, up and back, so each half ends within one 0.06 s frame.
	EXPECT_EQ(Sample(5, 0.06, scale), (std::vector<float>{1.5f, 1, 1.5f, 1, 1}));
	EXPECT_FALSE(view->pulseRoutine.IsRunning());
}

TEST_F(UIComponentBaseTest, TwistRocksBetweenTheForcesAndComesBackToZero) {
	view->Twist(2, 10, 0.05f);
	auto angle = [this] { return object->GetTransform()->LocalRotation(); };
	EXPECT_EQ(Sample(5, 0.06, angle), (std::vector<float>{-10, 10, -10, 0, 0}));
	EXPECT_FALSE(view->twistRoutine.IsRunning());
}

TEST_F(UIComponentBaseTest, NumberChangeCountsOneByOneOrInFiveStepsToTheExactTarget) {
	struct Case {
		std::string shown;
		int target;
		std::vector<std::string> seen;
	};
	// Small differences count by 1. From "x", which counts as 0, to 12 the step is 12 / 5 = 2, and
	// from 10 to -7 it is 17 / 5 = 3, both cut to whole numbers; the last step is shortened from
	// -5 to -7 to hit the target.
	const Case cases[] = {
	    {"5", 8, {"6", "7", "8"}},
	    {"3", 0, {"2", "1", "0"}},
	    {"x", 12, {"2", "4", "6", "8", "10", "12"}},
	    {"10", -7, {"7", "4", "1", "-2", "-5", "-7"}},
	    {"4", 4, {"4"}},
	};
	auto* text = Engine::RectTransform::Create("count", object)->AddComponent<Engine::Text>();
	for (const Case& c : cases) {
		SCOPED_TRACE(c.shown);
		text->SetText(c.shown);
		view->NumberChangeAnimation(text, c.target);
		std::vector<std::string> seen;
		for (int i = 0; i < 10; ++i) {
			// Keeps changes only. The first read comes before any frame, so the first new number
			// must already be set by the call itself.
			if (seen.empty() || seen.back() != text->text()) {
				seen.push_back(text->text());
			}
			app.Step(0.25);
		}
		EXPECT_EQ(seen, c.seen);
	}
}
