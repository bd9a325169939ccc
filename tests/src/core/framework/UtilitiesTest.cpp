/*
 * Checks a set of static helpers for time, rectangles, canvases, touch input, screen size and
 * calls to Android. Most tests are tables of cases run in a loop, with the case named in the
 * failure trace. Several helpers read process-wide state such as the wall clock, the input and the
 * screen size, so those tests set it to known values and put it back at the end. The scene tests
 * build their objects under the shared scene fixture.
 */
#include "core/framework/Utilities.h"

#include "CoreSceneFixture.h"
#include "platform/base/Console.h"
#include "platform/base/WallClock.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::DateTime;

TEST(Utilities, SystemTimeInMillisecondsCountsFromTheEpochWithFraction) {
	// The date is one thousand million seconds after the start of 1970, or 1000000000000
	// milliseconds. A tick is 100 nanoseconds, so 1234567 ticks add 123.4567 milliseconds.
	Engine::WallClock::SetSource([] { return DateTime(DateTime(2001, 9, 9, 1, 46, 40).Ticks() + 1234567); });
	EXPECT_DOUBLE_EQ(Pelkan::Utilities::SystemTimeInMilliseconds(), 1000000000123.4567);
	// The source is process-wide, so the real clock is put back for the tests that follow.
	Engine::WallClock::Reset();

	int a = 1;
	int b = 2;
	Pelkan::Utilities::SwapValue(a, b);
	EXPECT_EQ(a, 2);
	EXPECT_EQ(b, 1);
}

using Engine::Vector2;
using Pelkan::Utilities;

using UtilitiesSceneTest = CoreSceneFixture;

Engine::RectTransform* MakeRect(const char* name, Engine::GameObject* parent) {
	return Engine::RectTransform::Of(Engine::RectTransform::Create(name, parent));
}

TEST_F(UtilitiesSceneTest, SwitchToRectTransformGivesFromsPivotInTosLocalUnits) {
	// Size, scale and rotation have defaults, so a row names them only where they matter.
	struct Side {
		Vector2 anchorMin;
		Vector2 anchorMax;
		Vector2 pivot;
		Vector2 anchoredPosition;
		Vector2 sizeDelta{100, 100};
		float scale = 1;
		float rotation = 0;
	};
	struct Case {
		const char* name;
		Side from;
		Side to;
		// Worked from the third row: from's pivot lies at (250, 600), a quarter across 1000 and
		// three quarters up 800. The target's pivot lies at (500 + 100, 400 - 100) = (600, 300).
		// The difference (-350, 300), divided by the target's scale of 2, gives (-175, 150).
		Vector2 expected;
	};
	// Both sit in a 1000 x 800 rectangle whose lower-left corner is the screen's origin.
	const Case cases[] = {
	    {"corner anchors",
	     {{0, 0}, {0, 0}, {0, 0}, {100, 50}},
	     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}},
	     {-400, -350}},
	    {"top-right pivot to a lower-left one",
	     {{1, 1}, {1, 1}, {1, 1}, {-20, -30}},
	     {{0, 0}, {0, 0}, {0, 0}, {}, {200, 100}},
	     {980, 770}},
	    {"stretched source, scaled target",
	     {{0, 0}, {1, 1}, {0.25f, 0.75f}, {}, {0, 0}},
	     {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {100, -100}, {100, 100}, 2},
	     {-175, 150}},
	    {"the target's pivot does not shift the answer",
	     {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {10, 10}},
	     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {}},
	     {10, 10}},
	    {"rotated target",
	     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}},
	     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100}, 1, 90},
	     {0, -100}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Engine::RectTransform* area = MakeRect("area", nullptr);
		area->SetSizeDelta({1000, 800});
		// The new rectangle is placed by its centre, so (500, 400) with a size of 1000 x 800 puts
		// its lower-left corner at the origin.
		area->SetAnchoredPosition({500, 400});
		Engine::RectTransform* rects[2] = {MakeRect("from", area->gameObject()), MakeRect("to", area->gameObject())};
		const Side* sides[2] = {&c.from, &c.to};
		for (int i = 0; i < 2; ++i) {
			rects[i]->SetAnchorMin(sides[i]->anchorMin);
			rects[i]->SetAnchorMax(sides[i]->anchorMax);
			rects[i]->SetPivot(sides[i]->pivot);
			rects[i]->SetAnchoredPosition(sides[i]->anchoredPosition);
			rects[i]->SetSizeDelta(sides[i]->sizeDelta);
			rects[i]->SetLocalScale({sides[i]->scale, sides[i]->scale, 1});
			// In the last row the target is turned by 90 degrees, so an offset of (100, 0) in the
			// parent reads as (0, -100) along the target's own axes.
			rects[i]->SetLocalRotation(sides[i]->rotation);
		}
		const Vector2 at = Utilities::SwitchToRectTransform(rects[0], rects[1]);
		// Compared with a tolerance, because the rotated and scaled cases go through inexact float
		// arithmetic.
		EXPECT_NEAR(at.x, c.expected.x, 1e-3);
		EXPECT_NEAR(at.y, c.expected.y, 1e-3);
		// Removes the area with both rectangles under it, and the step completes the removal
		// before the next case builds its own.
		Engine::GameObject::Destroy(area->gameObject());
		app.Step(1.0 / 60);
	}

	Engine::Console::Capture capture;
	// One missing rectangle gives the zero vector and a message in the log, not a crash.
	EXPECT_EQ(Utilities::SwitchToRectTransform(nullptr, MakeRect("alone", nullptr)), Vector2{});
	EXPECT_TRUE(capture.Contains("SwitchToRectTransform needs both rectangles"));
}

