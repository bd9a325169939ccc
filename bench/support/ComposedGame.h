#pragma once

#include "app/GameScene.h"
#include "bench/support/BenchSupport.h"
#include "core/pages/ScreenManager.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"
#include "tests/support/HeadlessUi.h"

#include <filesystem>

namespace QuillBench {

// The whole game composed on the headless 1080 x 1920 screen over the shipped content and a data folder,
// stepped to Home and then settleFrames more. Header-only: only the benchmarks that link the game use it.
// The app is kept past the run, since the scene's tear-down is not part of any measure.
inline Engine::App* ComposedAtHome(const std::filesystem::path& data, int settleFrames) {
	Engine::Resources::SetRoot(ResourceFolder());
	Engine::Device::SetPersistentDataPath(data);
	Engine::App::Options options = QuillTest::HeadlessOptions();
	options.dataDir = data.string();
	auto* app = new Engine::App(options);
	Gridwell::GameScene::Compose(*app);
	for (int frame = 0; frame < 2000 && Pelkan::ScreenManager::Instance()->CurrentScreenId() != "Home"; ++frame)
		app->Step(1.0 / 60.0);
	for (int frame = 0; frame < settleFrames; ++frame)
		app->Step(1.0 / 60.0);
	return app;
}

} // namespace QuillBench
