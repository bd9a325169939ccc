#include "data/levels/LevelData.h"
#include "platform/base/Console.h"
#include "play/board/BoardSearch.h"
#include "play/board/BoardSizePolicy.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stop_token>
#include <thread>
#include <vector>

// Boards made the way the word-search view asks for them: the first size, the time-out of each
// attempt, then the retries of the view's policy until a board arrives. Reports, per word-set
// size and for the shipped levels, the time per board (time-outs included), the share of
// attempts that timed out and the share of boards that needed a retry.

namespace {

using Clock = std::chrono::steady_clock;
using namespace Gridwell;

constexpr double PANEL_WIDTH = 1000;
constexpr double PANEL_HEIGHT = 1200;

// Stops the running attempt when its time is up, as the time-out check does.
class Watchdog {
public:
	Watchdog() : thread([this](std::stop_token stop) { Run(stop); }) {}
	~Watchdog() {
		thread.request_stop();
		wake.notify_all();
	}

	std::stop_token Arm(double seconds) {
		std::lock_guard lock(mutex);
		source = std::stop_source();
		deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
		armed = true;
		wake.notify_all();
		return source.get_token();
	}
	void Disarm() {
		std::lock_guard lock(mutex);
		armed = false;
	}

private:
	void Run(std::stop_token stop) {
		std::unique_lock lock(mutex);
		while (!stop.stop_requested()) {
			if (!armed) {
				wake.wait(lock, stop, [&] { return armed; });
				continue;
			}
			if (wake.wait_until(lock, stop, deadline, [&] { return !armed; })) {
				continue;
			}
			if (armed && Clock::now() >= deadline) {
				source.request_stop();
				armed = false;
			}
		}
	}

