#pragma once

#include "app/GameScene.h"
#include "bench/support/BenchSupport.h"
#include "core/pages/ScreenManager.h"
#include "data/levels/LevelSaveData.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"
#include "platform/ui/RectTransform.h"
#include "play/grid/GridHandler.h"
#include "tests/support/HeadlessUi.h"

#include <filesystem>
#include <functional>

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

// Presses a word's first cell, drags through the others three moves per cell and lets go; step runs after
// every event but the release.
inline void SwipeWord(Gridwell::GridHandler& grid, const Gridwell::SelectableWord& word,
                      const std::function<void()>& step) {
	const int n = static_cast<int>(word.word.size());
	auto at = [&](int k) {
		const int offset = word.isReversed ? n - 1 - k : k;
		const int row = word.isVertical ? word.startRow + offset : word.startRow;
		const int col = word.isVertical ? word.startCol : word.startCol + offset;
		return grid.GridRect()->LocalToScreenPoint(grid.GetCellPosition(row, col));
	};
	QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, at(0));
	step();
	for (int k = 1; k < n; ++k)
		for (int move = 1; move <= 3; ++move) {
			QuillTest::FeedMouse(SDL_MOUSEMOTION, at(k - 1) + (at(k) - at(k - 1)) * (move / 3.0f));
			step();
		}
	QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, at(n - 1));
}

} // namespace QuillBench
