/*
 * Times the board search alone on four fixed words.
 */
#include "play/BoardSearch.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PlaceFourWords(benchmark::State& state) {
	std::vector<std::u16string> words = {u"PLANET", u"ORBIT", u"STAR", u"SUN"};
	// Each run restarts at 1, so runs repeat the same seeds.
	int32_t seed = 1;
	for (auto _ : state) {
		benchmark::DoNotOptimize(Gridwell::BoardSearch::Create({words, 7, 6, seed++, true}));
	}
}
BENCHMARK(BM_PlaceFourWords);

} // namespace
