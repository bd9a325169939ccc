/*
 * Runs the skinnable image, button and text controls against a real theme manager holding two
 * themes, Day and Night, which style the same three item names differently. The manager is
 * initialised before a test builds a control, so a control takes its Day look as soon as its
 * object is activated. The tests then switch themes, press, fade or destroy controls, and read the
 * outcome from sprites, mesh colours, child counts, log text or a screenshot. Simulated time has
 * to be advanced between an action and its check wherever a fade, tween or long press is involved.
 */
#include "ThemeFixture.h"
#include "core/framework/SoundManager.h"
#include "core/themes/KvButton.h"
#include "core/themes/KvImage.h"
#include "core/themes/KvText.h"
#include "platform/base/Console.h"
#include "platform/render/Sprite.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Gridwell;

namespace {

const Engine::Color WHITE{1, 1, 1, 1}, BLACK{0, 0, 0, 1}, YELLOW{1, 1, 0, 1}, RED{1, 0, 0, 1};

class SkinWidgetTest : public ThemeFixture {
protected:
	void SetUp() override {
		ThemeFixture::SetUp();
		// Day has the lower sort index, so Initial() makes it the active theme. Fresh controls
		// therefore start out red, green or white to black.
		manager = MakeManager(
		    {MakeTheme("Day", 0,
		               {SpriteItem("Panel", red), SpriteItem("Button", green), ColorItem("Caption", WHITE, BLACK)}),
		     MakeTheme("Night", 1,
		               {SpriteItem("Panel", blue), SpriteItem("Button", yellow), ColorItem("Caption", YELLOW, RED)})});
		manager->Initial();
	}

	template <class Control>
	Control* Make(const char* name, const std::string& skinId, Engine::Vector2 size = {200, 100},
	              Engine::Vector2 at = {0, 0}) {
		// The object stays inactive while it is assembled, so skinId and the skin type are in
		// place when activation makes the control pick its skin. The graphic is added before the
		// control that styles it.
		Engine::GameObject* object = Inactive(name, size);
		Engine::RectTransform::Of(object)->SetAnchoredPosition(at);
		if constexpr (std::is_same_v<Control, KvText>) {
			object->AddComponent<Engine::Text>()->SetText("Play");
		} else {
			object->AddComponent<Engine::Image>();
		}
		auto* control = object->AddComponent<Control>();
		control->skinId = skinId;
		// Text controls refuse sprite skins, so their type has to be Color before activation. The
		// other controls keep the default type.
		if constexpr (std::is_same_v<Control, KvText>) {
			control->skin->skinType = SkinType::Color;
		}
		object->SetActive(true);
		return control;
	}

	// The screen pixel (y from the top) of a screenshot of the next frame.
	std::array<uint8_t, 4> ScreenshotPixel(int x, int y) {
		const std::filesystem::path file = std::filesystem::temp_directory_path() / "quill_themes_shot.png";
		// The request is only fulfilled by the frame that follows, so Frame() must run before the
		// file is read.
		app->RequestScreenshot(file.string());
		Frame();
		EXPECT_TRUE(app->LastScreenshotWritten());
		// The pixels are in memory before the file is deleted, and the deletion also happens when
		// loading fails. A failed load yields four zeros, which match none of the opaque colours
		// the tests expect.
		auto image = Engine::ImageData::Load(file);
		std::filesystem::remove(file);
		if (!image) {
			return {};
		}
		// Four bytes per pixel, row after row: in an image 1080 wide, pixel (540, 960) starts at
		// byte (960 * 1080 + 540) * 4 = 4149360.
		const size_t at = (static_cast<size_t>(y) * image->Width() + x) * 4;
		return {image->Pixels()[at], image->Pixels()[at + 1], image->Pixels()[at + 2], image->Pixels()[at + 3]};
	}

	// Vertex colours of a graphic's mesh at its top and bottom edges.
	static std::pair<std::vector<Engine::Color>, std::vector<Engine::Color>> TopAndBottom(Engine::Graphic* graphic) {
		const Engine::VertexHelper& mesh = graphic->Mesh();
		Engine::Vector2 min, max;
		mesh.Bounds(min, max);
		std::vector<Engine::Color> top, bottom;
		// Each vertex that is not exactly at the highest y counts as bottom. The split suits
		// meshes with two heights; a vertex in between would land in bottom with a blended colour.
		for (const Engine::UIVertex& v : mesh.vertices) {
			(v.position.y == max.y ? top : bottom).push_back(v.color);
		}
		return {top, bottom};
	}

