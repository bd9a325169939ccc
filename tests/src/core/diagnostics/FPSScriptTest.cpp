/*
 * Steps the app with chosen frame lengths and checks the frame rate a meter reports. The first
 * frame gives an immediate rate; after that the value changes when a window of about one second
 * closes. Time scale 0 stands for a paused game, and the label test reads the meter's result
 * through a separate debug view.
 */
#include "core/diagnostics/FPSScript.h"

#include "CoreSceneFixture.h"
#include "core/diagnostics/TestUI.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Pelkan;

namespace {

class FPSScriptTest : public CoreSceneFixture {
protected:
	FPSScriptTest() { meter = Engine::GameObject::Create("Meter")->AddComponent<FPSScript>(); }
	// The time scale is global, so it is restored for the tests that follow.
	~FPSScriptTest() override { Engine::Time::SetTimeScale(1); }

	FPSScript* meter = nullptr;
};

} // namespace

TEST_F(FPSScriptTest, FirstFrameGivesTheInstantRateThenWindowsDecide) {
	app.Step(1.0 / 60);
	EXPECT_NEAR(meter->FPS, 60, 0.01);
	app.RunFor(0.5, 1.0 / 30);
	EXPECT_NEAR(meter->FPS, 60, 0.01);
	app.RunFor(1.1, 1.0 / 30);
	EXPECT_NEAR(meter->FPS, 30, 1.5);
	float measured = meter->FPS;
	// The next window is still open.
	app.RunFor(0.25, 1.0 / 10);
	EXPECT_FLOAT_EQ(meter->FPS, measured);
}

TEST_F(FPSScriptTest, AFullSecondAtThirtyFramesGivesThirty) {
	// The window closes on the frame whose sum first reaches a second: the 30th or, by rounding, the 31st.
	for (int frame = 0; frame < 31; ++frame) {
		app.Step(1.0 / 30);
	}
	EXPECT_NEAR(meter->FPS, 30, 0.01);
	// The count restarts when the window closes: it is 0 if frame 31 closed it, or 1 if frame 30
	// did and one more frame followed.
	EXPECT_LE(meter->Frames, 1);
}

TEST_F(FPSScriptTest, ZeroLengthFramesLeaveARealNumber) {
	// With a scale of 0 every frame has length 0, and dividing by it would give infinity or NaN.
	Engine::Time::SetTimeScale(0);
	app.RunFor(2, 1.0 / 60);
	EXPECT_TRUE(std::isfinite(meter->FPS));
	EXPECT_FLOAT_EQ(meter->FPS, 0);
	meter->UpdateInterval = 0;
	app.Step(1.0 / 60);
	EXPECT_TRUE(std::isfinite(meter->FPS));
}

TEST_F(FPSScriptTest, PausedFramesDoNotCountInTheNextWindow) {
	app.RunFor(1.05, 1.0 / 30);
	Engine::Time::SetTimeScale(0);
	app.RunFor(2, 1.0 / 60);
	Engine::Time::SetTimeScale(1);
	app.RunFor(1.05, 1.0 / 30);
	EXPECT_NEAR(meter->FPS, 30, 1.5);
}

TEST_F(FPSScriptTest, LabelShowsTheRateWithTwoDecimals) {
	TestUI* ui = Engine::GameObject::Create("Debug")->AddComponent<TestUI>();
	app.Step(0.04);
	ui->fpsText = Engine::RectTransform::Create("Label")->AddComponent<Engine::Text>();
	app.Step(0.04);
	// A step of 0.04 s is 1 / 0.04 = 25 frames per second.
	EXPECT_EQ(ui->fpsText->text(), "FPS:25.00");
}
