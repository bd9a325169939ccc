#include "app/GameController.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/ComposedGame.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "platform/app/App.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectTransform.h"
#include "play/game/GameRecords.h"
#include "play/grid/GridHandler.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "tests/support/HeadlessUi.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// A first completion of a category's last level in the composed game on a 1080 x 1920 headless screen with the
// shipped content: the last word swiped, the tiles' crush, the level-complete page with both bars and the
// category's reward card. Every frame is a whole app frame; run with SDL_VIDEODRIVER=offscreen for the OpenGL
// renderer (the counter "gl" says which one ran). The services are made once per process, so this runs once.

namespace {

namespace fs = std::filesystem;
using QuillBench::Clock;
using QuillBench::Ms;
using QuillBench::ResourceFolder;
using namespace Gridwell;

using QuillBench::ThreadCpuMs;

void Percentiles(benchmark::State& state, const std::vector<double>& times, const std::string& prefix) {
	QuillBench::ReportPercentiles(state, times, prefix);
	state.counters[prefix + "over_16_7ms"] =
	    static_cast<double>(std::count_if(times.begin(), times.end(), [](double ms) { return ms > 16.7; }));
}

// The first level from 27 on that ends a category.
int CategoryEnd() {
	for (int number = 27; number < 400; ++number)
		if (auto data = GameController::Instance()->GetLevelDataByLevelNum(number); data && data->IsLastLevelInCategory)
			return number;
	return 0;
}

// Presses a word's first cell, drags through the others a few frames per cell and lets go.
void Swipe(Engine::App& app, GridHandler& grid, const SelectableWord& word) {
	QuillBench::SwipeWord(grid, word, [&app] { app.Step(1.0 / 60.0); });
}

void BM_FirstCompletionWithCategoryReward(benchmark::State& state) {
	for (auto _ : state) {
		const fs::path data = fs::temp_directory_path() / ("quill-bench-complete-" + std::to_string(::getpid()));
		fs::remove_all(data);
		Engine::App* app = QuillBench::ComposedAtHome(data, 120);
		UserInfo::Instance().SetRemoveAds(true);
		const int number = CategoryEnd();
		GameController::Instance()->SetPassedLevel(number - 1);
		auto parameters = std::make_shared<GameParameters>();
		parameters->Data = GameController::Instance()->GetLevelDataByLevelNum(number);
		parameters->Source = "Home";
		Pelkan::ScreenManager::Instance()->Show("Game", Engine::MakeArgs(parameters));
		for (int frame = 0; frame < 90; ++frame)
			app->Step(1.0 / 60.0);
		auto* view = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"))->crushGame;
		ActiveLevel& level = *GameController::Instance()->CurrentActiveLevel();
		std::vector<double> times, cpu;
		bool measuring = false;
		for (int guard = 0; guard < 30 && !level.IsCompleted(); ++guard) {
			const auto& words = level.levelSaveData->SelectableWords;
			if (words.empty()) {
				for (int frame = 0; frame < 60; ++frame)
					app->Step(1.0 / 60.0);
				continue;
			}
			measuring =
			    words.size() == 1 && level.levelSaveData->foundLevelWords.size() + 1 == level.levelData->Words.size();
			Swipe(*app, *view->gridHandler, words.front());
			if (measuring)
				break;
			for (int frame = 0; frame < 70; ++frame)
				app->Step(1.0 / 60.0);
		}
		// From the release of the last word: the crush, the page and its bars, the reward card; 8 s.
		for (int frame = 0; measuring && frame < 480; ++frame) {
			const auto start = Clock::now();
			const double cpuStart = ThreadCpuMs();
			app->Step(1.0 / 60.0);
			times.push_back(Ms(start, Clock::now()));
			cpu.push_back(ThreadCpuMs() - cpuStart);
		}
		if (times.empty()) {
			state.SkipWithError("the level was not played to its last word");
			break;
		}
		Percentiles(state, times, "");
		Percentiles(state, cpu, "cpu_");
		state.counters["frames"] = static_cast<double>(times.size());
		state.counters["level"] = number;
		state.counters["page_shown"] =
		    Pelkan::ScreenManager::Instance()->CurrentScreenId() == std::string("LevelCompletePage");
		state.counters["reward_card"] =
		    Pelkan::PopupManager::Instance()->CheckPopupIsActive("CollectSingleRewardPopup");
		state.counters["gl"] = app->GetRenderer().BackendName().find("opengl") != std::string::npos;
		fs::remove_all(data);
	}
}
BENCHMARK(BM_FirstCompletionWithCategoryReward)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
