/*
 * Follows one toast through its fade-in, its stay of about two seconds and its fade-out by running
 * the app and reading the alpha. The stay is counted by a countdown that each new message
 * restarts, so the tests place their checks by the time since the last accepted Show.
 */
#include "core/pages/Toast.h"

#include "CoreSceneFixture.h"
#include "core/pages/MsgBox.h"
#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace Pelkan;

namespace {

class ToastTest : public CoreSceneFixture {
protected:
	ToastTest() {
		Engine::Tweens::Install(app);
		toast = Engine::RectTransform::Create("Toast")->AddComponent<Toast>();
		// Let the countdown's first idle fade-out pass, so each test starts half-way into a period.
		app.RunFor(1);
	}
	~ToastTest() override { Engine::Tweens::KillAll(); }

	float Alpha() const { return toast->rectCanvasGroup->alpha; }

	Toast* toast = nullptr;
};

} // namespace

TEST_F(ToastTest, MessageFadesInAndStaysTwoSecondsFromItsShow) {
	MsgBox::Toast("Purchase Success");
	EXPECT_EQ(toast->displayText->text(), "Purchase Success");
	app.RunFor(0.3);
	EXPECT_FLOAT_EQ(Alpha(), 1);
	// Now 1.9 s after the show, just before the two seconds are up. The next 0.45 s lead to 2.35
	// s, with the fade-out finished.
	app.RunFor(1.6);
	EXPECT_FLOAT_EQ(Alpha(), 1);
	app.RunFor(0.45);
	EXPECT_FLOAT_EQ(Alpha(), 0);
}

TEST_F(ToastTest, SecondMessageReplacesTheTextAndRestartsTheCountdown) {
	toast->Show("Loading levels ...");
	app.RunFor(1.5);
	toast->Show("Purchase Success");
	// The first message is 3.3 s old here but the second only 1.8 s, so full alpha proves the
	// restart.
	app.RunFor(1.8);
	EXPECT_EQ(toast->displayText->text(), "Purchase Success");
	EXPECT_FLOAT_EQ(Alpha(), 1);
	app.RunFor(0.6);
	EXPECT_FLOAT_EQ(Alpha(), 0);
}

TEST_F(ToastTest, EmptyMessageIsLoggedAndLeavesTheCountdown) {
	toast->Show("Saved");
	app.RunFor(1.5);
	Engine::Console::Capture capture;
	toast->Show("");
	EXPECT_TRUE(capture.Contains("Toast Message:"));
	EXPECT_EQ(toast->displayText->text(), "Saved");
	// 1.5 + 0.85 = 2.35 s after "Saved". Had the empty message restarted the countdown, the toast
	// would still be visible.
	app.RunFor(0.85);
	EXPECT_FLOAT_EQ(Alpha(), 0);
}

TEST_F(ToastTest, HideWithoutAnimationIsImmediate) {
	toast->Show("Saved");
	app.RunFor(0.5);
	toast->Hide(false);
	EXPECT_FLOAT_EQ(Alpha(), 0);
	// One more frame shows that no running fade lifts the alpha again.
	app.Step(0.02);
	EXPECT_FLOAT_EQ(Alpha(), 0);
}
