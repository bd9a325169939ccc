/*
 * Times how long the game view takes to accept one found word, without a grid to animate. The
 * level is chosen once per process and gets a board from a fixed seed. A stub source then hands
 * that level to a real view through the game hooks. Each iteration passes a word straight to the
 * view, records the time in microseconds, and clears the found words so that the next iteration
 * meets the same state. The sorted samples give the median and the 99th percentile.
 */
#include "bench/support/BenchSupport.h"
#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "platform/app/App.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "play/board/BoardSearch.h"
#include "play/board/BoardSizePolicy.h"
#include "play/game/IGamePlay.h"
#include "play/sources/ActiveLevel.h"
#include "play/sources/ChapterFile.h"
#include "play/view/CrushGame.h"
#include "play/view/GameViewHooks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

// The word-search view's judging of one swipe, from the released word to the rebuilt selectable list, on the
// shipped level with the most letters. The view has no grid here, so no tile moves: what is timed is the
// judging, the found-word bookkeeping and the scan of the whole board.

namespace {

using namespace Gridwell;

using QuillBench::ResourceFolder;

// Scans each record of each category and keeps the level whose words have the most letters in
// total. The comparison is strict, so the first of several equal levels wins, and the result is
// null when no level has a letter. Letters are counted as the bytes of the stored strings.
std::shared_ptr<LevelData> LargestShippedLevel() {
	std::shared_ptr<LevelData> best;
	int most = 0;
	for (const auto& [name, text] : ChapterFile::LoadFolder(ResourceFolder() / "LevelFiles", {".json"})) {
		for (const LevelFileInfo& category : ChapterFile::Parse(text)) {
			for (const DestionEntity2& record : category.l) {
				auto level = std::make_shared<LevelData>(record);
				int letters = 0;
				for (const std::string& word : level->Words)
					letters += static_cast<int>(word.size());
				if (letters > most) {
					most = letters;
					best = level;
				}
			}
		}
	}
	return best;
}

// Orders the words, sizes a board for them and searches for a layout. The order matters to both
// steps, so the size and the search input come from the same list. When the search finds no
// layout, the stacked board built from the same words takes its place, so the result is not null.
std::shared_ptr<BoardData> FirstBoard(const LevelData& level) {
	const std::vector<std::string> ordered = BoardSizePolicy::OrderForFirstBoard(level.Words);
	const BoardSize size = BoardSizePolicy::CalculateSize(level, ordered, true, 5, 5, 1000, 1200);
	BoardSearch::Input input;
	for (const std::string& word : ordered)
		input.words.push_back(BoardData::ToBoardWord(word));
	input.rows = size.rows;
	input.cols = size.cols;
	// A fixed seed keeps the board the same from run to run, so that times can be compared.
	input.seed = 1;
	std::optional<BoardData> board = BoardSearch::Create(input);
	return std::make_shared<BoardData>(board ? *board : BoardSearch::CreateStackedBoard(input.words));
}

// The one level in play.
class OneLevel : public IGamePlay {
public:
	GameCategory Category() const override { return GameCategory::Crush; }
	PlayMode Mode() const override { return PlayMode::Normal; }
	bool LoadLevelsCompleted() const override { return true; }
	Engine::Event<>& LoadLevelsCompletedAction() override { return loaded; }
	Engine::Event<std::shared_ptr<PackInfo>>& AfterLoadLevelPackN() override { return packs; }
	std::optional<LevelFiles> ReadLevelFiles() override { return std::nullopt; }
	bool LoadLevelData(const LevelFiles&) override { return true; }
	// There is no pack list to return a reference to, so a call ends in an exception instead of a
	// made-up answer.
	const std::vector<std::shared_ptr<PackInfo>>& GetAllLevelData() override { throw std::logic_error("none"); }
	std::shared_ptr<ActiveLevel> GetActiveLevel(const std::shared_ptr<LevelData>&) override { return level; }
	void BackupMaxLevelPlayData() override {}
	void BeforePlay(const std::shared_ptr<ActiveLevel>&) override {}
	void PlayOver(const std::shared_ptr<ActiveLevel>&) override {}
	std::shared_ptr<ActiveLevel> CurrentActiveLevel() const override { return level; }
	void SetNextLevelIndices() override {}
	std::shared_ptr<ActiveLevel> GetMaxLevelInfo() override { return level; }
	std::shared_ptr<LevelData> GetNextLevel() override { return level ? level->levelData : nullptr; }
	std::string GetCategoryName(const LevelData&) override { return ""; }
	bool CanPlay() override { return true; }
	int MaxLevelNumber() override { return 1 << 20; }
	int GetCurrentLevel() override { return 1; }
	nlohmann::ordered_json GetSaveData() override { return nlohmann::ordered_json::object(); }
	bool LoadData(const nlohmann::ordered_json&) override { return true; }
	GameBase* GameView() const override { return view; }
	void SetGameView(GameBase* value) override { view = value; }
	void AfterCreateLayout() override {}
	void DoWhenLevelInitiaCompleted() override {}

