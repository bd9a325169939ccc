#pragma once

#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

// A headless app at the reference resolution (canvas units are screen pixels) with the UI and the tweens
// installed and one canvas. Pointer helpers feed SDL events through the path the app's event hook uses.
class ListFixture : public ::testing::Test {
protected:
	void SetUp() override {
		Engine::App::Options options;
		options.headless = true;
		options.windowWidth = 1080;
		options.windowHeight = 1920;
		app = std::make_unique<Engine::App>(options);
		Engine::UISystem::Install(*app);
		Engine::Tweens::Install(*app);
		Engine::Input::Reset();
		Engine::EventSystem::Current().Reset();
		canvasObject = Engine::RectTransform::Create("Canvas");
		canvasObject->AddComponent<Engine::Canvas>();
		canvasObject->AddComponent<Engine::CanvasScaler>();
	}
	void TearDown() override {
		Engine::Tweens::KillAll();
		Engine::UISystem::Uninstall(*app);
		Engine::Input::Reset();
		Engine::EventSystem::Current().Reset();
		app.reset();
	}

	// A rectangle under a parent, anchored at the parent's bottom-left corner, by its lower-left corner.
	static Engine::RectTransform* Box(const char* name, Engine::GameObject* parent, float x, float y, float w,
	                                  float h) {
		Engine::RectTransform* rect = Engine::RectTransform::Of(Engine::RectTransform::Create(name, parent));
		rect->SetAnchorMin({0, 0});
		rect->SetAnchorMax({0, 0});
		rect->SetPivot({0, 0});
		rect->SetAnchoredPosition({x, y});
		rect->SetSizeDelta({w, h});
		return rect;
	}

	void Frame() { app->Step(1.0 / 60.0); }
	void Frames(int count) {
		for (int i = 0; i < count; ++i) {
			Frame();
		}
	}

	// Screen points here are y up (as the UI sees them); SDL's window points are y down.
	void Mouse(Uint32 type, Engine::Vector2 at) {
		SDL_Event event{};
		event.type = type;
		const int x = static_cast<int>(at.x), y = 1920 - static_cast<int>(at.y);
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

	std::unique_ptr<Engine::App> app;
	Engine::GameObject* canvasObject = nullptr;
};
