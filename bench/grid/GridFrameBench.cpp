/*
 * Puts a fixed letter board into a headless app and times single app steps while the board is
 * swiped, loses words or is reordered. Each benchmark builds a fresh Grid, stops if the renderer
 * is not OpenGL, then feeds input or notifies the handler, calls Run and ends with Report. Run
 * appends to one shared vector, so two swipes or two words in a case form a single distribution.
 * The counters are the frame figures; the library's own time also covers building the Grid.
 */
#include "core/hooks/CoreHooks.h"
#include "core/themes/FrequencySpriteSource.h"
#include "core/themes/ThemeCatalogue.h"
#include "core/themes/ThemeManager.h"
#include "data/levels/LevelSaveData.h"
#include "platform/app/App.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/UISystem.h"
#include "play/board/BoardData.h"
#include "play/grid/GridHandler.h"
#include "play/grid/GridTemplates.h"
#include "play/grid/TileTunables.h"
#include "tests/support/HeadlessUi.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Whole app frames (input, updates, tweens, layout, render) of the letter grid with a 10 x 12 board on a
// 1080 x 1920 headless screen through the offscreen OpenGL renderer, the swipe going through the real
// pointer path. Each case reports the median, the 99th percentile and the worst frame against the
// 16.7 ms budget of 60 frames a second.

namespace {

using namespace Gridwell;
using Clock = std::chrono::steady_clock;

constexpr int ROWS = 10;
constexpr int COLS = 12;
constexpr double BUDGET_MS = 1000.0 / 60.0;

// The constant seed gives the same letters on each run, so timings from different runs compare the
// same board.
BoardData FullBoard() {
	BoardData board;
	board.rows = ROWS;
	board.cols = COLS;
	std::mt19937 random(3);
	for (int row = 0; row < ROWS; ++row) {
		std::vector<char16_t> cells;
		for (int col = 0; col < COLS; ++col) {
			// The remainder is 0 to 25, so a draw of 27 leaves 1 and gives 'B'.
			cells.push_back(static_cast<char16_t>(u'A' + random() % 26));
		}
		board.board.push_back(cells);
	}
	return board;
}

struct Grid {
	Grid() {
		app = std::make_unique<Engine::App>(QuillTest::HeadlessOptions());
		Engine::Tweens::Install(*app);
		Engine::UISystem::Install(*app);
		QuillTest::ResetPointer();
		Engine::GameObject* canvas = QuillTest::MakeCanvas(false);
		// Register drops what it is handed and LoadSave returns a null JSON value, so these hooks
		// bring no saved progress into the run. They are set before the components below exist.
		Pelkan::SaveStoreHook::Register = [](Pelkan::ISaveable*) {};
		Pelkan::SaveStoreHook::LoadSave = [](std::string_view) { return nlohmann::ordered_json(); };
		Engine::GameObject* themeObject = Engine::GameObject::Create("ThemeManager");
		// Kept inactive until LoadInto has filled the manager, so it becomes active with its
		// catalogue in place.
		themeObject->SetActive(false);
		auto* themes = themeObject->AddComponent<ThemeManager>();
		ThemeCatalogue::LoadInto(*themes);
		themeObject->SetActive(true);
		themes->Initial();
		Engine::GameObject::Create("Sprites")->AddComponent<FrequencySpriteSource>();
		GridTemplates::Register();
		Engine::RectTransform* area = QuillTest::Box("Grid", canvas, 60, 300, 960, 1200);
		area->gameObject()->AddComponent<Engine::Image>()->SetColor({1, 1, 1, 0});
		grid = area->gameObject()->AddComponent<GridHandler>();
		grid->letterTileTemplate = *Engine::Resources::LoadTemplate(TileTunables::GRID_TILE_TEMPLATE);
		grid->tileShadowTemplate = *Engine::Resources::LoadTemplate(TileTunables::TILE_SHADOW_TEMPLATE);
		grid->playAudio = [](const std::string&) {};
		grid->Initialize();
		state = std::make_shared<LevelSaveData>(LevelData{});
		// The board must be in the state before Setup receives it.
		state->boardData = std::make_shared<BoardData>(FullBoard());
		grid->levelNumber = 30;
		grid->Setup(state);
		// Two simulated seconds pass here through the app directly, not through Run, so the
		// opening frames stay out of the times.
		app->RunFor(2.0);
		grid->SetAllTileInteractable(true);
	}
	// The body runs before the members are destroyed, so the app still exists while tweens are
	// killed and the UI system is removed.
	~Grid() {
		Engine::Tweens::KillAll();
		Engine::UISystem::Uninstall(*app);
		QuillTest::ResetPointer();
		Pelkan::SaveStoreHook::Register = nullptr;
		Pelkan::SaveStoreHook::LoadSave = nullptr;
		Engine::Resources::ResetForTests();
	}

	// Turns a cell's position in the grid's own space into the screen point that the fed mouse
	// events need.
	Engine::Vector2 ScreenOf(int row, int col) const {
		return grid->GridRect()->LocalToScreenPoint(grid->GetCellPosition(row, col));
	}

