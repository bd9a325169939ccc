#include "play/board/BoardSearch.h"

#include "core/framework/Log.h"

#include <algorithm>
#include <utility>

namespace Gridwell {

namespace {

constexpr std::string_view LOG_TAG = "BoardCreator";

}

std::optional<BoardData> BoardSearch::Create(const Input& input, std::stop_token stop, Stats* stats) {
	Stats ignored;
	Stats& tally = stats ? *stats : ignored;
	tally = Stats();
	uint64_t seed =
	    input.seed != 0 ? static_cast<uint64_t>(static_cast<uint32_t>(input.seed)) : BoardRandom::ClockSeed();
	BoardRandom rand(seed);
	if (stop.stop_requested()) {
		return std::nullopt;
	}
	std::vector<std::u16string> words;
	words.reserve(input.words.size());
	for (const std::u16string& word : input.words) {
		// An empty word would open an empty column in the middle of the board.
		if (word.empty()) {
			Pelkan::Log::Warn(LOG_TAG, "An empty word was left out of the board.");
			continue;
		}
		words.push_back(word);
	}
	Board board(input.cols, input.rows, rand);
	Run run{words, input.isFirstTime, stop, tally};
	if (PlaceWords(board, run, 0, 0)) {
		return CreateBoardData(board);
	}
	if (!stop.stop_requested()) {
		tally.provedImpossible = true;
		Pelkan::Log::Error(LOG_TAG, "生成布局失败");
	}
	return std::nullopt;
}

BoardData BoardSearch::CreateStackedBoard(const std::vector<std::u16string>& words) {
	BoardData data;
	for (const std::u16string& word : words) {
		data.rows = std::max(data.rows, static_cast<int>(word.size()));
	}
	for (const std::u16string& word : words) {
		if (!word.empty()) {
			++data.cols;
		}
	}
	data.board.assign(data.rows, std::vector<char16_t>(data.cols, 0));
	int col = 0;
	for (const std::u16string& word : words) {
		if (word.empty()) {
			continue;
		}
		for (size_t i = 0; i < word.size(); ++i) {
			data.board[i][col] = word[i];
		}
		++col;
	}
	return data;
}

BoardData BoardSearch::CreateBoardData(const Board& board) {
	BoardData data;
	data.rows = board.yCells;
	data.cols = board.xCells;
	std::vector<int> keptColumns;
	for (int x = 0; x < board.xCells; ++x) {
		if (board.yCells > 0 && !board.CellAt(x, 0).IsEmpty()) {
			keptColumns.push_back(x);
		}
	}
	data.cols = static_cast<int>(keptColumns.size());
	int rows = board.yCells;
	auto rowHasLetter = [&](int y) {
		return std::any_of(keptColumns.begin(), keptColumns.end(),
		                   [&](int x) { return !board.CellAt(x, y).IsEmpty(); });
	};
	while (rows > 0 && !rowHasLetter(rows - 1)) {
		--rows;
	}
	data.rows = rows;
	data.board.assign(rows, std::vector<char16_t>(data.cols, 0));
	for (int r = 0; r < rows; ++r) {
		for (int c = 0; c < data.cols; ++c) {
			data.board[r][c] = board.CellAt(keptColumns[c], r).letter;
		}
	}
	return data;
}

bool BoardSearch::PlaceWords(Board& board, const Run& run, int horizontalTotal, int nextWordIndex) {
	if (nextWordIndex >= static_cast<int>(run.words.size())) {
		return true;
	}
	if (run.stop.stop_requested()) {
		return false;
	}
	const std::u16string& word = run.words[nextWordIndex];
	int numHorizontal = 0;
	std::vector<Placement> placements =
	    board.GetPossibleStartingPlacements(static_cast<int>(word.size()), nextWordIndex == 0, numHorizontal);
	for (int k = 0; k < static_cast<int>(placements.size()); ++k) {
		if (run.stop.stop_requested()) {
			return false;
		}
		int r = ChooseIndex(board, run, placements, k, nextWordIndex, numHorizontal, horizontalTotal);
		std::swap(placements[r], placements[k]);
		board.PushUndoRecord();
		board.PlaceWordAt(word, placements[k]);
		++run.stats.nodes;
		if (PlaceWords(board, run, horizontalTotal, nextWordIndex + 1)) {
			run.stats.horizontalWords += placements[k].type == Placement::Type::Horizontal ? 1 : 0;
			return true;
		}
		if (!run.stop.stop_requested()) {
			board.UndoChanges();
		}
	}
	return false;
}

int BoardSearch::ChooseIndex(Board& board, const Run& run, const std::vector<Placement>& placements, int k,
                             int nextWordIndex, int& numHorizontal, int& horizontalTotal) {
	int size = static_cast<int>(placements.size());
	bool opensWithHorizontal = nextWordIndex % 2 == 0 || (nextWordIndex == 1 && k == 0 && run.isFirstTime &&
	                                                      horizontalTotal <= 2 && run.words.size() >= 5);
	if (numHorizontal >= 1 && opensWithHorizontal) {
		int r = board.rand.Range(size - numHorizontal, size);
		++horizontalTotal;
		--numHorizontal;
		return r;
	}
	if (nextWordIndex >= 1 && k == 0) {
		return board.FindNearestCol(placements);
	}
	if (numHorizontal >= 1) {
		// Entries before k were tried already; drawing among them would try one twice and drop an
		// untried one, so the draw covers the numHorizontal untried entries from k on.
		return board.rand.Range(k, std::min(k + numHorizontal, size));
	}
	return board.rand.Range(k, size);
}

} // namespace Gridwell
