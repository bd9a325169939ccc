#include "play/board/BoardSearch.h"

#include "core/framework/Log.h"
#include "play/board/BoardShapeMemo.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace Gridwell {

namespace {

constexpr std::string_view LOG_TAG = "BoardCreator";

// Placements a try may spend before it starts over, times the try's factor. Nearly every board
// needs a few dozen; a try that runs past this has usually taken a wrong turn early, which a
// fresh seed mends faster than backtracking does.
constexpr int64_t BUDGET_UNIT = 100;
// Failed shapes remembered per search; the table stays under 8 MiB for boards up to 16 columns
// and is gone when the search ends.
constexpr size_t MEMO_ENTRIES = 1 << 16;

// 1, 1, 2, 1, 1, 2, 4, 1, 1, 2, ...: mostly short tries, now and then one twice as long as any
// before, so a size without a board is still searched to its end and proved so.
int64_t BudgetFactor(uint64_t i) {
	uint64_t size = 1;
	int seq = 0;
	while (size < i + 1) {
		++seq;
		size = 2 * size + 1;
	}
	while (size - 1 != i) {
		size = (size - 1) >> 1;
		--seq;
		i = i % size;
	}
	return int64_t(1) << seq;
}

uint64_t MixSeed(uint64_t seed, uint64_t attempt) {
	uint64_t mixed = seed + 0x9e3779b97f4a7c15ULL * (attempt + 1);
	mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
	mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
	return mixed ^ (mixed >> 31);
}

// The part of a board the search reasons about: column heights and flags.
struct Shape {
	int rows = 0;
	std::vector<int> heights;
	std::vector<uint8_t> flags;

	void CopyFrom(const Board& board) {
		rows = board.yCells;
		heights.resize(board.xCells);
		flags.resize(board.xCells);
		for (int x = 0; x < board.xCells; ++x) {
			heights[x] = board.Height(x);
			flags[x] = board.placedVerticals[x] ? 1 : 0;
		}
	}

	// What placing a word of the given length there makes of the shape, as Board::PlaceWordAt
	// does it; false when the word would reach above the board.
	bool Apply(const Placement& placement, int length) {
		int x = placement.cell.x;
		int y = placement.cell.y;
		int cols = static_cast<int>(heights.size());
		switch (placement.type) {
		case Placement::Type::Horizontal:
			for (int i = 0; i < length; ++i) {
				heights[x + i] = std::max(heights[x + i], y) + 1;
				if (heights[x + i] > rows) {
					return false;
				}
			}
			return true;
		case Placement::Type::Vertical:
			heights[x] = std::max(heights[x], y) + length;
			break;
		case Placement::Type::ShiftRight:
			for (int i = cols - 2; i >= x; --i) {
				heights[i + 1] = heights[i];
				flags[i + 1] = flags[i];
			}
			heights[x] = length;
			break;
		case Placement::Type::ShiftLeft:
			for (int i = 1; i <= x; ++i) {
				heights[i - 1] = heights[i];
				flags[i - 1] = flags[i];
			}
			heights[x] = length;
			break;
		}
		flags[x] = 1;
		return heights[x] <= rows;
	}
};

// One search over one board size: the words, what has been learnt about them, and the budget of
// the current try.
class Searcher {
public:
	Searcher(const std::vector<std::u16string>& words, bool isFirstTime, std::stop_token stop,
	         BoardSearch::Stats& stats, int cols)
	    : words(words), isFirstTime(isFirstTime), stop(std::move(stop)), stats(stats),
	      keyWords(1 + (static_cast<size_t>(std::max(cols, 0)) + 3) / 4 +
	               (static_cast<size_t>(std::max(cols, 0)) + 63) / 64),
	      memo(keyWords, MEMO_ENTRIES), placements(words.size()), keys((words.size() + 1) * keyWords),
	      remainingLongestFirst(words.size() + 1), remainingLetters(words.size() + 1, 0) {
		for (size_t i = words.size(); i-- > 0;) {
			remainingLetters[i] = remainingLetters[i + 1] + static_cast<int>(words[i].size());
			remainingLongestFirst[i] = remainingLongestFirst[i + 1];
			remainingLongestFirst[i].push_back(static_cast<int>(words[i].size()));
			std::sort(remainingLongestFirst[i].begin(), remainingLongestFirst[i].end(), std::greater<>());
		}
	}

	// One try on a fresh board; false with OutOfBudget set when the budget ran out first.
	bool Try(Board& board, int64_t budget) {
		outOfBudget = false;
		budgetEnd = stats.nodes + budget;
		if (words.empty()) {
			return true;
		}
		child.CopyFrom(board);
		if (remainingLetters[0] > board.xCells * board.yCells || Rejects(child, 0)) {
			return false;
		}
		return PlaceWords(board, 0, 0);
	}

