/*
 * Runs two cases that take their own samples inside a single benchmark iteration, since the
 * figures of interest are the spread over quotations or frames and not one total. Each case
 * creates a headless app, installs the UI and tween systems, builds its widget and steps one
 * untimed frame before sampling. The board case then times Setup alone in wall and CPU time, while
 * the wheel case feeds a pointer event and times the app step that follows. Both pass their
 * samples to Report and uninstall the systems while the app still exists.
 */
#include "bench/support/BenchSupport.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "data/settings/GameContext.h"
#include "modes/quotes/QuoteSentenceHandler.h"
#include "platform/app/App.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "play/sources/ActiveLevel.h"
#include "play/wheel/LetterUI.h"
#include "play/wheel/LetterWheel.h"
#include "tests/support/HeadlessUi.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

// The quotes mode's widgets on a 1080 x 1920 headless screen: the sentence board set up for every
// shipped quotation (the time of each Setup, which tokenizes, measures every token and fills the rows
// from the pools), and whole app frames through the offscreen OpenGL renderer while a finger drags over
// an eight-letter wheel through the real pointer path. Each case reports the median and the worst time.

namespace {

using namespace Gridwell;
using QuillBench::Clock;

// One frame at 60 Hz, about 16.67 ms.
constexpr double BUDGET_MS = 1000.0 / 60.0;

std::vector<std::shared_ptr<LevelData>> ShippedQuotes() {
	std::vector<std::shared_ptr<LevelData>> quotes;
	const std::filesystem::path folder = Engine::Resources::Root() / "LevelFiles" / "Quotes";
	// Directory order is unspecified, so the same quotation may get another number on another
	// machine; the set of quotations stays the same.
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		std::ifstream in(entry.path());
		for (const auto& record : nlohmann::json::parse(in)) {
			// A missing key gives an empty string, while a value of another type throws. Numbering
			// runs on across files: the first quotation is "1", and a second file continues where
			// the first stopped.
			quotes.push_back(std::make_shared<LevelData>(
			    QuoteLevelData{record.value("a", ""), record.value("b", ""), record.value("c", "")},
			    std::to_string(quotes.size() + 1)));
		}
	}
	return quotes;
}

using QuillBench::ThreadCpuMs;

// The prefix keeps two sample sets apart in one result. "count" carries no prefix, so a second
// call overwrites it, which is harmless for sets of equal length.
void Report(benchmark::State& benchState, const std::vector<double>& times, const std::string& prefix = "") {
	QuillBench::ReportPercentiles(benchState, times, prefix);
	benchState.counters["count"] = static_cast<double>(times.size());
}

