/*
 * Exercises several small controls on the themed canvas: a pulsing edge-light button, a press
 * animation, a sliding switch, a strike-through line and a letter sprite source. Each test builds
 * its objects by hand, sets the component's fields, then runs the app for fixed times and compares
 * scales, alphas or positions with where the animation should be. The switch has a fixture of its
 * own that records every change callback in heard, so tests can check how often listeners were
 * called as well as the final state.
 */
#include "ThemeFixture.h"
#include "core/anim/ButtonAnim.h"
#include "core/controls/EdgeLightButton.h"
#include "core/controls/TextLine.h"
#include "core/controls/ToggleSlider.h"
#include "core/themes/FrequencySpriteSource.h"
#include "core/themes/KvText.h"
#include "platform/base/Console.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using namespace Pelkan;
using Gridwell::EdgeLightButton;
using Gridwell::FrequencySpriteSource;

namespace {

using SmallControlsTest = ThemeFixture;

} // namespace

TEST_F(SmallControlsTest, TheEdgeLightPulsesForEverAndShowingPopsOnlyAHiddenButton) {
	// The object starts inactive and is activated after edgeLight and text are assigned, so the
	// button comes to life with its fields in place.
	Engine::GameObject* object = Inactive("play");
	object->AddComponent<Engine::Image>();
	Engine::GameObject* light = Engine::RectTransform::Create("edge", object);
	auto* glow = light->AddComponent<Engine::CanvasGroup>();
	Engine::GameObject* caption = Engine::RectTransform::Create("caption", object);
	caption->AddComponent<Engine::Text>();
	auto* text = caption->AddComponent<Gridwell::KvText>();
	auto* button = object->AddComponent<EdgeLightButton>();
	button->edgeLight = light;
	button->text = text;
	object->SetActive(true);
	button->SetText("Level 7");
	EXPECT_EQ(button->Text(), "Level 7");

	// The glow takes one second each way between alpha 1 and 0.2. Checking at 1, 2 and 3 seconds
	// covers a full cycle and the start of the next, so a pulse that stops after one round fails.
	app->RunFor(1.0);
	EXPECT_NEAR(glow->alpha, 0.2f, 0.05f);
	app->RunFor(1.0);
	EXPECT_NEAR(glow->alpha, 1.0f, 0.05f);
	app->RunFor(1.0);
	EXPECT_NEAR(glow->alpha, 0.2f, 0.05f);

	// The button is already visible here, so no tween may start. After it is hidden, the same call
	// pops it: the scale reaches 1.2 at 0.2 s and is back at exactly 1 by 0.45 s.
	button->SetActive(true, true);
	EXPECT_FALSE(Engine::Tweens::IsTweening(button->transform()));
	button->SetActive(false, true);
	EXPECT_FALSE(object->ActiveSelf());
	button->SetActive(true, true);
	app->RunFor(0.2);
	EXPECT_NEAR(button->transform()->LocalScale().x, 1.2f, 0.02f);
	app->RunFor(0.25);
	EXPECT_FLOAT_EQ(button->transform()->LocalScale().x, 1.0f);
}

TEST_F(SmallControlsTest, APlainButtonsPressAnimationAlwaysReturnsToScaleOne) {
	Engine::GameObject* object = Engine::RectTransform::Create("plain", canvasObject);
	auto* button = object->AddComponent<Engine::Button>();
	auto* anim = object->AddComponent<ButtonAnim>();
	anim->ratio = 1.5f;
	// A starting scale other than 1 tells the two possible endings apart: the animation must
	// finish at 1, not return to the 0.8 it began with. It peaks at ratio, 1.5, after about 0.1 s.
	object->GetTransform()->SetLocalScale({0.8f, 0.8f, 1});
	Frame();
	button->onClick.Invoke();
	app->RunFor(0.1);
	EXPECT_NEAR(object->GetTransform()->LocalScale().x, 1.5f, 0.02f);
	app->RunFor(0.15);
	EXPECT_FLOAT_EQ(object->GetTransform()->LocalScale().x, 1.0f);

	// The component must take its listener off the button when destroyed, or a later click would
	// call into a dead object.
	Engine::Component::Destroy(anim);
	Frame();
	EXPECT_TRUE(button->onClick.Empty());
}

