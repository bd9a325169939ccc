#include "bench/support/BenchSupport.h"
#include "bench/support/HeadlessUiApp.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/levels/LevelData.h"
#include "platform/base/Console.h"
#include "play/board/BoardCreator.h"
#include "play/board/BoardSearch.h"
#include "play/board/BoardSizePolicy.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

// Boards made the way the word-search view asks for them: the first size, the time-out of each
// attempt, then the retries of the view's policy until a board arrives (or the stacked fallback).
// A second family asks for the first board as the word-search view does, through the board creator, its
// worker and the main-thread dispatcher, and times each request from the call to the callback that brings
// the board (retries included). Word sets come from three places: seeded random sets of 4 to 16 library words, the
// shipped levels, and a JSON file of word sets (an array of arrays of words) named with --word_sets=FILE. Each band of
// word counts reports the time per board (retries and time-outs included), the attempts that timed out, the sizes the
// search proved impossible, the share of words placed flat and how full the boards are.

namespace {

using QuillBench::Clock;
using namespace Gridwell;

constexpr double PANEL_WIDTH = 1000;
constexpr double PANEL_HEIGHT = 1200;
constexpr int RANDOM_SETS = 800;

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
	long provedImpossible = 0;
	long retried = 0;
	long fallbacks = 0;
	long restarts = 0;
	std::vector<double> boardCpuMillis;
	long words = 0;
	long horizontalWords = 0;
	long letters = 0;
	long cells = 0;
};

using QuillBench::Percentile;
using QuillBench::ResourceFolder;
using QuillBench::ThreadCpuMs;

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
	const double cpuStart = ThreadCpuMs();
	for (;;) {
		input.rows = request.Rows;
		input.cols = request.Cols;
		input.seed = static_cast<int32_t>(seed * 31u + static_cast<uint32_t>(request.RetryTimes) + 1u);
		++tally.attempts;
		std::stop_token stop = watchdog.Arm(request.TimeOut);
		BoardSearch::Stats stats;
		std::optional<BoardData> board = BoardSearch::Create(input, stop, &stats);
		watchdog.Disarm();
		tally.restarts += stats.restarts;
		if (board) {
			tally.words += static_cast<long>(input.words.size());
			tally.horizontalWords += stats.horizontalWords;
			for (const auto& row : board->board) {
				tally.letters += std::count_if(row.begin(), row.end(), [](char16_t c) { return c != 0; });
			}
			tally.cells += static_cast<long>(board->rows) * board->cols;
			break;
		}
		if (stop.stop_requested()) {
			++tally.timedOut;
		} else if (stats.provedImpossible) {
			++tally.provedImpossible;
		}
		if (BoardSizePolicy::PrepareRetry(request, false, PANEL_WIDTH, PANEL_HEIGHT) !=
		    BoardSizePolicy::RetryStep::Retry) {
			++tally.fallbacks;
			benchmark::DoNotOptimize(BoardSizePolicy::CreateFallbackBoard(request));
			break;
		}
	}
	tally.boardMillis.push_back(QuillBench::MsSince(start));
	tally.boardCpuMillis.push_back(ThreadCpuMs() - cpuStart);
	tally.retried += request.RetryTimes > 0 ? 1 : 0;
}

void Report(benchmark::State& state, const Tally& tally) {
	auto boards = static_cast<double>(tally.boardMillis.size());
	state.counters["sets"] = boards;
	state.counters["median_ms"] = Percentile(tally.boardMillis, 0.5);
	state.counters["p90_ms"] = Percentile(tally.boardMillis, 0.9);
	state.counters["p99_ms"] = Percentile(tally.boardMillis, 0.99);
	state.counters["max_ms"] = Percentile(tally.boardMillis, 1.0);
	// The same on the thread's CPU clock: on a busy machine the wall figures carry preemption.
	state.counters["p99_cpu_ms"] = Percentile(tally.boardCpuMillis, 0.99);
	state.counters["max_cpu_ms"] = Percentile(tally.boardCpuMillis, 1.0);
	state.counters["attempts"] = static_cast<double>(tally.attempts);
	state.counters["timed_out"] = static_cast<double>(tally.timedOut);
	state.counters["proved_impossible"] = static_cast<double>(tally.provedImpossible);
	state.counters["retried_sets"] = static_cast<double>(tally.retried);
	state.counters["fallbacks"] = static_cast<double>(tally.fallbacks);
	state.counters["restarts"] = static_cast<double>(tally.restarts);
	state.counters["horizontal_share"] =
	    tally.words > 0 ? static_cast<double>(tally.horizontalWords) / static_cast<double>(tally.words) : 0;
	state.counters["fill_density"] =
	    tally.cells > 0 ? static_cast<double>(tally.letters) / static_cast<double>(tally.cells) : 0;
}