	// Member initialisers run before SetUp(), which puts these sprites into the themes. The tests
	// compare against the same pointers, not against pixel content.
	std::shared_ptr<const Engine::Sprite> red = Solid("red", 0xFF0000), blue = Solid("blue", 0x0000FF),
	                                      green = Solid("green", 0x00FF00), yellow = Solid("yellow", 0xFFFF00);
	// A component of a scene object, so its game object owns it and this pointer must not be
	// deleted.
	ThemeManager* manager = nullptr;
};

} // namespace

TEST_F(SkinWidgetTest, ASwitchRestylesButtonsImagesAndTextsAndShowsOnScreen) {
	auto* panel = Make<KvImage>("panel", "Panel", {400, 400});
	auto* button = Make<KvButton>("button", "Button", {300, 120}, {0, -400});
	auto* caption = Make<KvText>("caption", "Caption", {300, 80}, {0, 400});
	// The handler is added after the panel took its Day skin, so the first entry comes from the
	// switch to Night.
	std::vector<std::string> seen;
	panel->ChangeSkinAction.Add(Engine::Delegate<std::shared_ptr<SkinElement>>(
	    std::function<void(std::shared_ptr<SkinElement>)>([&](auto skin) { seen.push_back(skin->sprite->name()); })));
	EXPECT_EQ(panel->backgroundImage->sprite(), red);
	EXPECT_EQ(button->backgroundImage->sprite(), green);

	manager->SetActiveTheme("Night", false);
	EXPECT_EQ(panel->backgroundImage->sprite(), blue);
	EXPECT_EQ(button->backgroundImage->sprite(), yellow);
	EXPECT_EQ(seen, (std::vector<std::string>{"blue"}));
	const auto [top, bottom] = TopAndBottom(caption->txt.Get());
	// The loops below would pass without checking anything if a list were empty.
	ASSERT_FALSE(top.empty());
	ASSERT_FALSE(bottom.empty());
	for (const Engine::Color& c : top) {
		EXPECT_EQ(c, YELLOW);
	}
	for (const Engine::Color& c : bottom) {
		EXPECT_EQ(c, RED);
	}

	EXPECT_EQ(ScreenshotPixel(540, 960), (std::array<uint8_t, 4>{0, 0, 255, 255}));
	// Anchored y grows upwards and screenshot y grows downwards, so the button placed at -400 is
	// sampled 400 pixels below the centre.
	EXPECT_EQ(ScreenshotPixel(540, 960 + 400), (std::array<uint8_t, 4>{255, 255, 0, 255}));

	// Animated, the new sprite is in place at once and the old one fades away over it.
	manager->SetActiveTheme("Day", true);
	EXPECT_EQ(panel->backgroundImage->sprite(), red);
	// Long enough for the fade to finish; a remnant of the old blue sprite would tint the red
	// pixel.
	app->RunFor(1.2);
	EXPECT_EQ(ScreenshotPixel(540, 960), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

TEST_F(SkinWidgetTest, GradientsRunFromTheEndColourToTheBeginColourAlongTheirAxis) {
	struct Case {
		const char* name;
		Direction direction;
		float colorScale;
		std::vector<Engine::Vector2> corners;
		std::vector<Engine::Color> expected;
	};
	// Bottom left, top left, top right, bottom right. A vertical gradient thus gives black, white,
	// white, black, and a horizontal one black, black, white, white.
	const std::vector<Engine::Vector2> square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
	const Engine::Color grey{0.5f, 0.5f, 0.5f, 1};
	// The colour moves from end to begin with the position inside the bounds: y = 5 in a range of
	// 0 to 10 is 0.5, hence grey. A colorScale of 1 lifts the end colour all the way to the begin
	// colour. The flat row has no height to divide by and has to come out in the end colour.
	const Case cases[] = {
	    {"vertical", Direction::Vertical, 0, square, {BLACK, WHITE, WHITE, BLACK}},
	    {"horizontal", Direction::Horizontal, 0, square, {BLACK, BLACK, WHITE, WHITE}},
	    {"scaled to the begin colour", Direction::Vertical, 1, square, {WHITE, WHITE, WHITE, WHITE}},
	    {"flat", Direction::Vertical, 0, {{0, 3}, {5, 3}, {9, 3}}, {BLACK, BLACK, BLACK}},
	    {"halfway", Direction::Vertical, 0, {{0, 0}, {0, 5}, {0, 10}}, {BLACK, grey, WHITE}},
	};
	auto* image = Make<KvImage>("gradient", "");
	image->skin->skinType = SkinType::Color;
	image->skin->beginColor = WHITE;
	image->skin->endColor = BLACK;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		image->skin->direction = c.direction;
		image->skin->colorScale = c.colorScale;
		std::vector<Engine::UIVertex> vertices;
		for (Engine::Vector2 at : c.corners) {
			vertices.push_back({at, RED});
		}
		// Called directly on hand-made vertices, so neither a frame nor a theme switch takes part.
		image->ModifyVertices(vertices);
		for (size_t i = 0; i < vertices.size(); ++i) {
			// Black, grey and white have equal channels, so r is enough. The tolerance is one step
			// of an 8-bit channel, about 0.004.
			EXPECT_NEAR(vertices[i].color.r, c.expected[i].r, 1.0 / 255) << i;
			EXPECT_EQ(vertices[i].color.a, 1.0f) << i;
		}
	}
}

TEST_F(SkinWidgetTest, AClickPlaysSoundAndPressAnimationBeforeTheListenersAndNothingWhenNotInteractable) {
	auto* sounds = Engine::GameObject::Create("sounds")->AddComponent<Pelkan::SoundManager>();
	// The entry uses the button's default sound id, so a click finds something to play. A played
	// sound shows up as a child of this object, which the test counts.
	sounds->Initial(
	    {{KvButton::DefaultId, nullptr, Pelkan::SoundType::SoundEffect, false, 1}}, [] { return true; },
	    [] { return true; });
	auto* button = Make<KvButton>("button", "Button");
	button->RemoveAllListeners();
	std::vector<std::string> order;
	// The listener records the state at the moment it is called: a child means the sound has
	// started, a running tween means the press animation has.
	button->AddListener([&] {
		order.push_back(sounds->gameObject()->ChildCount() == 1 ? "after the sound" : "before the sound");
		order.push_back(Engine::Tweens::IsTweening(button->transform()) ? "while pressed" : "unpressed");
	});
	// An empty listener must not disturb the click; the order list still ends up with two entries.
	button->AddListener(nullptr);

	button->interactable = false;
	button->InvokeClick();
	EXPECT_TRUE(order.empty());
	EXPECT_EQ(sounds->gameObject()->ChildCount(), 0u);
	EXPECT_FALSE(Engine::Tweens::IsTweening(button->transform()));

	button->interactable = true;
	// Through the pointer path: press and release over the button.
	Tap({540, 960});
	EXPECT_EQ(order, (std::vector<std::string>{"after the sound", "while pressed"}));
	// The press animation enlarges the button, so it is above 1.05 after 0.05 s and back at
	// exactly 1 by 0.35 s.
	app->RunFor(0.05);
	EXPECT_GT(button->transform()->LocalScale().x, 1.05f);
	app->RunFor(0.3);
	EXPECT_FLOAT_EQ(button->transform()->LocalScale().x, 1.0f);
}

TEST_F(SkinWidgetTest, ALongPressSwapsInThePressedSkinUntilRelease) {
	auto* button = Make<KvButton>("button", "Button");
	auto pressed = std::make_shared<SkinElement>();
	pressed->sprite = blue;
	// The skin object is shared with the button, so clearing its sprite further down changes what
	// the button would swap in.
	button->pressedSkin = pressed;
	Engine::PointerEventData data;
	Engine::Image* image = button->backgroundImage.Get();

	// Held for 0.2 s, which is too short, while the 0.35 s press below is long enough. The extra
	// 0.3 s after release would expose a timer that kept running.
	button->OnPointerDown(data);
	app->RunFor(0.2);
	button->OnPointerUp(data);
	app->RunFor(0.3);
	EXPECT_EQ(image->sprite(), green);

	Engine::Console::Capture capture;
	button->OnPointerDown(data);
	app->RunFor(0.35);
	EXPECT_EQ(image->sprite(), blue);
	EXPECT_TRUE(capture.Contains("长按换肤"));
	button->OnPointerUp(data);
	EXPECT_EQ(image->sprite(), green);

	// Release follows at once, so waiting 0.4 s proves that it cancels the pending swap.
	button->OnPointerDown(data);
	button->OnPointerUp(data);
	app->RunFor(0.4);
	EXPECT_EQ(image->sprite(), green);

	// A sprite skin without a sprite disables the long press.
	pressed->sprite = nullptr;
	button->OnPointerDown(data);
	app->RunFor(0.4);
	EXPECT_EQ(image->sprite(), green);
}

TEST_F(SkinWidgetTest, AButtonThatRefusesThemesKeepsItsLook) {
	// Assembled by hand because acceptChangeSkin has to be false before activation, and Make()
	// activates the object itself. The image never had a sprite, so null at the end means that
	// neither activation nor the switch styled it.
	Engine::GameObject* object = Inactive("fixed");
	object->AddComponent<Engine::Image>();
	auto* button = object->AddComponent<KvButton>();
	button->skinId = "Button";
	button->acceptChangeSkin = false;
	object->SetActive(true);
	manager->SetActiveTheme("Night", false);
	EXPECT_EQ(button->backgroundImage->sprite(), nullptr);
}

TEST_F(SkinWidgetTest, ShowAndHideFadeOnRealTimeAndTheLastCallWins) {
	auto* button = Make<KvButton>("button", "Button");
	button->gameObject()->AddComponent<Engine::CanvasGroup>();
	Engine::CanvasGroup* group = button->CG();
	ASSERT_TRUE(group);

	// The button is already fully visible, so showing it starts no fade.
	button->SetActive(true, true);
	EXPECT_FALSE(Engine::Tweens::IsTweening(group));
	EXPECT_EQ(group->alpha, 1.0f);

	// The object stays active during the fade and is switched off at its end, between 0.1 s and
	// 0.25 s.
	button->SetActive(false, true);
	app->RunFor(0.1);
	EXPECT_TRUE(button->gameObject()->ActiveSelf());
	app->RunFor(0.15);
	EXPECT_FALSE(button->gameObject()->ActiveSelf());

	// With game time standing still, a rising alpha shows that the fade follows real time. Showing
	// also resets alpha to 0 at once, before a frame has run.
	Engine::Time::SetTimeScale(0);
	button->SetActive(true, true);
	EXPECT_EQ(group->alpha, 0.0f);
	app->RunFor(0.1);
	EXPECT_GT(group->alpha, 0.2f);
	EXPECT_LT(group->alpha, 1.0f);
	app->RunFor(0.15);
	EXPECT_EQ(group->alpha, 1.0f);
	// The time scale is global state, so it is restored for whatever runs next.
	Engine::Time::SetTimeScale(1);

	// Shown again while the hide still fades: it ends up visible.
	button->SetActive(false, true);
	app->RunFor(0.1);
	button->SetActive(true, true);
	// Longer than the interrupted hide needed, so a leftover completion would have deactivated the
	// object by now.
	app->RunFor(0.5);
	EXPECT_TRUE(button->gameObject()->ActiveSelf());
	EXPECT_EQ(group->alpha, 1.0f);
}

TEST_F(SkinWidgetTest, TextControlsReportAMissingTextAndRefuseSprites) {
	Engine::Console::Capture capture;
	Engine::GameObject* bare = Inactive("bare");
	bare->AddComponent<KvText>();
	bare->SetActive(true);
	EXPECT_TRUE(capture.Contains("缺少Text组件"));

	auto* caption = Make<KvText>("caption", "Panel");
	// Make() chose Color, so the type is set back to Resource to provoke the refusal. The control
	// stays usable afterwards, as SetText shows.
	caption->skin->skinType = SkinType::Resource;
	caption->ThemeChanged(false);
	EXPECT_TRUE(capture.Contains("文本控件不支持sprite资源"));
	caption->SetText("Next");
	EXPECT_EQ(caption->Text(), "Next");
}

TEST_F(SkinWidgetTest, ADestroyedControlLeavesTheListenersEvenAfterASkinWithoutType) {
	auto* panel = Make<KvImage>("panel", "Panel");
	auto* button = Make<KvButton>("button", "Button");
	ASSERT_EQ(manager->themeBehaviours.size(), 2u);
	auto none = std::make_shared<SkinElement>();
	none->skinType = SkinType::None;
	// This leaves a skin of type None as the button's last one, and leaving the listener list must
	// not depend on it.
	button->ChangeSkin(none, false);
	Engine::GameObject::Destroy(panel->gameObject());
	Engine::GameObject::Destroy(button->gameObject());
	Frame();
	EXPECT_TRUE(manager->themeBehaviours.empty());
	// If the list still held a destroyed control, this switch would call into freed memory.
	manager->SetActiveTheme("Night", false);
}
