#include "app/GameController.h"
#include "app/HomePage.h"
#include "app/UIController.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/ComposedGame.h"
#include "core/controls/EdgeLightButton.h"
#include "core/pages/Popup.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "economy/store/StoreButton.h"
#include "platform/app/App.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/RectTransform.h"
#include "play/game/GameRecords.h"
#include "play/grid/GridHandler.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "progression/complete/LevelCompletePage.h"
#include "tests/support/HeadlessUi.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// The composed game on a 1080 x 1920 headless screen over the shipped content, played by its own triggers:
// Home idle, the store opened from Home, then 30 levels, each started by Next from the one before (the first by
// Home's LEVEL button), every word swiped. The moments: "level_start" from LEVEL to the first board, "level_end"
// from the last word to the complete page taking presses, "next" from Next to the next board, "store_open". Each frame
// is timed whole (the renderer's present waits for the GL driver to finish) and as the game's own work (the frame less
// the renderer's present). Reports the median, p99 and worst of each moment, the share of frames drawn at Home idle,
// and resident memory after 10 and 30 levels.

namespace {

namespace fs = std::filesystem;
using QuillBench::Clock;
using QuillBench::Ms;
using namespace Gridwell;

constexpr double DT = 1.0 / 60.0;

struct Moment {
	std::string name;
	std::vector<double> frame;
	std::vector<double> game;
	int drawn = 0;
};

double ResidentMiB() {
	std::ifstream statm("/proc/self/statm");
	long pages = 0, resident = 0;
	statm >> pages >> resident;
	return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The steady clock in seconds, as a profiler records with the monotonic clock, to find a stall's samples.
double Seconds(Clock::time_point at) {
	return std::chrono::duration<double>(at.time_since_epoch()).count();
}

// Frames whose game work passes $QUILLMOOR_BENCH_STALL_MS are logged with their moment and times.
double StallThreshold() {
	const char* text = std::getenv("QUILLMOOR_BENCH_STALL_MS");
	return text ? std::atof(text) : 0;
}

// $QUILLMOOR_BENCH_LEVELS levels when set (a shorter run to profile), else 30.
int LevelCount() {
	const char* text = std::getenv("QUILLMOOR_BENCH_LEVELS");
	const int count = text ? std::atoi(text) : 0;
	return count > 0 ? count : 30;
}

class Player {
public:
	explicit Player(Engine::App& app) : app(app), renderer(dynamic_cast<Engine::SdlRenderer*>(&app.GetRenderer())) {}

	void Step(Moment* into) {
		const auto start = Clock::now();
		app.Step(DT);
		const auto end = Clock::now();
		const double total = Ms(start, end);
		if (!into)
			return;
		const double present = renderer ? renderer->LastPresentMilliseconds() : 0;
		const double game = std::max(0.0, total - present);
		into->frame.push_back(total);
		into->game.push_back(game);
		into->drawn += renderer && renderer->LastFrameDrawn();
		if (stallMs > 0 && game > stallMs)
			std::fprintf(stderr, "frames bench: stall %s frame %zu game %.2f ms at %.6f-%.6f s\n", into->name.c_str(),
			             into->game.size() - 1, game, Seconds(start), Seconds(end));
	}
	void Steps(int count, Moment* into) {
		for (int i = 0; i < count; ++i)
			Step(into);
	}
	// Presses the middle of an object and lets go a frame later, through the pointer path.
	void Tap(Engine::GameObject* object, Moment* into) {
		Engine::RectTransform* rect = Engine::RectTransform::Of(object);
		const Engine::RectF local = rect->rect();
		const Engine::Vector2 at = rect->LocalToScreenPoint({local.x + local.width / 2, local.y + local.height / 2});
		QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, at);
		Step(into);
		QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, at);
		Step(into);
	}
	void Swipe(GridHandler& grid, const SelectableWord& word, Moment* into) {
		QuillBench::SwipeWord(grid, word, [this, into] { Step(into); });
	}

	Engine::App& app;
	Engine::SdlRenderer* renderer;
	double stallMs = StallThreshold();
};

CrushGame* Board() {
	auto* page = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
	return page ? page->crushGame : nullptr;
}

std::shared_ptr<ActiveLevel> Playing() {
	return GameController::Instance()->CurrentActiveLevel();
}

bool OnBoard() {
	auto level = Playing();
	return Pelkan::ScreenManager::Instance()->CurrentScreenId() == std::string("Game") && level && Board() &&
	       !level->IsCompleted() && !level->levelSaveData->SelectableWords.empty();
}

// A popup in the way of the play (a reward, a rating request) is closed as its close button does.
bool ClosePopupInTheWay(std::map<std::string, int>& met) {
	Pelkan::Popup* top = Pelkan::PopupManager::Instance()->GetTop();
	if (!top)
		return false;
	++met[top->Id()];
	top->CloseButtonClick();
	return true;
}

void Report(benchmark::State& state, const Moment& moment, const std::string& name) {
	QuillBench::ReportPercentiles(state, moment.frame, name + "_frame_");
	QuillBench::ReportPercentiles(state, moment.game, name + "_game_");
}

