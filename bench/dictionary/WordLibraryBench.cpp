#include "bench/support/BenchSupport.h"
#include "data/levels/GameDataHelper.h"
#include "platform/resources/Resources.h"
#include "platform/threading/Task.h"

#include <benchmark/benchmark.h>

// What the main thread spends when the game controller asks for the word library after Home is shown: the
// call's wall time and the main thread's own CPU time in it, over the shipped word files (read once before,
// so the figure is the library's work, not the disk's).

namespace {

void BM_WordLibraryOnTheMainThread(benchmark::State& state) {
	Engine::Resources::SetRoot(QuillBench::ResourceFolder());
	Gridwell::GameDataHelper::Instance().LoadWordFile();
	for (auto _ : state) {
		const double cpu = QuillBench::ThreadCpuMs();
		const auto start = QuillBench::Clock::now();
		Gridwell::GameDataHelper::Instance().Initial();
		state.counters["call_ms"] = QuillBench::MsSince(start);
		state.counters["call_cpu_ms"] = QuillBench::ThreadCpuMs() - cpu;
		Engine::Task::WaitAllForTests();
	}
}
BENCHMARK(BM_WordLibraryOnTheMainThread)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
