#pragma once

#include "core/framework/InvokeOnMainThread.h"
#include "platform/device/Device.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/TestFolder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Gridwell {

// The headless app the map fixtures start from: 1080 x 1920 with the UI and the tweens, one canvas and the
// main-thread queue, over a fresh data folder that is removed with the app.
class MapsApp : protected QuillTest::HeadlessUi {
protected:
	void StartApp(const std::string& prefix) {
		folder = QuillTest::TestFolderFor(prefix);
		std::filesystem::remove_all(folder);
		std::filesystem::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::UISystem::Install(*app);
		Engine::Tweens::Install(*app);
		QuillTest::ResetPointer();
		canvasObject = QuillTest::MakeCanvas();
		Pelkan::InvokeOnMainThread::Instance();
	}

	// Called last in a tear-down, once the tweens are killed and the sources put back.
	void StopApp() {
		Engine::UISystem::Uninstall(*app);
		QuillTest::ResetPointer();
		app.reset();
		std::error_code ignored;
		std::filesystem::remove_all(folder, ignored);
	}

	std::filesystem::path folder;
};

} // namespace Gridwell