	std::mutex mutex;
	std::condition_variable_any wake;
	std::stop_source source;
	Clock::time_point deadline;
	bool armed = false;
	std::jthread thread;
};

struct Tally {
	std::vector<double> boardMillis;
	long attempts = 0;
	long timedOut = 0;
	long retried = 0;
	long fallbacks = 0;
};

// One board for a level, through the first request and the retry policy.
void MakeBoard(Watchdog& watchdog, const std::shared_ptr<LevelData>& level, uint32_t seed, Tally& tally) {
	CreateBoardEntity request;
	request.LevelData = level;
	request.Words = BoardSizePolicy::OrderForFirstBoard(level->Words);
	BoardSize size = BoardSizePolicy::CalculateSize(*level, request.Words, true, 5, 5, PANEL_WIDTH, PANEL_HEIGHT);
	request.Rows = size.rows;
	request.Cols = size.cols;
	BoardSearch::Input input;
	for (const std::string& word : request.Words) {
		input.words.push_back(BoardData::ToBoardWord(word));
	}
	Clock::time_point start = Clock::now();
	for (;;) {
		input.rows = request.Rows;
		input.cols = request.Cols;
		input.seed = static_cast<int32_t>(seed * 31u + static_cast<uint32_t>(request.RetryTimes) + 1u);
		++tally.attempts;
		std::stop_token stop = watchdog.Arm(request.TimeOut);
		std::optional<BoardData> board = BoardSearch::Create(input, stop);
		watchdog.Disarm();
		if (board) {
			break;
		}
		if (stop.stop_requested()) {
			++tally.timedOut;
		}
		if (BoardSizePolicy::PrepareRetry(request, false, PANEL_WIDTH, PANEL_HEIGHT) !=
		    BoardSizePolicy::RetryStep::Retry) {
			++tally.fallbacks;
			benchmark::DoNotOptimize(BoardSizePolicy::CreateFallbackBoard(request));
			break;
		}
	}
	tally.boardMillis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
	tally.retried += request.RetryTimes > 0 ? 1 : 0;
}

double Percentile(std::vector<double> values, double share) {
	if (values.empty()) {
		return 0;
	}
	std::sort(values.begin(), values.end());
	size_t index = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
	return values[std::min(index, values.size() - 1)];
}

void Report(benchmark::State& state, const Tally& tally) {
	auto boards = static_cast<double>(tally.boardMillis.size());
	state.counters["boards"] = boards;
	state.counters["median_ms"] = Percentile(tally.boardMillis, 0.5);
	state.counters["p99_ms"] = Percentile(tally.boardMillis, 0.99);
	state.counters["max_ms"] = Percentile(tally.boardMillis, 1.0);
	state.counters["timeout_share"] = tally.attempts ? static_cast<double>(tally.timedOut) / tally.attempts : 0;
	state.counters["retry_share"] = boards > 0 ? static_cast<double>(tally.retried) / boards : 0;
	state.counters["fallbacks"] = static_cast<double>(tally.fallbacks);
}

std::filesystem::path ResourcesFolder() {
	if (const char* configured = std::getenv("QUILLMOOR_RESOURCES")) {
		return configured;
	}
	for (auto folder = std::filesystem::current_path(); !folder.empty(); folder = folder.parent_path()) {
		if (std::filesystem::exists(folder / "resources" / "LevelFiles")) {
			return folder / "resources";
		}
		if (folder == folder.parent_path()) {
			break;
		}
	}
	return "resources";
}

std::vector<std::string> LibraryWords() {
	std::ifstream file(ResourcesFolder() / "WordLibrary.txt");
	std::stringstream text;
	text << file.rdbuf();
	std::vector<std::string> words;
	std::string word;
	for (std::istringstream pieces(text.str()); std::getline(pieces, word, ',');) {
		word.erase(std::remove_if(word.begin(), word.end(), [](char c) { return c < 'A' || c > 'Z'; }), word.end());
		if (word.size() >= 3 && word.size() <= 8) {
			words.push_back(word);
		}
	}
	return words;
}

std::vector<std::shared_ptr<LevelData>> ShippedLevels() {
	std::vector<std::shared_ptr<LevelData>> levels;
	auto folder = ResourcesFolder() / "LevelFiles";
	for (const auto& sub : {folder, folder / "Backup", folder / "DailyChallenge"}) {
		if (!std::filesystem::exists(sub)) {
			continue;
		}
		for (const auto& entry : std::filesystem::directory_iterator(sub)) {
			if (entry.path().extension() != ".json") {
				continue;
			}
			std::ifstream file(entry.path());
			nlohmann::json chapter = nlohmann::json::parse(file, nullptr, false);
			if (!chapter.is_array()) {
				continue;
			}
			for (const auto& category : chapter) {
				for (const auto& item : category.value("l", nlohmann::json::array())) {
					DestionEntity2 entry2;
					entry2.m = item.value("m", 0);
					entry2.q = item.value("q", "");
					entry2.r = item.value("r", std::vector<std::string>{});
					auto level = std::make_shared<LevelData>(entry2);
					level->GameLevelNumber = static_cast<int>(levels.size()) + 1;
					levels.push_back(level);
				}
			}
		}
	}
	return levels;
}

void Quiet() {
	Engine::Console::SetSink([](Engine::Console::Channel, std::string_view) {});
}

void BM_WordSets(benchmark::State& state) {
	Quiet();
	static const std::vector<std::string> library = LibraryWords();
	if (library.empty()) {
		state.SkipWithError("no word library under resources/");
		return;
	}
	int count = static_cast<int>(state.range(0));
	std::mt19937 pick(1000u + static_cast<uint32_t>(count));
	Watchdog watchdog;
	Tally tally;
	for (auto _ : state) {
		for (int set = 0; set < 500; ++set) {
			auto level = std::make_shared<LevelData>();
			level->GameLevelNumber = set + 1;
			DestionEntity2 entry;
			for (int i = 0; i < count; ++i) {
				entry.r.push_back(library[pick() % library.size()]);
			}
			*level = LevelData(entry);
			MakeBoard(watchdog, level, static_cast<uint32_t>(set), tally);
		}
	}
	Report(state, tally);
}
BENCHMARK(BM_WordSets)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ShippedLevels(benchmark::State& state) {
	Quiet();
	static const std::vector<std::shared_ptr<LevelData>> levels = ShippedLevels();
	if (levels.empty()) {
		state.SkipWithError("no shipped levels under resources/LevelFiles");
		return;
	}
	Watchdog watchdog;
	Tally tally;
	for (auto _ : state) {
		for (size_t i = 0; i < levels.size(); ++i) {
			MakeBoard(watchdog, levels[i], static_cast<uint32_t>(i), tally);
		}
	}
	Report(state, tally);
}
BENCHMARK(BM_ShippedLevels)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
