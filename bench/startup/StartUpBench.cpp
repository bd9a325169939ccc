#include "app/GameScene.h"
#include "bench/support/BenchSupport.h"
#include "core/pages/ScreenManager.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using QuillBench::Clock;
using QuillBench::Ms;
using QuillBench::ResourceFolder;
using QuillBench::ThreadCpuMs;

// Calls the function with each mapping's path (empty for anonymous memory) and its resident KiB.
template <class Visit>
void ForEachMapping(Visit visit) {
	std::ifstream maps("/proc/self/smaps");
	std::string line;
	std::string path;
	bool inMapping = false;
	while (std::getline(maps, line)) {
		if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
		    line.find('-') != std::string::npos && line.find(' ') > line.find('-')) {
			// "start-end perms offset dev inode   path": the path is what follows the inode.
			std::istringstream fields(line);
			std::string range, perms, offset, device, inode;
			fields >> range >> perms >> offset >> device >> inode;
			path.clear();
			std::getline(fields >> std::ws, path);
			inMapping = true;
		} else if (inMapping && line.rfind("Rss:", 0) == 0) {
			visit(path, std::stod(line.substr(4)));
		}
	}
}

std::set<std::string> MappedFiles() {
	std::set<std::string> files;
	ForEachMapping([&files](const std::string& path, double) {
		if (!path.empty() && path[0] == '/') {
			files.insert(path);
		}
	});
	return files;
}

// Resident memory at the moment by kind of mapping, in MiB.
struct ResidentByKind {
	// Libraries first mapped while the window and its GL context were made: on this machine the
	// software rasteriser, its compiler and their dependencies.
	double windowAndGlLibraries = 0;
	// This program's own code and data.
	double program = 0;
	// Every other library (the C++ runtime, SDL and its image, font and sound libraries, TLS).
	double otherLibraries = 0;
	// The allocator's main heap.
	double heap = 0;
	// Anonymous mappings: large allocations, threads' arenas and stacks.
	double anonymous = 0;
};

ResidentByKind MeasureResidentByKind(const std::set<std::string>& windowAndGlFiles) {
	const std::string program = fs::read_symlink("/proc/self/exe").string();
	ResidentByKind resident;
	ForEachMapping([&](const std::string& path, double kib) {
		const double mib = kib / 1024;
		if (windowAndGlFiles.count(path) != 0) {
			resident.windowAndGlLibraries += mib;
		} else if (path == program) {
			resident.program += mib;
		} else if (path == "[heap]") {
			resident.heap += mib;
		} else if (path.empty() || path[0] == '[') {
			resident.anonymous += mib;
		} else {
			resident.otherLibraries += mib;
		}
	});
	return resident;
}

// Bytes the allocator hands out at the moment (the main arena and large blocks), in MiB.
double HeapInUseMiB() {
	struct mallinfo2 info = ::mallinfo2();
	return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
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
	// SDL's dummy driver opens like a sound card, so the game loads its sounds as on a player's
	// machine; without any device it would run silent and hold no samples.
	::setenv("SDL_AUDIODRIVER", "dummy", 0);
	for (auto _ : state) {
		Engine::Resources::SetRoot(ResourceFolder());
		Engine::Device::SetPersistentDataPath(data);
		Engine::App::Options options;
		options.headless = true;
		options.windowWidth = 1080;
		options.windowHeight = 1920;
		options.dataDir = data.string();
		// Kept past the run: the scene's tear-down is not part of the start-up.
		const double rssBefore = ResidentMiB();
		const double heapBefore = HeapInUseMiB();
		const std::set<std::string> filesBefore = MappedFiles();
		const auto engineStart = Clock::now();
		auto* app = new Engine::App(options);
		std::set<std::string> windowAndGlFiles;
		for (const std::string& file : MappedFiles()) {
			if (filesBefore.count(file) == 0) {
				windowAndGlFiles.insert(file);
			}
		}
		const double rssEngine = ResidentMiB();
		const double heapEngine = HeapInUseMiB();
		const auto begin = Clock::now();
		const double cpuBegin = ThreadCpuMs();
		Gridwell::GameScene::Compose(*app);
		const auto composed = Clock::now();
		const double rssComposed = ResidentMiB();
		int frames = 0;
		double longestFrame = 0;
		double firstFrames = 0;
		while (Pelkan::ScreenManager::Instance()->CurrentScreenId() != "Home" && frames < 1000) {
			const auto frameStart = Clock::now();
			app->Step(2.0);
			const double frame = Ms(frameStart, Clock::now());
			longestFrame = std::max(longestFrame, frame);
			firstFrames += frames < 2 ? frame : 0;
			++frames;
		}
		const double ms = Ms(begin, Clock::now());
		const double cpuMs = ThreadCpuMs() - cpuBegin;
		state.SetIterationTime(ms / 1000);
		state.counters["wall_ms"] = ms;
		state.counters["frames"] = frames;
		// The main thread's CPU time over the same span: the game's own work, whatever the load.
		state.counters["main_thread_cpu_ms"] = cpuMs;
		// Where the time goes: the window and GL context (not part of wall_ms), the scene's
		// composition, the first two frames (services, profile, sound, ads), the longest frame.
		state.counters["engine_start_ms"] = Ms(engineStart, begin);
		state.counters["compose_ms"] = Ms(begin, composed);
		state.counters["first_two_frames_ms"] = firstFrames;
		state.counters["longest_frame_ms"] = longestFrame;
		// Where the memory goes: the process before the engine, the engine's window and GL
		// context, the composed scene; at Home by kind of mapping (the libraries the window and GL
		// context brought, this program, the other libraries, the heap, anonymous memory) and the
		// heap in use.
		state.counters["rss_process_MiB"] = rssBefore;
		state.counters["rss_engine_MiB"] = rssEngine;
		state.counters["rss_composed_MiB"] = rssComposed;
		const ResidentByKind resident = MeasureResidentByKind(windowAndGlFiles);
		const double glLibraries = resident.windowAndGlLibraries;
		state.counters["rss_gl_libraries_MiB"] = glLibraries;
		state.counters["rss_program_MiB"] = resident.program;
		state.counters["rss_other_libraries_MiB"] = resident.otherLibraries;
		state.counters["rss_heap_MiB"] = resident.heap;
		state.counters["rss_anonymous_MiB"] = resident.anonymous;
		// The heap the window and GL context took (the driver's buffers, before the game runs).
		const double glContextHeap = heapEngine - heapBefore;
		state.counters["heap_gl_context_MiB"] = glContextHeap;
		state.counters["heap_in_use_MiB"] = HeapInUseMiB();
		const double rss = ResidentMiB();
		state.counters["rss_MiB"] = rss;
		// Without the headless GL stack (a software rasteriser with its compiler, on a phone the GPU
		// driver): what the game and its other libraries hold at Home.
		state.counters["rss_without_gl_stack_MiB"] = rss - glLibraries - glContextHeap;
	}
	fs::remove_all(data);
}

BENCHMARK(BM_StartUpToHome)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
