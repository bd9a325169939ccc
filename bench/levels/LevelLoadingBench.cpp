#include "bench/support/BenchSupport.h"
#include "core/framework/InvokeOnMainThread.h"
#include "platform/app/App.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"
#include "platform/threading/Task.h"
#include "play/sources/CrushGameNormalHandler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using QuillBench::Clock;
using QuillBench::MsSince;
using QuillBench::ResourceFolder;
using QuillBench::ThreadCpuMs;

struct PythonLoads {
	double meanMs = 0;
	// The fastest load: on a busy machine the one least disturbed by other work.
	double bestMs = 0;
};

// CPython's json.load of the same chapter files (open, read, decode, parse), in milliseconds per
// load over as many loads as the benchmark made. Nothing when python3 is missing.
std::optional<PythonLoads> PythonJsonLoadMilliseconds(const std::filesystem::path& folder, int loads) {
	const std::string script = "import glob,json,sys,time\n"
	                           "files=sorted(glob.glob(sys.argv[1]+'/Word_*.json'))\n"
	                           "loads=int(sys.argv[2]); total=0.0; best=None\n"
	                           "for _ in range(loads):\n"
	                           "    start=time.perf_counter()\n"
	                           "    for name in files:\n"
	                           "        with open(name,encoding='utf-8') as f: json.load(f)\n"
	                           "    took=time.perf_counter()-start\n"
	                           "    total+=took; best=took if best is None else min(best,took)\n"
	                           "print(len(files), total*1000/loads, best*1000)\n";
	const std::filesystem::path scriptFile =
	    std::filesystem::temp_directory_path() / ("quill-bench-json-" + std::to_string(::getpid()) + ".py");
	{
		std::ofstream out(scriptFile);
		out << script;
	}
	const std::string command =
	    "python3 '" + scriptFile.string() + "' '" + folder.string() + "' " + std::to_string(loads) + " 2>/dev/null";
	std::optional<PythonLoads> milliseconds;
	if (FILE* pipe = ::popen(command.c_str(), "r")) {
		int files = 0;
		PythonLoads value;
		if (std::fscanf(pipe, "%d %lf %lf", &files, &value.meanMs, &value.bestMs) == 3 && files > 0) {
			milliseconds = value;
		}
		::pclose(pipe);
	}
	std::error_code ignored;
	std::filesystem::remove(scriptFile, ignored);
	return milliseconds;
}

// Start-up's road for the hundred chapters: read on the main thread, parse on a pool task, and the
// main thread's dispatcher drains that take each chapter over until the catalogue is complete. The
// drains are timed on their own (not whole frames), so the longest step is the game's own work.
// Beside it, in the same run, CPython's json.load of the same files.
void BM_StartUpLevelLoading(benchmark::State& state) {
	Engine::App app(Engine::App::Options{.headless = true, .windowWidth = 32, .windowHeight = 32});
	Engine::Resources::SetRoot(ResourceFolder());
	const auto dataFolder =
	    std::filesystem::temp_directory_path() / ("quill-bench-levels-" + std::to_string(::getpid()));
	Engine::Device::SetPersistentDataPath(dataFolder);
	Pelkan::InvokeOnMainThread* dispatcher = Pelkan::InvokeOnMainThread::Instance();
	Gridwell::CrushGameNormalHandler& source = Gridwell::CrushGameNormalHandler::Instance();

	double totalMs = 0;
	double bestTotalMs = 0;
	double readMs = 0;
	double parseMs = 0;
	double handOverMs = 0;
	double longestStepMs = 0;
	double longestStepCpuMs = 0;
	size_t levels = 0;
	for (auto _ : state) {
		source.ResetForTests();
		// The game loads once into a fresh heap; the last iteration's catalogue, freed just now,
		// would otherwise be consolidated inside the timed load.
		::malloc_trim(0);
		const Clock::time_point start = Clock::now();
		const double readCpuStart = ThreadCpuMs();
		auto files = source.ReadLevelFiles();
		const double read = MsSince(start);
		double longestCpu = ThreadCpuMs() - readCpuStart;
		if (!files) {
			state.SkipWithError("no chapter files in the resources");
			break;
		}
		std::atomic<double> parsedAt{0};
		Engine::Task::Run([&source, &files, &parsedAt, start](std::stop_token) {
			source.LoadLevelData(*files);
			parsedAt = MsSince(start);
		});
		double longest = read;
		while (!source.LoadLevelsCompleted()) {
			const Clock::time_point step = Clock::now();
			const double stepCpuStart = ThreadCpuMs();
			dispatcher->RunActions();
			longest = std::max(longest, MsSince(step));
			// A frame loop's main thread does other work between drains; spinning on the queue
			// would take a core from the worker on a busy machine.
			std::this_thread::sleep_for(std::chrono::microseconds(50));
			longestCpu = std::max(longestCpu, ThreadCpuMs() - stepCpuStart);
		}
		const double total = MsSince(start);
		Engine::Task::WaitAllForTests();
		totalMs += total;
		bestTotalMs = bestTotalMs == 0 ? total : std::min(bestTotalMs, total);
		parseMs += parsedAt - read;
		handOverMs += std::max(0.0, total - parsedAt);
		readMs += read;
		longestStepMs = std::max(longestStepMs, longest);
		longestStepCpuMs = std::max(longestStepCpuMs, longestCpu);
		levels = source.LevelDictionary.size();
		Engine::Task::WaitAllForTests();
	}
	const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
	state.counters["total_ms"] = totalMs / iterations;
	state.counters["read_ms"] = readMs / iterations;
	state.counters["parse_ms"] = parseMs / iterations;
	state.counters["hand_over_ms"] = handOverMs / iterations;
	state.counters["best_total_ms"] = bestTotalMs;
	if (std::optional<PythonLoads> python =
	        PythonJsonLoadMilliseconds(ResourceFolder() / "LevelFiles", static_cast<int>(iterations))) {
		state.counters["python_json_load_ms"] = python->meanMs;
		state.counters["ratio_to_python"] = totalMs / iterations / python->meanMs;
		// The fastest load of each side: the figure least moved by other programs on the machine.
		state.counters["best_python_json_load_ms"] = python->bestMs;
		state.counters["best_ratio_to_python"] = bestTotalMs / python->bestMs;
	}
	state.counters["longest_main_step_ms"] = longestStepMs;
	state.counters["longest_main_step_cpu_ms"] = longestStepCpuMs;
	state.counters["levels"] = static_cast<double>(levels);
	source.ResetForTests();
	std::error_code ignored;
	std::filesystem::remove_all(dataFolder, ignored);
}

BENCHMARK(BM_StartUpLevelLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