	// Runs frames, calling before(frame) ahead of each, and keeps their times.
	void Run(int frames, const std::function<void(int)>& before) {
		for (int frame = 0; frame < frames; ++frame) {
			before(frame);
			// The clock starts after before(frame), so queuing an event is not counted but its
			// handling inside Step is. The step is a fixed sixtieth of a second, however long the
			// frame really takes.
			auto start = Clock::now();
			app->Step(1.0 / 60.0);
			times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
		}
	}

	// Needs at least one recorded time, since back() and the index arithmetic have no meaning on
	// an empty vector.
	void Report(benchmark::State& benchState) {
		std::vector<double> sorted = times;
		std::sort(sorted.begin(), sorted.end());
		benchState.counters["median_ms"] = sorted[sorted.size() / 2];
		// With the swipe's 124 times the index is 124 * 99 / 100 = 122, the second slowest frame.
		benchState.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
		benchState.counters["worst_ms"] = sorted.back();
		benchState.counters["budget_ms"] = BUDGET_MS;
		benchState.counters["frames"] = static_cast<double>(sorted.size());
		benchState.SetLabel(app->GetRenderer().BackendName());
	}

	// On false the state already carries the error, so the caller must return without reporting.
	bool OnGl(benchmark::State& benchState) {
		std::string backend = app->GetRenderer().BackendName();
		if (backend.find("opengl") == std::string::npos) {
			benchState.SkipWithError(("needs the offscreen OpenGL renderer, got " + backend).c_str());
			return false;
		}
		return true;
	}

	std::unique_ptr<Engine::App> app;
	GridHandler* grid = nullptr;
	std::shared_ptr<LevelSaveData> state;
	std::vector<double> times;
};

// A swipe along the bottom row and one up the first column, a pointer move every frame.
void BM_GridSwipe(benchmark::State& benchState) {
	for (auto _ : benchState) {
		Grid grid;
		if (!grid.OnGl(benchState)) {
			return;
		}
		for (const auto& swipe : {std::pair{grid.ScreenOf(0, 0), grid.ScreenOf(0, COLS - 1)},
		                          std::pair{grid.ScreenOf(0, 0), grid.ScreenOf(ROWS - 1, 0)}}) {
			// Named copies, not bindings: a lambda may not capture a structured binding in every compiler.
			const auto from = swipe.first;
			const auto to = swipe.second;
			constexpr int STEPS = 60;
			// Frame 0 presses, frames 1 to 60 move and frame 61 releases, 62 in all.
			grid.Run(STEPS + 2, [&](int frame) {
				if (frame == 0) {
					QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, from);
				} else if (frame <= STEPS) {
					// The cast avoids integer division, which would give 0 until the last move.
					// Frame 30 is halfway and frame 60 lands exactly on the end cell.
					QuillTest::FeedMouse(SDL_MOUSEMOTION, from + (to - from) * (static_cast<float>(frame) / STEPS));
				} else {
					QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, to);
				}
			});
		}
		grid.Report(benchState);
	}
}
BENCHMARK(BM_GridSwipe)->Iterations(1)->Unit(benchmark::kMillisecond);

// The vanish, fall and column shift after a vertical and after a horizontal word.
void BM_GridCrush(benchmark::State& benchState) {
	for (auto _ : benchState) {
		Grid grid;
		if (!grid.OnGl(benchState)) {
			return;
		}
		std::vector<CellPos> vertical;
		for (int row = 0; row < ROWS; ++row) {
			vertical.emplace_back(row, 5);
		}
		std::vector<CellPos> horizontal;
		// Five cells of row 0, columns 2 to 6.
		for (int col = 2; col < 7; ++col) {
			horizontal.emplace_back(0, col);
		}
		for (const auto& word : {vertical, horizontal}) {
			// The call itself is outside the clock; what is timed is the one simulated second of
			// frames that follows.
			grid.grid->NotifyWordFound(word);
			grid.Run(60, [](int) {});
		}
		grid.Report(benchState);
	}
}
BENCHMARK(BM_GridCrush)->Iterations(1)->Unit(benchmark::kMillisecond);

// A shuffle carrying every tile along its arc onto a reordered board.
void BM_GridShuffle(benchmark::State& benchState) {
	for (auto _ : benchState) {
		Grid grid;
		if (!grid.OnGl(benchState)) {
			return;
		}
		// Reverses a copy, so the board object handed over in Setup is left unchanged. Row 0
		// trades places with row 9 while letters keep their columns.
		BoardData reordered = *grid.state->boardData;
		std::reverse(reordered.board.begin(), reordered.board.end());
		grid.state->boardData = std::make_shared<BoardData>(reordered);
		grid.grid->NotifyRenewBoard(grid.state);
		// With 45 times the 99th percentile index is 44, the last one, so it equals the worst
		// frame here.
		grid.Run(45, [](int) {});
		grid.Report(benchState);
	}
}
BENCHMARK(BM_GridShuffle)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
