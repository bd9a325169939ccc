#pragma once

#include "platform/app/App.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <SDL.h>

#include <memory>

namespace QuillTest {

// The reference resolution, so canvas units are screen pixels.
constexpr int SCREEN_WIDTH = 1080;
constexpr int SCREEN_HEIGHT = 1920;

inline Engine::App::Options HeadlessOptions(int width = SCREEN_WIDTH, int height = SCREEN_HEIGHT) {
	Engine::App::Options options;
	options.headless = true;
	options.windowWidth = width;
	options.windowHeight = height;
	return options;
}

// Input and the event system are process-wide, so each test starts and ends with them empty.
inline void ResetPointer() {
	Engine::Input::Reset();
	Engine::EventSystem::Current().Reset();
}

// A canvas root; the scaler is left out where a test wants none.
inline Engine::GameObject* MakeCanvas(bool withScaler = true) {
	Engine::GameObject* object = Engine::RectTransform::Create("Canvas");
	object->AddComponent<Engine::Canvas>();
	if (withScaler) {
		object->AddComponent<Engine::CanvasScaler>();
	}
	return object;
}

// A rectangle under a parent, anchored at the parent's bottom-left corner, by its lower-left corner.
inline Engine::RectTransform* Box(const char* name, Engine::GameObject* parent, float x, float y, float w, float h) {
	Engine::RectTransform* rect = Engine::RectTransform::Of(Engine::RectTransform::Create(name, parent));
	rect->SetAnchorMin({0, 0});
	rect->SetAnchorMax({0, 0});
	rect->SetPivot({0, 0});
	rect->SetAnchoredPosition({x, y});
	rect->SetSizeDelta({w, h});
	return rect;
}

// A content column for a vertical scroll view: pinned to the view's top, as tall as its rows (which keep
// their own heights), and set as the scroll rect's content.
inline Engine::RectTransform* ScrollColumn(Engine::ScrollRect* scroll) {
	Engine::RectTransform* content =
	    Engine::RectTransform::Of(Engine::RectTransform::Create("Content", scroll->gameObject()));
	content->SetAnchorMin({0, 1});
	content->SetAnchorMax({1, 1});
	content->SetPivot({0.5f, 1});
	content->SetSizeDelta({0, 0});
	auto* layout = content->gameObject()->AddComponent<Engine::VerticalLayoutGroup>();
	layout->SetChildControlHeight(false);
	layout->SetChildForceExpandHeight(false);
	content->gameObject()->AddComponent<Engine::ContentSizeFitter>()->SetVerticalFit(
	    Engine::ContentSizeFitter::FitMode::PreferredSize);
	scroll->SetContent(content);
	return content;
}

// The height of the window that fed mouse events land in; a launch of another size sets its own.
inline int& FedWindowHeight() {
	static int height = SCREEN_HEIGHT;
	return height;
}

// Feeds a left-button mouse event through the path the app's event hook uses. Screen points here are
// y up (as the UI sees them); SDL's window points are y down.
inline void FeedMouse(Uint32 type, Engine::Vector2 at) {
	SDL_Event event{};
	event.type = type;
	const int x = static_cast<int>(at.x), y = FedWindowHeight() - static_cast<int>(at.y);
	if (type == SDL_MOUSEMOTION) {
		event.motion.x = x;
		event.motion.y = y;
		event.motion.state = SDL_BUTTON_LMASK;
	} else {
		event.button.button = SDL_BUTTON_LEFT;
		event.button.x = x;
		event.button.y = y;
	}
	Engine::Input::FeedSdlEvent(event);
}

// A headless app with one canvas and pointer gestures that step it a frame at a time. A test fixture
// derives from this and from the test class, makes the app and the canvas in its own set-up (in the order
// it installs its systems) and resets the app last in its tear-down.
class HeadlessUi {
protected:
	// Frames.
	void Frame(double dt = 1.0 / 60.0) { app->Step(dt); }
	void Frames(int count) {
		for (int i = 0; i < count; ++i) {
			Frame();
		}
	}

	// Pointer.
	static void Mouse(Uint32 type, Engine::Vector2 at) { FeedMouse(type, at); }
	void Press(Engine::Vector2 at) { Mouse(SDL_MOUSEBUTTONDOWN, at); }
	void MoveTo(Engine::Vector2 at) { Mouse(SDL_MOUSEMOTION, at); }
	void Release(Engine::Vector2 at) { Mouse(SDL_MOUSEBUTTONUP, at); }
	void Tap(Engine::Vector2 at) {
		Press(at);
		Frame();
		Release(at);
		Frame();
	}
	// Press, move in steps (one frame each), release.
	void Drag(Engine::Vector2 from, Engine::Vector2 to, int steps = 6) {
		Press(from);
		Frame();
		for (int i = 1; i <= steps; ++i) {
			MoveTo(from + (to - from) * (static_cast<float>(i) / steps));
			Frame();
		}
		Release(to);
		Frame();
	}

	// Layout.
	static Engine::RectTransform* Box(const char* name, Engine::GameObject* parent, float x, float y, float w,
	                                  float h) {
		return QuillTest::Box(name, parent, x, y, w, h);
	}

	std::unique_ptr<Engine::App> app;
	Engine::GameObject* canvasObject = nullptr;
};

} // namespace QuillTest