	bool OutOfBudget() const { return outOfBudget; }

private:
	// The shape at the word's index was checked already and its key stands in keys.
	bool PlaceWords(Board& board, int horizontalTotal, int nextWordIndex);
	int ChooseIndex(Board& board, const std::vector<Placement>& list, int k, int nextWordIndex, int& numHorizontal,
	                int& horizontalTotal) const;
	// Whether the remaining words from the index on are known not to fit the shape; fills the key.
	bool Rejects(const Shape& shape, int nextWordIndex);
	void MakeKey(const Shape& shape, int nextWordIndex, uint64_t* key) const;
	bool CanStillFit(const Shape& shape, int nextWordIndex);
	uint64_t* Key(int nextWordIndex) { return &keys[static_cast<size_t>(nextWordIndex) * keyWords]; }

	const std::vector<std::u16string>& words;
	bool isFirstTime;
	std::stop_token stop;
	BoardSearch::Stats& stats;
	size_t keyWords;
	BoardShapeMemo memo;
	// Per recursion level, so no level allocates once the first try has grown them.
	std::vector<std::vector<Placement>> placements;
	std::vector<uint64_t> keys;
	// The lengths of the words from each index on, longest first, and their letters.
	std::vector<std::vector<int>> remainingLongestFirst;
	std::vector<int> remainingLetters;
	Shape child;
	std::vector<int> rooms;
	int64_t budgetEnd = 0;
	bool outOfBudget = false;
};

bool Searcher::PlaceWords(Board& board, int horizontalTotal, int nextWordIndex) {
	if (nextWordIndex >= static_cast<int>(words.size())) {
		return true;
	}
	if (stop.stop_requested()) {
		return false;
	}
	if (stats.nodes >= budgetEnd) {
		outOfBudget = true;
		return false;
	}
	const std::u16string& word = words[nextWordIndex];
	int length = static_cast<int>(word.size());
	bool isLast = nextWordIndex + 1 == static_cast<int>(words.size());
	std::vector<Placement>& list = placements[nextWordIndex];
	int numHorizontal = 0;
	board.GetPossibleStartingPlacements(length, nextWordIndex == 0, list, numHorizontal);
	for (int k = 0; k < static_cast<int>(list.size()); ++k) {
		if (stop.stop_requested()) {
			return false;
		}
		int r = ChooseIndex(board, list, k, nextWordIndex, numHorizontal, horizontalTotal);
		std::swap(list[r], list[k]);
		++stats.nodes;
		if (!isLast) {
			child.CopyFrom(board);
			// A placement known to lead nowhere is passed over without touching the board; its
			// direction is still drawn, so the draws that follow stay the same.
			if (!child.Apply(list[k], length) || Rejects(child, nextWordIndex + 1)) {
				board.rand.Range(0, 2);
				continue;
			}
		}
		board.PushUndoRecord();
		board.PlaceWordAt(word, list[k]);
		if (PlaceWords(board, horizontalTotal, nextWordIndex + 1)) {
			stats.horizontalWords += list[k].type == Placement::Type::Horizontal ? 1 : 0;
			return true;
		}
		// An abandoned try leaves its board as it is: the next one starts on a fresh board.
		if (stop.stop_requested() || outOfBudget) {
			return false;
		}
		board.UndoChanges();
	}
	// Every placement was tried to its end: this shape cannot take the remaining words.
	memo.Insert(Key(nextWordIndex));
	return false;
}

bool Searcher::Rejects(const Shape& shape, int nextWordIndex) {
	uint64_t* key = Key(nextWordIndex);
	MakeKey(shape, nextWordIndex, key);
	if (memo.Contains(key)) {
		return true;
	}
	if (!CanStillFit(shape, nextWordIndex)) {
		memo.Insert(key);
		return true;
	}
	return false;
}

int Searcher::ChooseIndex(Board& board, const std::vector<Placement>& list, int k, int nextWordIndex,
                          int& numHorizontal, int& horizontalTotal) const {
	int size = static_cast<int>(list.size());
	bool opensWithHorizontal = nextWordIndex % 2 == 0 || (nextWordIndex == 1 && k == 0 && isFirstTime &&
	                                                      horizontalTotal <= 2 && words.size() >= 5);
	if (numHorizontal >= 1 && opensWithHorizontal) {
		int r = board.rand.Range(size - numHorizontal, size);
		++horizontalTotal;
		--numHorizontal;
		return r;
	}
	if (nextWordIndex >= 1 && k == 0) {
		return board.FindNearestCol(list);
	}
	if (numHorizontal >= 1) {
		// Entries before k were tried already; drawing among them would try one twice and drop an
		// untried one, so the draw covers the numHorizontal untried entries from k on.
		return board.rand.Range(k, std::min(k + numHorizontal, size));
	}
	return board.rand.Range(k, size);
}

void Searcher::MakeKey(const Shape& shape, int nextWordIndex, uint64_t* key) const {
	int cols = static_cast<int>(shape.heights.size());
	std::fill(key, key + keyWords, 0);
	key[0] = static_cast<uint64_t>(nextWordIndex) | static_cast<uint64_t>(shape.rows) << 32;
	for (int x = 0; x < cols; ++x) {
		key[1 + x / 4] |= static_cast<uint64_t>(static_cast<uint16_t>(shape.heights[x])) << (16 * (x % 4));
		if (shape.flags[x]) {
			key[1 + (cols + 3) / 4 + x / 64] |= uint64_t(1) << (x % 64);
		}
	}
}

bool Searcher::CanStillFit(const Shape& shape, int nextWordIndex) {
	int cols = static_cast<int>(shape.heights.size());
	// With an empty column left, shifts and flat words along the bottom can still open room.
	for (int x = 0; x < cols; ++x) {
		if (shape.heights[x] == 0) {
			return true;
		}
	}
	// No column can open any more and columns only fill, so a run of columns with room only
	// shrinks. A flat word needs a run as long as itself; room in a shorter run takes at most one
	// upright word, and none in a column that has its upright word already.
	const std::vector<int>& lengths = remainingLongestFirst[nextWordIndex];
	int shortest = lengths.back();
	int longestRun = 0;
	int usableRoom = 0;
	for (int start = 0; start < cols;) {
		if (shape.heights[start] >= shape.rows) {
			++start;
			continue;
		}
		int end = start;
		while (end < cols && shape.heights[end] < shape.rows) {
			++end;
		}
		longestRun = std::max(longestRun, end - start);
		for (int x = start; x < end; ++x) {
			int room = shape.rows - shape.heights[x];
			if (end - start >= shortest) {
				usableRoom += room;
			} else if (!shape.flags[x]) {
				auto fits = std::lower_bound(lengths.begin(), lengths.end(), room, std::greater<>());
				usableRoom += fits == lengths.end() ? 0 : *fits;
			}
		}
		start = end;
	}
	if (usableRoom < remainingLetters[nextWordIndex]) {
		return false;
	}
	// A word longer than every run must stand upright, each in a column of its own that has no
	// upright word yet.
	size_t upright = 0;
	while (upright < lengths.size() && lengths[upright] > longestRun) {
		++upright;
	}
	if (upright == 0) {
		return true;
	}
	rooms.clear();
	for (int x = 0; x < cols; ++x) {
		if (!shape.flags[x]) {
			rooms.push_back(shape.rows - shape.heights[x]);
		}
	}
	if (rooms.size() < upright) {
		return false;
	}
	std::sort(rooms.begin(), rooms.end(), std::greater<>());
	for (size_t i = 0; i < upright; ++i) {
		if (rooms[i] < lengths[i]) {
			return false;
		}
	}
	return true;
}

} // namespace

