/*
 * Finds the resource folder and turns clock readings and lists of samples into the millisecond
 * figures that the benchmarks report.
 */
#include "bench/support/BenchSupport.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace QuillBench {

namespace fs = std::filesystem;

fs::path ResourceFolder() {
	if (const char* folder = std::getenv("QUILLMOOR_RESOURCES"); folder && *folder) {
		return folder;
	}
	for (fs::path at = fs::current_path(); !at.empty() && at != at.root_path(); at = at.parent_path()) {
		if (fs::exists(at / "resources" / "LevelFiles")) {
			return at / "resources";
		}
	}
	// Built from this source's own path: the three steps up drop the file name, then support, then
	// bench.
	return fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
}

double Ms(Clock::time_point from, Clock::time_point to) {
	return std::chrono::duration<double, std::milli>(to - from).count();
}

double MsSince(Clock::time_point from) {
	return Ms(from, Clock::now());
}

double ThreadCpuMs() {
	timespec now{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, double share) {
	if (values.empty()) {
		return 0;
	}
	std::sort(values.begin(), values.end());
	// The product is cut to a whole index, so 10 values and a share of 0.5 give index 5. A share
	// of 1.0 gives 10, one past the end, which the clamp below brings back to 9.
	const auto index = static_cast<size_t>(share * static_cast<double>(values.size()));
	return values[std::min(index, values.size() - 1)];
}

void ReportPercentiles(benchmark::State& state, const std::vector<double>& times, const std::string& prefix) {
	state.counters[prefix + "median_ms"] = Percentile(times, 0.5);
	state.counters[prefix + "p99_ms"] = Percentile(times, 0.99);
	state.counters[prefix + "worst_ms"] = Percentile(times, 1.0);
}

} // namespace QuillBench
