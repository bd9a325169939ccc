#include "bench/support/BenchSupport.h"
#include "bench/support/HeadlessUiApp.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/pages/PopupManager.h"
#include "data/profile/UserInfo.h"
#include "modes/maps/QuotesLevelMapPopup.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/LoopVerticalScrollRect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "tests/support/HeadlessUi.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

// The quotes map on a 1080 x 1920 headless screen with the shipped quotes. Every frame is a whole app
// frame (input, updates, routines, tweens, layout, render); run with SDL_VIDEODRIVER=offscreen for the
// OpenGL renderer (the counter "gl" says which one ran).

namespace {

namespace fs = std::filesystem;
using QuillBench::Clock;
using QuillBench::Ms;
using QuillBench::ResourceFolder;
using namespace Gridwell;

// The map alone over the quotes source, as the scene holds it: its hidden pre-build is the main thread's
// work between the load notification's first and last handler.
void BM_QuotesMap(benchmark::State& state) {
	for (auto _ : state) {
		QuillBench::HeadlessUiApp headless("quill-bench-quotesmap-");
		Engine::App* app = headless.app.get();
		Engine::GameObject* canvas = headless.canvas;
		UserInfo::Instance().SetPassedLevel(99999);
		UserInfo::Instance().SetPassedQuoteLevelNum(0);
		UserInfo::Instance().GuidContext().HasTipQuotesMapOperateGuide = true;
		QuotesGameHandler& source = QuotesGameHandler::Instance();
		source.ResetForTests();

		Engine::GameObject* popups = Engine::RectTransform::Create("Popups", canvas);
		Engine::RectTransform::Of(popups)->Stretch();
		auto* manager = popups->AddComponent<Pelkan::PopupManager>();
		Clock::time_point begin, end;
		source.LoadLevelsCompletedAction().Add(
		    Engine::Delegate<>(std::function<void()>([&begin] { begin = Clock::now(); })));
		Engine::GameObject* object = Engine::RectTransform::Create("QuotesLevelMapPopup", popups);
		Engine::RectTransform::Of(object)->Stretch();
		auto* map = object->AddComponent<QuotesLevelMapPopup>();
		map->BuildView();
		object->SetActive(false);
		manager->popupInfos.push_back({map});
		manager->Initial();
		source.LoadLevelsCompletedAction().Add(
		    Engine::Delegate<>(std::function<void()>([&end] { end = Clock::now(); })));
		auto files = source.ReadLevelFiles();
		source.LoadLevelData(*files);
		for (int frame = 0; frame < 30; ++frame)
			app->Step(1.0 / 60.0);
		state.counters["prebuild_ms"] = Ms(begin, end);

		manager->Show("QuotesLevelMapPopup");
		for (int frame = 0; frame < 60; ++frame)
			app->Step(1.0 / 60.0);
		// Positioning at the last level: the frames from the request until the fine scroll has run.
		map->StartCoroutine(map->GotoSpecialLevel(1540, nullptr, false));
		double positioning = 0;
		for (int frame = 0; frame < 3; ++frame) {
			const auto start = Clock::now();
			app->Step(1.0 / 60.0);
			positioning = std::max(positioning, Ms(start, Clock::now()));
		}
		state.counters["position_1540_worst_frame_ms"] = positioning;
		map->StartCoroutine(map->GotoSpecialLevel(1, nullptr, false));
		for (int frame = 0; frame < 60; ++frame)
			app->Step(1.0 / 60.0);

		// Flings of 6 frames down the view (towards the later levels above) then 14 of coasting, with the slots
		// floating, until "Coming Soon" is in the list.
		Engine::LoopVerticalScrollRect* list = map->scrollRect;
		const Engine::Vector2 centre = QuillBench::Centre(list->gameObject());
		const int total = static_cast<int>(map->provider.GetTotalCount());
		std::vector<double> times, cpuTimes;
		for (int frame = 0; frame < 12000 && list->itemTypeEnd() < total; ++frame) {
			const int phase = frame % 20;
			const Engine::Vector2 at{centre.x, centre.y + 800 - 260.0f * std::min(phase, 6)};
			QuillBench::FlingFrame(phase, 6, at);
			const auto start = Clock::now();
			const double cpuStart = QuillBench::ThreadCpuMs();
			app->Step(1.0 / 60.0);
			times.push_back(Ms(start, Clock::now()));
			cpuTimes.push_back(QuillBench::ThreadCpuMs() - cpuStart);
		}
		QuillBench::ReportPercentiles(state, times, "fling_");
		QuillBench::ReportPercentiles(state, cpuTimes, "fling_cpu_");
		state.counters["fling_frames"] = static_cast<double>(times.size());
		state.counters["reached_top"] = list->itemTypeEnd() >= total;
		state.counters["gl"] = app->GetRenderer().BackendName().find("opengl") != std::string::npos;
		headless.Stop();
	}
}
BENCHMARK(BM_QuotesMap)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