void BM_HomeIdleAndThirtyLevels(benchmark::State& state) {
	for (auto _ : state) {
		const fs::path data = fs::temp_directory_path() / ("quill-bench-frames-" + std::to_string(::getpid()));
		fs::remove_all(data);
		Engine::App* app = QuillBench::ComposedAtHome(data, 0);
		UserInfo::Instance().SetRemoveAds(true);
		Player player(*app);
		std::map<std::string, Moment> moments;
		auto at = [&moments](const std::string& name) {
			Moment& moment = moments[name];
			moment.name = name;
			return &moment;
		};
		// The first second after Home, then ten seconds of Home with nothing touched.
		player.Steps(60, at("home_first_second"));
		player.Steps(600, at("home_idle"));
		state.counters["home_idle_drawn_share"] =
		    static_cast<double>(moments["home_idle"].drawn) / static_cast<double>(moments["home_idle"].frame.size());
		state.counters["rss_home_mib"] = ResidentMiB();

		// The store opened from Home's button, shown for a second and a half, then closed.
		std::map<std::string, int> popups;
		if (UIController::Instance() && UIController::Instance()->storeButton) {
			player.Tap(UIController::Instance()->storeButton->gameObject(), at("store_open"));
			player.Steps(90, at("store_open"));
			for (int tries = 0; tries < 5 && ClosePopupInTheWay(popups); ++tries)
				player.Steps(60, nullptr);
		}

		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		if (home && home->playButton)
			player.Tap(home->playButton->gameObject(), at("level_start"));
		int levels = 0, stuck = 0;
		const int levelCount = LevelCount();
		for (int level = 0; level < levelCount && stuck < 3; ++level) {
			// The first board comes from Home's LEVEL, every later one from Next: each is that moment's tail.
			Moment* arrival = at(level == 0 ? "level_start" : "next");
			for (int frame = 0; frame < 900 && !OnBoard(); ++frame) {
				if (frame % 120 == 119)
					ClosePopupInTheWay(popups);
				player.Step(arrival);
			}
			if (!OnBoard()) {
				std::fprintf(stderr, "frames bench: no board after level %d on screen %s\n", levels,
				             Pelkan::ScreenManager::Instance()->CurrentScreenId().c_str());
				++stuck;
				continue;
			}
			player.Steps(30, arrival);
			auto active = Playing();
			for (int guard = 0; guard < 40 && !active->IsCompleted(); ++guard) {
				const auto& words = active->levelSaveData->SelectableWords;
				if (words.empty()) {
					player.Steps(30, nullptr);
					continue;
				}
				const bool last = active->levelSaveData->foundLevelWords.size() + 1 == active->levelData->Words.size();
				player.Swipe(*Board()->gridHandler, words.front(), nullptr);
				player.Steps(last ? 1 : 60, at(last ? "level_end" : "found_word"));
			}
			// The last word's crush and the level-complete page until Next takes presses.
			LevelCompletePage* page = nullptr;
			for (int frame = 0; frame < 900; ++frame) {
				page = static_cast<LevelCompletePage*>(
				    Pelkan::ScreenManager::Instance()->GetScreenById("LevelCompletePage"));
				const bool ready =
				    Pelkan::ScreenManager::Instance()->CurrentScreenId() == std::string("LevelCompletePage") && page &&
				    page->playNextButton && page->playNextButton->gameObject()->ActiveInHierarchy();
				if (ready && frame > 240 && !Pelkan::PopupManager::Instance()->GetTop())
					break;
				if (frame % 120 == 119 && frame > 240)
					ClosePopupInTheWay(popups);
				player.Step(at("level_end"));
			}
			++levels;
			if (levels == 10)
				state.counters["rss_after_10_levels_mib"] = ResidentMiB();
			// Next (again until it takes presses), then on to the following board.
			for (int tries = 0;
			     tries < 20 && page && page->playNextButton &&
			     Pelkan::ScreenManager::Instance()->CurrentScreenId() == std::string("LevelCompletePage");
			     ++tries) {
				player.Tap(page->playNextButton->gameObject(), at("next"));
				player.Steps(30, at("next"));
			}
			player.Steps(90, at("next"));
		}
		state.counters["levels"] = levels;
		for (const auto& [id, count] : popups)
			std::fprintf(stderr, "frames bench: closed popup %s %d times\n", id.c_str(), count);
		state.counters["rss_after_30_levels_mib"] = ResidentMiB();
		state.counters["rss_growth_10_to_30_mib"] =
		    state.counters["rss_after_30_levels_mib"] - state.counters["rss_after_10_levels_mib"];
		for (const auto& [name, moment] : moments)
			Report(state, moment, name);
		state.counters["gl"] = app->GetRenderer().BackendName().find("opengl") != std::string::npos;
		fs::remove_all(data);
	}
}
BENCHMARK(BM_HomeIdleAndThirtyLevels)->Iterations(1)->Unit(benchmark::kMillisecond);

double ProcessCpuMs() {
	timespec now{};
	::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Ten seconds of Home with nothing touched, after its first two seconds: the share of one core the whole
// process (the GL driver's threads included) and its main thread spend, as a player's idle Home costs.
void BM_HomeIdleCpu(benchmark::State& state) {
	for (auto _ : state) {
		const fs::path data = fs::temp_directory_path() / ("quill-bench-idle-" + std::to_string(::getpid()));
		fs::remove_all(data);
		Engine::App* app = QuillBench::ComposedAtHome(data, 120);
		Player player(*app);
		Moment idle;
		const int frames = 600;
		const double process = ProcessCpuMs();
		const double main = QuillBench::ThreadCpuMs();
		player.Steps(frames, &idle);
		const double seconds = frames * DT;
		state.counters["home_idle_process_core_share"] = (ProcessCpuMs() - process) / 1e3 / seconds;
		state.counters["home_idle_main_thread_core_share"] = (QuillBench::ThreadCpuMs() - main) / 1e3 / seconds;
		state.counters["home_idle_drawn_share"] = static_cast<double>(idle.drawn) / frames;
		Report(state, idle, "home_idle");
		fs::remove_all(data);
	}
}
BENCHMARK(BM_HomeIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