std::vector<std::string> LibraryWords() {
	std::ifstream file(ResourceFolder() / "WordLibrary.txt");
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

std::shared_ptr<LevelData> MakeLevel(const std::vector<std::string>& words, int number) {
	DestionEntity2 entry;
	entry.m = number;
	entry.r = words;
	auto level = std::make_shared<LevelData>(entry);
	level->GameLevelNumber = number;
	return level;
}

// The same sets on every run: 4 to 16 distinct library words each.
std::vector<std::shared_ptr<LevelData>> RandomSets() {
	std::vector<std::shared_ptr<LevelData>> levels;
	const std::vector<std::string> library = LibraryWords();
	if (library.empty()) {
		return levels;
	}
	std::mt19937 pick(2026);
	for (int set = 0; set < RANDOM_SETS; ++set) {
		int count = 4 + static_cast<int>(pick() % 13);
		std::set<std::string> chosen;
		std::vector<std::string> words;
		while (static_cast<int>(words.size()) < count) {
			const std::string& word = library[pick() % library.size()];
			if (chosen.insert(word).second) {
				words.push_back(word);
			}
		}
		levels.push_back(MakeLevel(words, set + 1));
	}
	return levels;
}

std::vector<std::shared_ptr<LevelData>> ShippedLevels() {
	std::vector<std::shared_ptr<LevelData>> levels;
	auto folder = ResourceFolder() / "LevelFiles";
	for (const auto& sub : {folder, folder / "Backup", folder / "DailyChallenge"}) {
		if (!std::filesystem::exists(sub)) {
			continue;
		}
		std::vector<std::filesystem::path> paths;
		for (const auto& entry : std::filesystem::directory_iterator(sub)) {
			if (entry.path().extension() == ".json") {
				paths.push_back(entry.path());
			}
		}
		std::sort(paths.begin(), paths.end());
		for (const auto& path : paths) {
			std::ifstream file(path);
			nlohmann::json chapter = nlohmann::json::parse(file, nullptr, false);
			if (!chapter.is_array()) {
				continue;
			}
			for (const auto& category : chapter) {
				for (const auto& item : category.value("l", nlohmann::json::array())) {
					levels.push_back(
					    MakeLevel(item.value("r", std::vector<std::string>{}), static_cast<int>(levels.size()) + 1));
				}
			}
		}
	}
	return levels;
}

// An array of arrays of words; anything else is refused with a message.
std::vector<std::shared_ptr<LevelData>> FileSets(const std::string& path) {
	std::vector<std::shared_ptr<LevelData>> levels;
	std::ifstream file(path);
	nlohmann::json sets = nlohmann::json::parse(file, nullptr, false);
	if (!sets.is_array()) {
		std::fprintf(stderr, "bench_board: %s is not a JSON array of word sets\n", path.c_str());
		return levels;
	}
	for (const auto& set : sets) {
		std::vector<std::string> words;
		if (set.is_array()) {
			for (const auto& word : set) {
				if (word.is_string() && !word.get<std::string>().empty()) {
					words.push_back(word.get<std::string>());
				}
			}
		}
		if (words.empty()) {
			std::fprintf(stderr, "bench_board: a set of %s holds no words; skipped\n", path.c_str());
			continue;
		}
		levels.push_back(MakeLevel(words, static_cast<int>(levels.size()) + 1));
	}
	return levels;
}

struct Band {
	const char* name;
	size_t least;
	size_t most;
};

// Smaller and larger sets of a file go to the nearest band.
constexpr Band BANDS[] = {{"4-7", 0, 7}, {"8-11", 8, 11}, {"12-16", 12, SIZE_MAX}};

void Quiet() {
	Engine::Console::SetSink([](Engine::Console::Channel, std::string_view) {});
}

void RunBand(benchmark::State& state, const std::vector<std::shared_ptr<LevelData>>& levels, const Band& band) {
	Quiet();
	if (levels.empty()) {
		state.SkipWithError("no word sets");
		return;
	}
	Watchdog watchdog;
	Tally tally;
	for (auto _ : state) {
		for (size_t i = 0; i < levels.size(); ++i) {
			size_t count = levels[i]->Words.size();
			if (count >= band.least && count <= band.most) {
				MakeBoard(watchdog, levels[i], static_cast<uint32_t>(i), tally);
			}
		}
	}
	Report(state, tally);
}

// The level's first board through the creator: the view's first request, its retries and the fallback,
// each answer taken from the dispatcher the moment it is posted.
void RequestBoard(Engine::App& app, const std::shared_ptr<LevelData>& level, uint32_t seed, Tally& tally) {
	auto request = std::make_shared<CreateBoardEntity>();
	request->IsFirstTime = true;
	request->IsAutoCreate = true;
	request->TimeOut = 1;
	request->LevelData = level;
	request->Words = BoardSizePolicy::OrderForFirstBoard(level->Words);
	BoardSize size = BoardSizePolicy::CalculateSize(*level, request->Words, true, 5, 5, PANEL_WIDTH, PANEL_HEIGHT);
	request->Rows = size.rows;
	request->Cols = size.cols;
	std::shared_ptr<BoardData> board;
	bool done = false;
	auto ask = [&] {
		request->Seed = static_cast<int32_t>(seed * 31u + static_cast<uint32_t>(request->RetryTimes) + 1u);
		++tally.attempts;
		BoardCreator::CreateBoardAsync(request);
	};
	auto retry = [&](std::shared_ptr<CreateBoardEntity>) {
		if (BoardSizePolicy::PrepareRetry(*request, false, PANEL_WIDTH, PANEL_HEIGHT) ==
		    BoardSizePolicy::RetryStep::Retry) {
			ask();
			return;
		}
		++tally.fallbacks;
		board = BoardSizePolicy::CreateFallbackBoard(*request);
		done = true;
	};
	request->OnCompleted = [&](std::shared_ptr<BoardData> made, int) {
		board = std::move(made);
		done = true;
	};
	request->OnFailed = [&](std::shared_ptr<CreateBoardEntity> entity) {
		++tally.provedImpossible;
		retry(std::move(entity));
	};
	request->OnTimeOut = [&](std::shared_ptr<CreateBoardEntity> entity) {
		++tally.timedOut;
		retry(std::move(entity));
	};
	const Clock::time_point start = Clock::now();
	const double cpuStart = ThreadCpuMs();
	ask();
	Clock::time_point lastFrame = start;
	while (!done) {
		Pelkan::InvokeOnMainThread::Instance()->RunActions();
		// The time-out checks run on frames of the manual clock: a search still running after a
		// second of real time gets the frames that let its check end it.
		if (!done && Clock::now() - lastFrame > std::chrono::seconds(1)) {
			app.Step(1.5);
			lastFrame = Clock::now();
		}
	}
	tally.boardMillis.push_back(QuillBench::MsSince(start));
	tally.boardCpuMillis.push_back(ThreadCpuMs() - cpuStart);
	tally.retried += request->RetryTimes > 0 ? 1 : 0;
	if (board) {
		tally.words += static_cast<long>(request->Words.size());
		for (const auto& row : board->board) {
			tally.letters += std::count_if(row.begin(), row.end(), [](char16_t c) { return c != 0; });
		}
		tally.cells += static_cast<long>(board->rows) * board->cols;
	}
	// The creator's object goes at the end of a frame; without frames they would pile up.
	app.GetScene().FlushDestroyed();
}

void RunRequestBand(benchmark::State& state, const std::vector<std::shared_ptr<LevelData>>& levels, const Band& band) {
	Quiet();
	if (levels.empty()) {
		state.SkipWithError("no word sets");
		return;
	}
	QuillBench::HeadlessUiApp ui("quill-bench-board-");
	Tally tally;
	for (auto _ : state) {
		for (size_t i = 0; i < levels.size(); ++i) {
			size_t count = levels[i]->Words.size();
			if (count >= band.least && count <= band.most) {
				RequestBoard(*ui.app, levels[i], static_cast<uint32_t>(i), tally);
			}
		}
	}
	Report(state, tally);
	// Horizontal words are counted by the search alone; the boards are the search's own.
	state.counters.erase("horizontal_share");
	state.counters.erase("restarts");
	ui.Stop();
}

void RegisterSource(const std::string& name, std::vector<std::shared_ptr<LevelData>> levels) {
	auto shared = std::make_shared<const std::vector<std::shared_ptr<LevelData>>>(std::move(levels));
	for (const Band& band : BANDS) {
		benchmark::RegisterBenchmark((name + "/words:" + band.name).c_str(),
		                             [shared, band](benchmark::State& state) { RunBand(state, *shared, band); })
		    ->Iterations(1)
		    ->Unit(benchmark::kMillisecond);
	}
	for (const Band& band : BANDS) {
		benchmark::RegisterBenchmark((name + "/request/words:" + band.name).c_str(),
		                             [shared, band](benchmark::State& state) { RunRequestBand(state, *shared, band); })
		    ->Iterations(1)
		    ->Unit(benchmark::kMillisecond);
	}
}

} // namespace

int main(int argc, char** argv) {
	std::vector<char*> rest;
	std::string wordSets;
	for (int i = 0; i < argc; ++i) {
		constexpr const char* FLAG = "--word_sets=";
		if (std::strncmp(argv[i], FLAG, std::strlen(FLAG)) == 0) {
			wordSets = argv[i] + std::strlen(FLAG);
		} else {
			rest.push_back(argv[i]);
		}
	}
	int restCount = static_cast<int>(rest.size());
	benchmark::Initialize(&restCount, rest.data());
	RegisterSource("BM_RandomLibrarySets", RandomSets());
	RegisterSource("BM_ShippedLevels", ShippedLevels());
	if (!wordSets.empty()) {
		RegisterSource("BM_WordSetFile", FileSets(wordSets));
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
