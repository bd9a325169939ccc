#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// What every benchmark program needs: the shipped content, the clocks and the percentile counters.
namespace QuillBench {

using Clock = std::chrono::steady_clock;

// The shipped content: $QUILLMOOR_RESOURCES, else the first "resources" folder with level files above the
// working one, else the repository's.
std::filesystem::path ResourceFolder();

double Ms(Clock::time_point from, Clock::time_point to);
double MsSince(Clock::time_point from);
// The calling thread's own CPU time in milliseconds: its work without the time it stood preempted, which
// on a busy machine is most of the difference between two runs.
double ThreadCpuMs();

// The nearest-rank value at the share (0 to 1) of the values; 0 for none.
double Percentile(std::vector<double> values, double share);
// Counters <prefix>median_ms, <prefix>p99_ms and <prefix>worst_ms of the times.
void ReportPercentiles(benchmark::State& state, const std::vector<double>& times, const std::string& prefix = "");

} // namespace QuillBench