TEST_F(UtilitiesSceneTest, GetCanvasFindsTheNearestCanvasAtOrAboveTheObject) {
	Engine::GameObject* root = Engine::RectTransform::Create("root");
	Engine::Canvas* rootCanvas = root->AddComponent<Engine::Canvas>();
	Engine::GameObject* panel = Engine::RectTransform::Create("panel", root);
	Engine::GameObject* popup = Engine::RectTransform::Create("popup", panel);
	Engine::Canvas* popupCanvas = popup->AddComponent<Engine::Canvas>();
	Engine::GameObject* button = Engine::RectTransform::Create("button", popup);
	Engine::GameObject* label = Engine::RectTransform::Create("label", button);
	Engine::GameObject* outside = Engine::RectTransform::Create("outside");

	const struct {
		// The search starts at the object itself: popup finds its own canvas, label passes button
		// on the way up to popup, and panel reaches root. An object with no canvas above it gives
		// null.
		Engine::GameObject* object;
		Engine::Canvas* expected;
	} cases[] = {
	    {root, rootCanvas}, {panel, rootCanvas}, {popup, popupCanvas}, {label, popupCanvas}, {outside, nullptr},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.object->Name());
		EXPECT_EQ(Utilities::GetCanvas(c.object->GetTransform()), c.expected);
		// None of these canvases was given a camera, so the answer is null with or without a
		// canvas.
		EXPECT_EQ(Utilities::GetCanvasCamera(c.object->GetTransform()), nullptr);
	}
	EXPECT_EQ(Utilities::GetCanvas(nullptr), nullptr);
}

SDL_Event MouseButton(Uint32 type, int x, int y) {
	SDL_Event event{};
	event.type = type;
	// Device 0 stands for an ordinary mouse, as opposed to the special id SDL uses for mouse
	// events made from touches.
	event.button.which = 0;
	event.button.button = SDL_BUTTON_LEFT;
	event.button.x = x;
	event.button.y = y;
	return event;
}

TEST_F(UtilitiesSceneTest, MouseFollowsTheFirstTouchFrameByFrame) {
	// Input state is process-wide, so it is cleared here and again after the last step.
	Engine::Input::Reset();
	struct Step {
		const char* name;
		// A plain function pointer is enough, since the lambdas in the table capture nothing.
		void (*act)();
		// Measured from the bottom of the screen: row 5 of 32 becomes 27, and row 6 becomes 26.
		Vector2 position;
		bool down;
		bool up;
	};
	// The screen is 32 pixels high; window rows count from the top.
	const Step steps[] = {
	    {"nothing pressed", [] {}, {}, false, false},
	    {"pressed",
	     [] { Engine::Input::FeedSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 5)); },
	     {10, 27},
	     true,
	     false},
	    {"held a frame later", [] { Engine::Input::EndFrame(); }, {10, 27}, false, false},
	    {"released", [] { Engine::Input::FeedSdlEvent(MouseButton(SDL_MOUSEBUTTONUP, 12, 6)); }, {12, 26}, false, true},
	    {"gone a frame later", [] { Engine::Input::EndFrame(); }, {}, false, false},
	};
	// The steps build on each other and must run in this order. Down and up each last until
	// EndFrame, the position is kept while the button is held, and it falls back to zero one frame
	// after the release.
	for (const Step& step : steps) {
		SCOPED_TRACE(step.name);
		step.act();
		EXPECT_EQ(Utilities::MousePosition(), step.position);
		EXPECT_EQ(Utilities::MouseDown(), step.down);
		EXPECT_EQ(Utilities::MouseUp(), step.up);
	}
	Engine::Input::Reset();
}

TEST_F(UtilitiesSceneTest, WorldSizeIsTheScreenInPixels) {
	// The screen values are process-wide, so they are saved here and restored below. EXPECT does
	// not leave the test on failure, so the restore still runs.
	const int width = Engine::Device::ScreenWidth();
	const int height = Engine::Device::ScreenHeight();
	const float dpi = Engine::Device::Dpi();
	Engine::Device::SetScreen(1080, 1920, dpi);
	EXPECT_FLOAT_EQ(Utilities::WorldHeight(), 1920);
	EXPECT_FLOAT_EQ(Utilities::WorldWidth(), 1080);
	Engine::Device::SetScreen(width, height, dpi);
}

TEST(Utilities, CallExternalAndroidWarnsAndAnswersTheDefault) {
	Engine::Console::Capture capture;
	Utilities::CallExternalAndroid("rateApp", Engine::MakeArgs(std::string("market")));
	// With no Android to call, the answer is the default value of the requested type: an empty
	// text, or 0 for int.
	EXPECT_EQ(Utilities::CallExternalAndroid<std::string>("getChannel"), "");
	EXPECT_EQ(Utilities::CallExternalAndroid<int>("getVersionCode"), 0);
	EXPECT_TRUE(capture.Contains("[WARN][Utilities] CallExternalAndroid(rateApp) is not available on this platform."));
	EXPECT_TRUE(
	    capture.Contains("[WARN][Utilities] CallExternalAndroid(getChannel) is not available on this platform."));
}

} // namespace