namespace {

// A switch 200 wide in the middle of the screen, handle 80 wide, buttons on the track and the handle.
class ToggleSliderTest : public ThemeFixture {
protected:
	void SetUp() override {
		ThemeFixture::SetUp();
		Engine::GameObject* object = Inactive("switch", {200, 80});
		track = object->AddComponent<Engine::Image>();
		toggle = object->AddComponent<ToggleSlider>();
		Engine::GameObject* area = Engine::RectTransform::Create("area", object);
		Engine::RectTransform::Of(area)->SetSizeDelta({200, 80});
		Engine::GameObject* handleObject = Engine::RectTransform::Create("handle", area);
		Engine::RectTransform::Of(handleObject)->SetSizeDelta({80, 80});
		Engine::RectTransform::Create("face", handleObject)->AddComponent<Engine::Image>();
		onLook = Engine::RectTransform::Create("on", handleObject);
		offLook = Engine::RectTransform::Create("off", handleObject);
		toggle->handle = Engine::RectTransform::Of(handleObject);
		toggle->handleSlideArea = Engine::RectTransform::Of(area);
		toggle->backgroundButton = object->AddComponent<Engine::Button>();
		toggle->handleButton = handleObject->AddComponent<Engine::Button>();
		toggle->handleOnBackground = onLook;
		toggle->handleOffBackground = offLook;
		toggle->backgroundImage = track;
		toggle->OnValueChanged.Add(
		    Engine::Delegate<bool>(std::function<void(bool)>([this](bool on) { heard.push_back(on); })));
		object->SetActive(true);
		Frame();
		// SetToggle calls the listeners even when the state does not change, so heard is cleared
		// afterwards and each test starts with an empty record.
		toggle->SetToggle(false, false);
		heard.clear();
	}

	float HandleX() const { return toggle->handle->anchoredPosition().x; }
	// All three signs must agree, so a half-switched look, such as the on object shown over a
	// track in another colour, counts as not on.
	bool ShowsOn() const { return onLook->ActiveSelf() && !offLook->ActiveSelf() && track->color() == toggle->onColor; }
	// A screen point over the switch, x units from its middle.
	static Engine::PointerEventData At(float x) {
		// The middle of the screen is at (540, 960), so At(-50) is the point (490, 960), left of
		// the switch's centre.
		Engine::PointerEventData data;
		data.position = {540 + x, 960};
		return data;
	}

	ToggleSlider* toggle = nullptr;
	Engine::Image* track = nullptr;
	Engine::GameObject* onLook = nullptr;
	Engine::GameObject* offLook = nullptr;
	std::vector<bool> heard;
};

} // namespace

TEST_F(ToggleSliderTest, TappingFlipsTheSwitchAtOnceOrWithASlide) {
	toggle->backgroundButton->onClick.Invoke();
	EXPECT_TRUE(toggle->IsOn());
	// The handle rests at plus or minus 100, half the slide area's width of 200, measured from its
	// middle.
	EXPECT_FLOAT_EQ(HandleX(), 100);
	EXPECT_TRUE(ShowsOn());

	toggle->handleAnimSpeed = 0.2f;
	toggle->handleButton->onClick.Invoke();
	// The state flips with the click, before the handle has moved. With a speed of 0.2 the handle
	// is still between the ends at 0.1 s and has arrived by 0.3 s.
	EXPECT_FALSE(toggle->IsOn());
	EXPECT_TRUE(toggle->isHandleAnimating);
	app->RunFor(0.1);
	EXPECT_GT(HandleX(), -100);
	EXPECT_LT(HandleX(), 100);
	EXPECT_FALSE(ShowsOn());
	app->RunFor(0.2);
	EXPECT_FLOAT_EQ(HandleX(), -100);
	EXPECT_FALSE(toggle->isHandleAnimating);
	EXPECT_EQ(heard, (std::vector<bool>{true, false}));

	// The switch is already off, yet the listener is called again, which adds a second false.
	toggle->SetToggle(false, false);
	EXPECT_EQ(heard, (std::vector<bool>{true, false, false}));
}