	std::shared_ptr<ActiveLevel> level;
	// Not owned: the view is a component of an object in the app's scene.
	GameBase* view = nullptr;

private:
	Engine::Event<> loaded;
	Engine::Event<std::shared_ptr<PackInfo>> packs;
};

void BM_JudgingPerSwipe(benchmark::State& state) {
	// The library may call this function several times while it settles on an iteration count; the
	// static keeps the reading of the chapter files to the first call.
	static const std::shared_ptr<LevelData> data = LargestShippedLevel();
	if (!data) {
		state.SkipWithError("no chapter files in the resources");
		return;
	}
	Engine::App::Options options;
	options.headless = true;
	// Made before the view, since its constructor creates the scene and makes it the active one.
	Engine::App app(options);
	OneLevel source;
	source.level = std::make_shared<ActiveLevel>(GameCategory::Crush, PlayMode::Normal);
	source.level->levelData = data;
	source.level->levelSaveData = std::make_shared<LevelSaveData>(*data);
	source.level->levelSaveData->boardData = FirstBoard(*data);
	// The hook holds a reference to the local source, so it must be cleared before this function
	// returns.
	GameViewHooks::Games = [&source] { return std::vector<IGamePlay*>{&source}; };
	auto* view = Engine::RectTransform::Create("Crush")->AddComponent<CrushGame>();
	// Set before Initial, so that the source already answers with this view if it is asked during
	// the setup.
	source.view = view;
	view->Initial();
	view->UpdateSelectableWords();

	// Every swipe finds a word while at least one other remains, so no swipe ends the level.
	LevelSaveData& saved = *source.level->levelSaveData;
	std::vector<double> micros;
	size_t next = 0;
	for (auto _ : state) {
		// Cycles through the words but leaves out the last: with five words the indices run 0, 1,
		// 2, 3, 0. The level must therefore have at least two words.
		const std::string& word = data->Words[next++ % (data->Words.size() - 1)];
		// One cell per letter, all at the same place; only the number of cells follows the word.
		const std::vector<CellPos> cells(word.size(), CellPos{0, 0});
		const auto start = std::chrono::steady_clock::now();
		view->OnWordSelected(word, cells);
		micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
		// Cleared after the sample is taken, so the reset does not count towards it, and a word
		// can be found again when its turn comes round.
		saved.foundLevelWords.clear();
	}
	std::sort(micros.begin(), micros.end());
	state.counters["median_us"] = micros[micros.size() / 2];
	// Whole-number arithmetic: 1000 samples give index 990, and the minimum keeps the index inside
	// the list.
	state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
	int letters = 0;
	for (const std::string& word : data->Words)
		letters += static_cast<int>(word.size());
	state.counters["letters"] = letters;
	state.counters["words"] = static_cast<double>(data->Words.size());
	GameViewHooks::Games = nullptr;
}
BENCHMARK(BM_JudgingPerSwipe);

} // namespace
