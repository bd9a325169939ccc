#include "core/framework/InvokeOnMainThread.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"
#include "platform/threading/Task.h"
#include "play/sources/CrushGameNormalHandler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The calling thread's own CPU time: a step's work without the time the thread stood preempted.
double ThreadCpuMilliseconds() {
	timespec now{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The shipped resources: $QUILLMOOR_RESOURCES, else the repository's, found from this file.
std::filesystem::path ShippedResources() {
	if (const char* env = std::getenv("QUILLMOOR_RESOURCES"); env && *env) {
		return env;
	}
	return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
}

// Start-up's road for the hundred chapters: read on the main thread, parse on a pool task, and the
// main thread's dispatcher drains that take each chapter over until the catalogue is complete. The
// drains are timed on their own (not whole frames), so the longest step is the game's own work.
void BM_StartUpLevelLoading(benchmark::State& state) {
	Engine::App app(Engine::App::Options{.headless = true, .windowWidth = 32, .windowHeight = 32});
	Engine::Resources::SetRoot(ShippedResources());
	const auto dataFolder =
	    std::filesystem::temp_directory_path() / ("quill-bench-levels-" + std::to_string(::getpid()));
	Engine::Device::SetPersistentDataPath(dataFolder);
	Pelkan::InvokeOnMainThread* dispatcher = Pelkan::InvokeOnMainThread::Instance();
	Gridwell::CrushGameNormalHandler& source = Gridwell::CrushGameNormalHandler::Instance();

	double totalMs = 0;
	double readMs = 0;
	double longestStepMs = 0;
	double longestStepCpuMs = 0;
	size_t levels = 0;
	for (auto _ : state) {
		source.ResetForTests();
		const Clock::time_point start = Clock::now();
		const double readCpuStart = ThreadCpuMilliseconds();
		auto files = source.ReadLevelFiles();
		const double read = MillisecondsSince(start);
		double longestCpu = ThreadCpuMilliseconds() - readCpuStart;
		if (!files) {
			state.SkipWithError("no chapter files in the resources");
			break;
		}
		Engine::Task::Run([&source, &files](std::stop_token) { source.LoadLevelData(*files); });
		double longest = read;
		while (!source.LoadLevelsCompleted()) {
			const Clock::time_point step = Clock::now();
			const double stepCpuStart = ThreadCpuMilliseconds();
			dispatcher->RunActions();
			longest = std::max(longest, MillisecondsSince(step));
			longestCpu = std::max(longestCpu, ThreadCpuMilliseconds() - stepCpuStart);
		}
		totalMs += MillisecondsSince(start);
		readMs += read;
		longestStepMs = std::max(longestStepMs, longest);
		longestStepCpuMs = std::max(longestStepCpuMs, longestCpu);
		levels = source.LevelDictionary.size();
		Engine::Task::WaitAllForTests();
	}
	const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
	state.counters["total_ms"] = totalMs / iterations;
	state.counters["read_ms"] = readMs / iterations;
	state.counters["longest_main_step_ms"] = longestStepMs;
	state.counters["longest_main_step_cpu_ms"] = longestStepCpuMs;
	state.counters["levels"] = static_cast<double>(levels);
	source.ResetForTests();
	std::error_code ignored;
	std::filesystem::remove_all(dataFolder, ignored);
}

BENCHMARK(BM_StartUpLevelLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
