#include "app/UIController.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/ComposedGame.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/ThemeManager.h"
#include "platform/app/App.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// A theme switch in the composed game on a 1080 x 1920 headless screen with the shipped content; run with
// SDL_VIDEODRIVER=offscreen for the OpenGL renderer. The services are made once per process, so this runs
// once.

namespace {

namespace fs = std::filesystem;
using QuillBench::Clock;
using QuillBench::Ms;
using QuillBench::ResourceFolder;
using namespace Gridwell;

// The whole game composed and at Home: the frames after a theme switch, the first of them the one in
// which every listener restyles.
void BM_ThemeSwitch(benchmark::State& state) {
	for (auto _ : state) {
		const fs::path data = fs::temp_directory_path() / ("quill-bench-theme-" + std::to_string(::getpid()));
		fs::remove_all(data);
		Engine::App* app = QuillBench::ComposedAtHome(data, 180);
		ThemeManager* themes = ThemeManager::Instance();
		std::vector<double> before, after;
		for (int frame = 0; frame < 30; ++frame) {
			const auto start = Clock::now();
			app->Step(1.0 / 60.0);
			before.push_back(Ms(start, Clock::now()));
		}
		const size_t listeners = themes->themeBehaviours.size();
		UIController::Instance()->ChangeTheme(themes->Themes.back());
		for (int frame = 0; frame < 30; ++frame) {
			const auto start = Clock::now();
			app->Step(1.0 / 60.0);
			after.push_back(Ms(start, Clock::now()));
		}
		std::sort(before.begin(), before.end());
		state.counters["home_median_ms"] = before[before.size() / 2];
		state.counters["switch_frame_ms"] = std::max(after[0], after[1]);
		state.counters["after_worst_ms"] = *std::max_element(after.begin() + 2, after.end());
		state.counters["listeners"] = static_cast<double>(listeners);
		state.counters["switched"] = themes->ActiveThemeId == themes->Themes.back()->Id;
		fs::remove_all(data);
	}
}
BENCHMARK(BM_ThemeSwitch)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