TEST_F(ToggleSliderTest, PressReleaseAndDragDecideBySideOfTheSlideArea) {
	// The offsets are measured from the middle of the slide area: a pointer at 50 means on, one at
	// -50 means off.
	Engine::PointerEventData right = At(50), left = At(-50), nearEnd = At(90);
	toggle->OnPointerDown(right);
	EXPECT_TRUE(toggle->IsOn());
	toggle->OnPointerUp(left);
	EXPECT_FALSE(toggle->IsOn());

	// In this mode a press puts the handle under the pointer, at 90 rather than at the end
	// position of 100. While it is held the switch does not show its on look, although IsOn is
	// still true.
	toggle->handleFollowsMouse = true;
	toggle->SetToggle(true, false);
	toggle->OnPointerDown(nearEnd);
	EXPECT_FLOAT_EQ(HandleX(), 90);
	Frame();
	EXPECT_FALSE(ShowsOn());
	toggle->OnDrag(left);
	EXPECT_FLOAT_EQ(HandleX(), -50);
	// Dragging across the middle moves only the handle. The release decides the state and snaps
	// the handle to -100.
	EXPECT_TRUE(toggle->IsOn());
	toggle->OnPointerUp(left);
	EXPECT_FALSE(toggle->IsOn());
	EXPECT_FLOAT_EQ(HandleX(), -100);
}

TEST_F(SmallControlsTest, AStrikeThroughRepeatsTheDashToTheTextsWidth) {
	struct Case {
		const char* text;
		const char* line;
	};
	// The struck line is as long as the text, and an empty text still gets one dash.
	const Case cases[] = {{"---", "---"}, {"-", "-"}, {"", "-"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		Engine::GameObject* object = Engine::RectTransform::Create("price", canvasObject);
		auto* text = object->AddComponent<Engine::Text>();
		text->SetHorizontalOverflow(Engine::Text::HorizontalWrapMode::Overflow);
		text->SetText(c.text);
		object->AddComponent<TextLine>();
		Frame();
		ASSERT_EQ(object->ChildCount(), 1u);
		Engine::GameObject* line = object->GetChild(0);
		EXPECT_EQ(line->Name(), "DeleteLine");
		EXPECT_EQ(line->GetComponent<Engine::Text>()->text(), c.line);
		// The line object must not carry a TextLine itself, since that would give the line a line
		// of its own.
		EXPECT_FALSE(line->GetComponent<TextLine>());
	}
}

TEST_F(SmallControlsTest, LetterSpritesLoadOnceAndAMissingLetterIsReported) {
	auto* source = Engine::GameObject::Create("sprites")->AddComponent<FrequencySpriteSource>();
	Engine::Console::Capture capture;
	auto a = source->GetCharacterSprite("A");
	ASSERT_TRUE(a);
	EXPECT_EQ(a->name(), "A");
	EXPECT_EQ(capture.Count("加载了"), 1u);
	EXPECT_FALSE(source->GetCharacterSprite("?"));
	EXPECT_TRUE(capture.Contains("加载字母?失败"));
	EXPECT_TRUE(source->GetCharacterSprite("Z"));
	// The count is still 1 after three lookups, one of them failed, so the sprites were loaded at
	// the first request and then reused.
	EXPECT_EQ(capture.Count("加载了"), 1u);
}
