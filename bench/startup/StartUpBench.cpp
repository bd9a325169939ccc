#include "app/GameScene.h"
#include "core/pages/ScreenManager.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The shipped content: $QUILLMOOR_RESOURCES, else the first "resources" folder above the working one.
fs::path ResourceFolder() {
	if (const char* folder = std::getenv("QUILLMOOR_RESOURCES"))
		return folder;
	for (fs::path at = fs::current_path(); !at.empty() && at != at.root_path(); at = at.parent_path())
		if (fs::exists(at / "resources" / "LevelFiles"))
			return at / "resources";
	return "resources";
}

// Resident memory of this process in MiB.
double ResidentMiB() {
	std::ifstream status("/proc/self/status");
	std::string key;
	while (status >> key) {
		if (key == "VmRSS:") {
			double kib = 0;
			status >> kib;
			return kib / 1024;
		}
		status.ignore(1 << 12, '\n');
	}
	return 0;
}

// The whole start-up, from the scene's composition to Home on screen, with real content. The services
// are made once per process, so this runs once. Each frame advances the manual clock by two seconds, so
// the 1.5 s floor and every timed wait end at the next frame: what is left is the driver's own work and
// one headless frame per step.
void BM_StartUpToHome(benchmark::State& state) {
	const fs::path data = fs::temp_directory_path() / ("quill-bench-startup-" + std::to_string(::getpid()));
	fs::remove_all(data);
	for (auto _ : state) {
		Engine::Resources::SetRoot(ResourceFolder());
		Engine::Device::SetPersistentDataPath(data);
		Engine::App::Options options;
		options.headless = true;
		options.windowWidth = 1080;
		options.windowHeight = 1920;
		options.dataDir = data.string();
		// Kept past the run: the scene's tear-down is not part of the start-up.
		auto* app = new Engine::App(options);
		const auto begin = std::chrono::steady_clock::now();
		Gridwell::GameScene::Compose(*app);
		int frames = 0;
		while (Pelkan::ScreenManager::Instance()->CurrentScreenId() != "Home" && frames < 1000) {
			app->Step(2.0);
			++frames;
		}
		const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
		state.SetIterationTime(ms / 1000);
		state.counters["wall_ms"] = ms;
		state.counters["frames"] = frames;
		state.counters["rss_MiB"] = ResidentMiB();
	}
	fs::remove_all(data);
}

BENCHMARK(BM_StartUpToHome)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