std::optional<BoardData> BoardSearch::Create(const Input& input, std::stop_token stop, Stats* stats) {
	Stats ignored;
	Stats& tally = stats ? *stats : ignored;
	tally = Stats();
	uint64_t seed =
	    input.seed != 0 ? static_cast<uint64_t>(static_cast<uint32_t>(input.seed)) : BoardRandom::ClockSeed();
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
	Searcher searcher(words, input.isFirstTime, stop, tally, input.cols);
	for (uint64_t attempt = 0;; ++attempt) {
		int64_t budget = BUDGET_UNIT * BudgetFactor(attempt);
		// A try cut short by the limit would have gone on without it: nothing it ends with stands.
		const bool cut = input.nodeLimit > 0 && tally.nodes + budget > input.nodeLimit;
		if (cut) {
			budget = input.nodeLimit - tally.nodes;
		}
		Board board(input.cols, input.rows, BoardRandom(attempt == 0 ? seed : MixSeed(seed, attempt)));
		if (budget > 0 && searcher.Try(board, budget)) {
			return CreateBoardData(board);
		}
		if (stop.stop_requested()) {
			return std::nullopt;
		}
		if (cut && (budget <= 0 || searcher.OutOfBudget())) {
			tally.reachedLimit = true;
			return std::nullopt;
		}
		if (!searcher.OutOfBudget()) {
			break;
		}
		++tally.restarts;
	}
	tally.provedImpossible = true;
	Pelkan::Log::Error(LOG_TAG, "生成布局失败");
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

} // namespace Gridwell
