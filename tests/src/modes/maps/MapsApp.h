#pragma once

#include "tests/support/HeadlessUi.h"
#include "tests/support/TestFolder.h"
#include "tests/support/UiApp.h"

#include <filesystem>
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
		app = QuillTest::StartUiApp(folder, canvasObject);
	}

	// Called last in a tear-down, once the tweens are killed and the sources put back.
	void StopApp() {
		QuillTest::StopUiApp(app);
		std::error_code ignored;
		std::filesystem::remove_all(folder, ignored);
	}

	std::filesystem::path folder;
};

} // namespace Gridwell
