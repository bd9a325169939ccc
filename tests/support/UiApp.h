#pragma once

#include "core/framework/InvokeOnMainThread.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"

#include <filesystem>
#include <memory>

namespace QuillTest {

// The headless app of the fixtures and benchmarks that build one view without the composed game: 1080 x 1920
// with the UI and the tweens, one canvas (given back in canvas) and the main-thread queue, over the data folder.
// Header-only, for programs that link the game's core.
inline std::unique_ptr<Engine::App> StartUiApp(const std::filesystem::path& data, Engine::GameObject*& canvas) {
	Engine::Device::SetPersistentDataPath(data);
	auto app = std::make_unique<Engine::App>(HeadlessOptions());
	Engine::UISystem::Install(*app);
	Engine::Tweens::Install(*app);
	ResetPointer();
	canvas = MakeCanvas();
	Pelkan::InvokeOnMainThread::Instance();
	return app;
}

// Ends it, the UI before the app, and leaves the pointer empty for whatever runs next.
inline void StopUiApp(std::unique_ptr<Engine::App>& app) {
	Engine::UISystem::Uninstall(*app);
	ResetPointer();
	app.reset();
}

} // namespace QuillTest
