#pragma once

#include "bench/support/BenchSupport.h"
#include "platform/app/App.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/UiApp.h"

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace QuillBench {

// A headless 1080 x 1920 app with the UI, the tweens, one canvas and the main-thread queue, over the shipped
// content and a data folder named for the process, for a benchmark of one view without the composed game.
// Header-only: only the benchmarks that link the game use it. Stop() ends it and removes the folder.
struct HeadlessUiApp {
	explicit HeadlessUiApp(const std::string& prefix) {
		Engine::Resources::SetRoot(ResourceFolder());
		data = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
		app = QuillTest::StartUiApp(data, canvas);
	}

	void Stop() {
		Engine::Tweens::KillAll();
		QuillTest::StopUiApp(app);
		std::filesystem::remove_all(data);
	}

	std::filesystem::path data;
	std::unique_ptr<Engine::App> app;
	Engine::GameObject* canvas = nullptr;
};

// The centre of an object's rectangle in screen pixels (y up), from its world corners.
inline Engine::Vector2 Centre(Engine::GameObject* object) {
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

// The pointer of one frame of a fling: pressed at phase 0, moved up to pressFrames, let go at pressFrames,
// nothing while it coasts after that.
inline void FlingFrame(int phase, int pressFrames, Engine::Vector2 at) {
	if (phase == 0)
		QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, at);
	else if (phase < pressFrames)
		QuillTest::FeedMouse(SDL_MOUSEMOTION, at);
	else if (phase == pressFrames)
		QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, at);
}

} // namespace QuillBench
