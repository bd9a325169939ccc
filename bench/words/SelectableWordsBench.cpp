/*
 * Times the search for the words that can still be selected on a full board, apart from any view
 * or app. The fixture is prepared once, outside the measured loop, and is only read afterwards, so
 * each iteration does the same work. Each scan gives one sample in microseconds, from which the
 * median and the 99th percentile are taken.
 */
#include "bench/support/BenchSupport.h"
#include "data/levels/LevelData.h"
#include "play/board/BoardSearch.h"
#include "play/board/BoardSizePolicy.h"
#include "play/sources/ChapterFile.h"
#include "play/words/SelectableWords.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

// The selectable-words scan after a swipe, on the shipped level with the most letters: the board
// made for it the way the view asks for a first board, every word still to find.

namespace {

using namespace Gridwell;

using QuillBench::ResourceFolder;

struct Fixture {
	LevelData level;
	BoardData board;
	int letters = 0;
};

// Keeps the first level with the highest letter count and builds a board for that one alone, after
// the scan. A count still at zero means that no level with letters was found, and the caller then
// gets no fixture.
std::optional<Fixture> LargestShippedBoard() {
	Fixture best;
	for (const auto& [name, text] : ChapterFile::LoadFolder(ResourceFolder() / "LevelFiles", {".json"})) {
		for (const LevelFileInfo& category : ChapterFile::Parse(text)) {
			for (const DestionEntity2& record : category.l) {
				LevelData level(record);
				int letters = 0;
				for (const std::string& word : level.Words) {
					letters += static_cast<int>(word.size());
				}
				if (letters > best.letters) {
					best.letters = letters;
					best.level = level;
				}
			}
		}
	}
	if (best.letters == 0) {
		return std::nullopt;
	}
	const std::vector<std::string> ordered = BoardSizePolicy::OrderForFirstBoard(best.level.Words);
	const BoardSize size = BoardSizePolicy::CalculateSize(best.level, ordered, true, 5, 5, 1000, 1200);
	BoardSearch::Input input;
	for (const std::string& word : ordered) {
		input.words.push_back(BoardData::ToBoardWord(word));
	}
	input.rows = size.rows;
	input.cols = size.cols;
	input.seed = 1;
	std::optional<BoardData> board = BoardSearch::Create(input);
	// The stacked board stands in when the search gives up, so a fixture that is returned has a
	// board from one of the two.
	best.board = board ? *board : BoardSearch::CreateStackedBoard(input.words);
	return best;
}

void BM_SelectableWordsScan(benchmark::State& state) {
	static const std::optional<Fixture> fixture = LargestShippedBoard();
	if (!fixture) {
		state.SkipWithError("no chapter files in the resources");
		return;
	}
	std::vector<double> micros;
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		std::vector<SelectableWord> found = SelectableWords::Find(fixture->board, fixture->level.Words);
		// Keeps the optimiser from dropping a scan whose result is not otherwise used. The list is
		// freed only after the sample is taken, so its release is not part of the sample.
		benchmark::DoNotOptimize(found);
		micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
	}
	std::sort(micros.begin(), micros.end());
	state.counters["median_us"] = micros[micros.size() / 2];
	state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
	state.counters["letters"] = fixture->letters;
	state.counters["words"] = static_cast<double>(fixture->level.Words.size());
	// The cells of the whole grid, rows times columns, to set beside the letter count.
	state.counters["board_cells"] = fixture->board.rows * fixture->board.cols;
}
BENCHMARK(BM_SelectableWordsScan);

} // namespace
