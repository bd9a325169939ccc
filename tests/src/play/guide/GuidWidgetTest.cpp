/*
 * Shows a guide bubble with different texts, places, buttons and delays, and checks the size,
 * position, message and click it ends up with. The same bubble is shown again and again within a
 * test, so each call also checks what the one before leaves behind. An empty text, a zero vector
 * and a null action each mean "keep what is there", while the button flag sets the height anew.
 * The fade and its delay advance with the frames a test plays.
 */
#include "play/guide/GuidWidget.h"

#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

// A 760 x 320 bubble in a 1000 x 1000 parent whose centre is at (540, 960) on a 1080 x 1920 canvas.
class GuidWidgetTest : public testing::Test, protected QuillTest::HeadlessUi {
protected:
	void SetUp() override {
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::UISystem::Install(*app);
		Engine::Tweens::Install(*app);
		canvasObject = QuillTest::MakeCanvas();
		parent = Box("Parent", canvasObject, 40, 460, 1000, 1000);
		// The height of 320 given here is the one that later shows with a button return to.
		widget = GuidWidget::Build(parent->gameObject(), "Bubble", "editor text", "OK", {760, 320});
		rect = Engine::RectTransform::Of(widget->gameObject());
	}
	void TearDown() override { app.reset(); }

	Engine::RectTransform* parent = nullptr;
	GuidWidget* widget = nullptr;
	Engine::RectTransform* rect = nullptr;
};

TEST_F(GuidWidgetTest, PlacesSizesAndFadesInAfterItsDelay) {
	rect->SetLocalPosition({30, 40, 0});
	widget->Show("", nullptr, {0, 0, 0}, true, 0.2f, 0.5f);
	EXPECT_EQ(rect->LocalPosition().x, 30) << "the zero vector leaves the bubble where it is";
	EXPECT_EQ(rect->LocalPosition().y, 40);
	EXPECT_EQ(widget->message->text(), "editor text") << "an empty text keeps the message";
	EXPECT_EQ(rect->sizeDelta().y, 320);
	EXPECT_TRUE(widget->button->gameObject()->ActiveSelf());

	// The zero vector already means "stay", so the centre of the parent needs a value of its own.
	// The bubble moves from (30, 40) to (0, 0).
	widget->Show("Swipe here", nullptr, GuidWidget::CENTRE, false, 0, 0);
	EXPECT_EQ(rect->LocalPosition().x, 0);
	EXPECT_EQ(rect->LocalPosition().y, 0);
	EXPECT_EQ(rect->sizeDelta().y, 220) << "no button: 100 lower";
	EXPECT_FALSE(widget->button->gameObject()->ActiveSelf());
	EXPECT_EQ(widget->message->text(), "Swipe here");

	// Above a world point: centred in the parent, raised half its height and 120 over the point.
	const Engine::Vector3 point = parent->Position() + Engine::Vector3{200, -300, 0};
	widget->Show("", nullptr, point, true, 0.2f, 0.5f);
	EXPECT_EQ(rect->sizeDelta().y, 320) << "a show with a button gets the editor height back";
	EXPECT_EQ(rect->LocalPosition().x, 0);
	EXPECT_NEAR(rect->LocalPosition().y, -300 + 160 + 120, 0.01);

	auto* group = widget->gameObject()->GetComponent<Engine::CanvasGroup>();
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(group->alpha, 0);
	// Six frames end within the delay; the 60 after them outlast both the delay and the fade.
	Frames(6);
	EXPECT_EQ(group->alpha, 0) << "still waiting its delay";
	Frames(60);
	EXPECT_EQ(group->alpha, 1);
	widget->Hide();
	EXPECT_FALSE(widget->gameObject()->ActiveSelf());
}

TEST_F(GuidWidgetTest, WithoutAButtonTheMessageTakesTheButtonsRoomAndALongerTextGrowsTheBubble) {
	Engine::RectTransform* body = Engine::RectTransform::Of(widget->message->gameObject());
	const std::string twoLines = "Play the bonus word <b><color=#FF481B>USE</color></b> to learn more!";
	widget->Show(twoLines, nullptr, GuidWidget::CENTRE, false, 0, 0);
	EXPECT_EQ(rect->sizeDelta().y, 220);
	EXPECT_GT(widget->message->preferredHeight(), 60) << "more than one line";
	// The room for the text must be at least as high as the wrapped text wants, or the last line
	// would be cut off.
	EXPECT_GE(body->rect().height, widget->message->preferredHeight()) << "every line fits";

	std::string longer;
	for (int i = 0; i < 6; ++i)
		longer += "Keep finding bonus words to get clues. ";
	widget->Show(longer, nullptr, GuidWidget::CENTRE, false, 0, 0);
	EXPECT_GT(rect->sizeDelta().y, 220);
	EXPECT_GE(body->rect().height, widget->message->preferredHeight());

	// After a grown bubble, the height goes back to 320 and does not build on the last one. The
	// button and margins take 140 of it, which leaves 180 for the message.
	widget->Show("Tap here", nullptr, GuidWidget::CENTRE, true, 0, 0);
	EXPECT_EQ(rect->sizeDelta().y, 320);
	EXPECT_EQ(body->rect().height, 320 - 140) << "the button gets its room back";
}

TEST_F(GuidWidgetTest, AClickActionReplacesTheButtonsListeners) {
	int first = 0, second = 0;
	widget->Show(
	    "", [&] { ++first; }, GuidWidget::CENTRE, true, 0, 0);
	widget->Show(
	    "", [&] { ++second; }, GuidWidget::CENTRE, true, 0, 0);
	// Had the second Show added its action to the first, this click would raise both counters.
	widget->button->InvokeClick();
	EXPECT_EQ(first, 0);
	EXPECT_EQ(second, 1);
	widget->Show("", nullptr, GuidWidget::CENTRE, true, 0, 0);
	widget->button->InvokeClick();
	EXPECT_EQ(second, 2) << "no action given keeps the last one";
}

} // namespace
} // namespace Gridwell
