#include "bench/support/BenchSupport.h"
#include "bench/support/HeadlessUiApp.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/profile/UserInfo.h"
#include "modes/maps/LevelMapPopup.h"
#include "modes/maps/PackListItem.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "tests/support/HeadlessUi.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

// The chapter map on a 1080 x 1920 headless screen with the shipped content. Every
// frame is a whole app frame (input, updates, tweens, layout, render); run with SDL_VIDEODRIVER=offscreen
// for the OpenGL renderer (the counter "gl" says which one ran).

namespace {

namespace fs = std::filesystem;
using QuillBench::Centre;
using QuillBench::Clock;
using QuillBench::Ms;
using QuillBench::ResourceFolder;
using namespace Gridwell;

// The map alone over the normal source, as the scene holds it: its pre-build is the main thread's work
// between the load notification's first and last handler.
void BM_ChapterMap(benchmark::State& state) {
	for (auto _ : state) {
		QuillBench::HeadlessUiApp headless("quill-bench-maps-");
		Engine::App* app = headless.app.get();
		Engine::GameObject* canvas = headless.canvas;
		UserInfo::Instance().SetPassedLevel(40);
		CrushGameNormalHandler& source = CrushGameNormalHandler::Instance();
		source.ResetForTests();

		Clock::time_point begin, end;
		source.LoadLevelsCompletedAction().Add(
		    Engine::Delegate<>(std::function<void()>([&begin] { begin = Clock::now(); })));
		Engine::GameObject* object = Engine::RectTransform::Create("LevelMapPage", canvas);
		Engine::RectTransform::Of(object)->Stretch();
		auto* map = object->AddComponent<LevelMapPopup>();
		map->BuildView();
		object->SetActive(false);
		map->Initialize();
		source.LoadLevelsCompletedAction().Add(
		    Engine::Delegate<>(std::function<void()>([&end] { end = Clock::now(); })));
		auto files = source.ReadLevelFiles();
		source.LoadLevelData(*files);
		std::vector<double> hidden;
		for (int frame = 0; frame < 60; ++frame) {
			const auto start = Clock::now();
			app->Step(1.0 / 60.0);
			if (frame > 0)
				hidden.push_back(Ms(start, Clock::now()));
		}
		state.counters["prebuild_ms"] = Ms(begin, end);
		state.counters["hidden_frames_worst_ms"] = *std::max_element(hidden.begin(), hidden.end());

		map->Show({}, nullptr);
		for (int frame = 0; frame < 30; ++frame)
			app->Step(1.0 / 60.0);
		// Strokes of 20 frames up the view then 10 of coasting, until the last chapter is in sight, then
		// the same down to the first.
		const Engine::Vector2 centre = Centre(map->scrollRect->gameObject());
		std::vector<double> times;
		auto& rows = map->expandableListHandler->_ListItems;
		for (int direction : {1, -1}) {
			auto done = [&] {
				return direction > 0 ? rows.back().Content != nullptr : rows.front().Content != nullptr;
			};
			for (int frame = 0; frame < 6000 && !done(); ++frame) {
				const int phase = frame % 30;
				const Engine::Vector2 at{centre.x, centre.y - direction * (600 - 60.0f * std::min(phase, 20))};
				QuillBench::FlingFrame(phase, 20, at);
				const auto start = Clock::now();
				app->Step(1.0 / 60.0);
				times.push_back(Ms(start, Clock::now()));
			}
		}
		QuillBench::ReportPercentiles(state, times, "fling_");
		state.counters["fling_frames"] = static_cast<double>(times.size());
		state.counters["chapter_views"] =
		    static_cast<double>(map->expandableListHandler->_ItemPool->poolObjects.size());
		state.counters["gl"] = app->GetRenderer().BackendName().find("opengl") != std::string::npos;
		headless.Stop();
	}
}
BENCHMARK(BM_ChapterMap)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
