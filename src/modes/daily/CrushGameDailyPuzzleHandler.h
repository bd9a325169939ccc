#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "platform/base/DateTime.h"
#include "play/game/IGamePlay.h"

#include <memory>
#include <optional>
#include <vector>

namespace Gridwell {

// The daily-puzzle source: one word-search level per calendar day from the daily files, which
// share the chapter format. A day's key is the whole days since DailyPuzzleLevelBeginDate plus 1;
// keys map onto the daily levels cyclically. Parsing may run on a pool task and hands its levels
// to the main thread whole; everything else runs on the main thread.
class CrushGameDailyPuzzleHandler : public Pelkan::SingleInstanceBase<CrushGameDailyPuzzleHandler>, public IGamePlay {
public:
	// Daily puzzle.
	// A puzzle date was set.
	bool IsInitialized() const { return isInitialized; }
	// Sets the puzzle date, parses the daily files here when they are not parsed yet, and selects
	// the day's level; raises "DailyPuzzleInitialSuccess" when the day has one.
	void InitialDate(const Engine::DateTime& date);
	// The day is in the profile's completion history.
	bool HasCompleted(const Engine::DateTime& date) const;
	const Engine::DateTime& CurrentDate() const { return currentDate; }
	static int DayKey(const Engine::DateTime& date);

	// Identity.
	GameCategory Category() const override { return GameCategory::Crush; }
	PlayMode Mode() const override { return PlayMode::DailyChallenge; }

	// Loading.
	bool LoadLevelsCompleted() const override { return loadLevelsCompleted; }
	const std::function<void()>& LoadLevelsCompletedAction() const override { return loadLevelsCompletedAction; }
	void SetLoadLevelsCompletedAction(std::function<void()> action) override {
		loadLevelsCompletedAction = std::move(action);
	}
	Engine::Event<std::shared_ptr<PackInfo>>& AfterLoadLevelPackN() override { return afterLoadLevelPackN; }
	std::optional<LevelFiles> ReadLevelFiles() override;
	bool LoadLevelData(const LevelFiles& files) override;
	const std::vector<std::shared_ptr<PackInfo>>& GetAllLevelData() override;

	// Play.
	std::shared_ptr<ActiveLevel> GetActiveLevel(const std::shared_ptr<LevelData>& levelData) override;
	void BackupMaxLevelPlayData() override {}
	void BeforePlay(const std::shared_ptr<ActiveLevel>& level) override { currentActiveLevel = level; }
	void PlayOver(const std::shared_ptr<ActiveLevel>&) override {}
	std::shared_ptr<ActiveLevel> CurrentActiveLevel() const override { return currentActiveLevel; }
	void SetNextLevelIndices() override;
	std::shared_ptr<ActiveLevel> GetMaxLevelInfo() override { return currentActiveLevel; }
	std::shared_ptr<LevelData> GetNextLevel() override { return dayLevel; }
	std::string GetCategoryName(const LevelData& levelData) override;
	bool CanPlay() override { return true; }
	int MaxLevelNumber() override { return static_cast<int>(levels.size()); }
	int GetCurrentLevel() override;

	// Saved state: none of its own yet.
	nlohmann::ordered_json GetSaveData() override { return nlohmann::ordered_json::object(); }
	bool LoadData(const nlohmann::ordered_json&) override { return false; }

	// View hooks.
	GameBase* GameView() const override { return gameView; }
	void SetGameView(GameBase* view) override { gameView = view; }
	void AfterCreateLayout() override {}
	void DoWhenLevelInitiaCompleted() override {}

	static constexpr const char* _LogTag = "CrushGameDailyPuzzleHandler";

	void ResetForTests();

private:
	// The daily levels in file order, made on the calling thread.
	static std::vector<std::shared_ptr<LevelData>> ParseLevels(const LevelFiles& files);
	void TakeLevels(std::vector<std::shared_ptr<LevelData>> parsed);
	void SelectDayLevel();

	bool isInitialized = false;
	Engine::DateTime currentDate;
	std::vector<std::shared_ptr<LevelData>> levels;
	std::shared_ptr<LevelData> dayLevel;
	std::shared_ptr<ActiveLevel> currentActiveLevel;
	bool loadLevelsCompleted = false;
	std::function<void()> loadLevelsCompletedAction;
	Engine::Event<std::shared_ptr<PackInfo>> afterLoadLevelPackN;
	GameBase* gameView = nullptr;
};

} // namespace Gridwell