void BM_SentenceBoardSetupOverShippedQuotes(benchmark::State& benchState) {
	for (auto _ : benchState) {
		Engine::App app(QuillTest::HeadlessOptions());
		Engine::UISystem::Install(app);
		Engine::Tweens::Install(app);
		Pelkan::Model::GameContext::Instance().SetGameAreaWidth(1080);
		Engine::GameObject* canvas = QuillTest::MakeCanvas();
		Engine::RectTransform* panel = QuillTest::Box("Panel", canvas, 20, 900, 1040, 600);
		Engine::GameObject* object = Engine::RectTransform::Create("Board", panel->gameObject());
		Engine::RectTransform::Of(object)->Stretch();
		auto* board = object->AddComponent<QuoteSentenceHandler>();
		board->Initial();
		app.Step(1.0 / 60.0);
		std::vector<double> times;
		std::vector<double> cpuTimes;
		for (const std::shared_ptr<LevelData>& quote : ShippedQuotes()) {
			// The level and its save state are made before the clock starts, so their allocation
			// is not charged to Setup.
			auto level = std::make_shared<ActiveLevel>(GameCategory::Quotes, PlayMode::Normal);
			level->levelData = quote;
			level->levelSaveData = std::make_shared<LevelSaveData>(*quote);
			const auto start = Clock::now();
			// The CPU reading is taken inside the wall-clock span at both ends. A wall time well
			// above its CPU time points to waiting or to other load on the machine, not to work on
			// this thread.
			const double cpuStart = ThreadCpuMs();
			board->Setup(level);
			cpuTimes.push_back(ThreadCpuMs() - cpuStart);
			times.push_back(QuillBench::MsSince(start));
		}
		Report(benchState, times);
		Report(benchState, cpuTimes, "cpu_");
		Engine::UISystem::Uninstall(app);
		Engine::Tweens::KillAll();
	}
}
BENCHMARK(BM_SentenceBoardSetupOverShippedQuotes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Over all eight letters in the order they stand, a pointer move every frame, then back over the last
// three (back steps) and a release.
void BM_WheelDragEightLetters(benchmark::State& benchState) {
	for (auto _ : benchState) {
		// Pointer state outlives the app, so it is cleared before the run and again at the end.
		QuillTest::ResetPointer();
		Engine::App app(QuillTest::HeadlessOptions());
		Engine::UISystem::Install(app);
		Engine::Tweens::Install(app);
		if (std::string backend = app.GetRenderer().BackendName(); backend.find("opengl") == std::string::npos) {
			benchState.SkipWithError(("needs the offscreen OpenGL renderer, got " + backend).c_str());
			return;
		}
		Engine::GameObject* canvas = QuillTest::MakeCanvas();
		Engine::GameObject* object = Engine::RectTransform::Create("LetterWheel", canvas);
		Engine::RectTransform::Of(object)->SetAnchoredPosition({0, -500});
		auto* wheel = object->AddComponent<LetterWheel>();
		wheel->Initialize();
		wheel->Setup(nullptr, "QUOTABLE", false);
		app.Step(1.0 / 60.0);
		// Screen positions are read after the first step, once the wheel has been through a frame.
		// The forward part holds eight points, one for each letter.
		std::vector<Engine::Vector2> path;
		for (LetterUI* letter : wheel->Letters()) {
			path.push_back(letter->RectT()->LocalToScreenPoint({0, 0}));
		}
		// The finger ends the forward part on index 7, so the way back visits 6, 5 and 4. That
		// makes 11 points and 10 legs; with 8 moves each, plus the press and the release, 82
		// frames are timed.
		for (int i = 6; i >= 4; --i) {
			path.push_back(wheel->Letters()[static_cast<size_t>(i)]->RectT()->LocalToScreenPoint({0, 0}));
		}
		constexpr int STEPS = 8;
		std::vector<double> times;
		// The event is fed before the call, so the timed step is the one that handles it.
		auto frame = [&] {
			const auto start = Clock::now();
			app.Step(1.0 / 60.0);
			times.push_back(QuillBench::MsSince(start));
		};
		QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, path.front());
		frame();
		for (size_t leg = 1; leg < path.size(); ++leg) {
			for (int step = 1; step <= STEPS; ++step) {
				// The cast avoids an integer division that would give 0 for steps 1 to 7. Step 2
				// lies a quarter of the way along the leg, and step 8 lands on the letter itself.
				QuillTest::FeedMouse(SDL_MOUSEMOTION,
				                     path[leg - 1] + (path[leg] - path[leg - 1]) * (static_cast<float>(step) / STEPS));
				frame();
			}
		}
		// Read before the release, while the drag is still going on. If every letter is hit and
		// each back step drops one, this shows 8 - 3 = 5, a check that the drag really reached the
		// wheel.
		benchState.counters["selected_at_end"] = static_cast<double>(wheel->SelectedLetters().size());
		QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, path.back());
		frame();
		Report(benchState, times);
		benchState.counters["budget_ms"] = BUDGET_MS;
		benchState.SetLabel(app.GetRenderer().BackendName());
		Engine::UISystem::Uninstall(app);
		Engine::Tweens::KillAll();
		QuillTest::ResetPointer();
	}
}
BENCHMARK(BM_WheelDragEightLetters)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
