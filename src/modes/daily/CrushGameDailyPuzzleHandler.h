#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "platform/base/DateTime.h"
#include "play/game/GameRecords.h"
#include "play/game/IGamePlay.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Gridwell {

// The daily-puzzle source: one word-search level per calendar day from the daily files, which
// share the chapter format and number their levels by "m". A day's key is the whole days since
// DailyPuzzleLevelBeginDate plus 1; past the last level, keys around the first prepared day map
// onto the levels cyclically. There is one catalogue: the start-up parse builds it on a pool task
// and hands it to the main thread whole; InitialDate parses on the main thread only when no parse
// has run or is running. Everything but LoadLevelData runs on the main thread.
class CrushGameDailyPuzzleHandler : public Pelkan::SingleInstanceBase<CrushGameDailyPuzzleHandler>, public IGamePlay {
public:
	// Daily puzzle.
	bool IsInitialized() const { return isInitialized; }
	// Prepares the source for a day: loads the catalogue when nothing has, extends it past its last
	// level at the first call, and raises "DailyPuzzleInitialSuccess" when the day has a level.
	void InitialDate(const Engine::DateTime& date);
	void ReInitial(const Engine::DateTime& date);
	static int GetKey(const Engine::DateTime& date);
	int CurrentLevel() const { return GetKey(currentDate); }
	static Engine::DateTime LevelBeginDate();
	bool HasCompleted(const Engine::DateTime& date) const;
	bool CanPlay(const Engine::DateTime& date) const;
	// 1 when the current day is completed, else -1.
	int GetCurrentScore() const;
	// Completed days of the current day's month.
	int GetCurrentMonthScore() const;
	// The day Home and the calendar offer: today, or an unfinished day of this month once today is done.
	Engine::DateTime GetCurrentPuzzleDate() const;
	void Reset();
	const Engine::DateTime& CurrentDate() const { return currentDate; }
	const std::set<int>& HistoryRecords() const;
	// The calendar's star milestones (by their count of days) already paid in the current day's month; a
	// record of an earlier month counts as none paid. Saved with the daily keys.
	bool IsMilestonePaid(int starCount) const;
	void MarkMilestonePaid(int starCount);

	// Identity.
	GameCategory Category() const override { return GameCategory::Crush; }
	PlayMode Mode() const override { return PlayMode::DailyChallenge; }

	// Loading.
	bool LoadLevelsCompleted() const override { return loadLevelsCompleted; }
	Engine::Event<>& LoadLevelsCompletedAction() override { return loadLevelsCompletedAction; }
	Engine::Event<std::shared_ptr<PackInfo>>& AfterLoadLevelPackN() override { return afterLoadLevelPackN; }
	// Main thread; a parse of what it returns is expected to follow, so InitialDate waits for it.
	std::optional<LevelFiles> ReadLevelFiles() override;
	bool LoadLevelData(const LevelFiles& files) override;
	const std::vector<std::shared_ptr<PackInfo>>& GetAllLevelData() override;

	// Play.
	std::shared_ptr<ActiveLevel> GetActiveLevel(const std::shared_ptr<LevelData>& levelData) override;
	void BackupMaxLevelPlayData() override;
	void BeforePlay(const std::shared_ptr<ActiveLevel>& level) override { currentActiveLevel = level; }
	void PlayOver(const std::shared_ptr<ActiveLevel>& level) override;
	std::shared_ptr<ActiveLevel> CurrentActiveLevel() const override { return currentActiveLevel; }
	void SetNextLevelIndices() override;
	std::shared_ptr<ActiveLevel> GetMaxLevelInfo() override { return currentActiveLevel; }
	std::shared_ptr<LevelData> GetNextLevel() override;
	std::string GetCategoryName(const LevelData& levelData) override;
	bool CanPlay() override { return CanPlay(currentDate); }
	int MaxLevelNumber() override;
	int GetCurrentLevel() override;

	// Saved state: the daily keys of "save_data_grid".
	nlohmann::ordered_json GetSaveData() override;
	bool LoadData(const nlohmann::ordered_json& record) override;

	// View hooks.
	GameBase* GameView() const override { return gameView; }
	void SetGameView(GameBase* view) override { gameView = view; }
	void AfterCreateLayout() override {}
	void DoWhenLevelInitiaCompleted() override {}

	// Catalogue, main thread.
	std::vector<std::shared_ptr<PackInfo>> PackInfos;
	// Levels by their "m"; the overflow extension adds day keys that share a level's record.
	std::map<int, std::shared_ptr<LevelData>> LevelDictionary;
	int StarNum = 0;

	static constexpr const char* _LogTag = "CrushGameDailyPuzzleHandler";

	void ResetForTests();

private:
	struct Catalogue {
		std::vector<std::shared_ptr<PackInfo>> packs;
		std::map<int, std::shared_ptr<LevelData>> levels;
	};

	// Builds a catalogue in its own objects on the calling thread; nullopt after an exception.
	static std::optional<Catalogue> Parse(const LevelFiles& files);
	void TakeCatalogue(Catalogue catalogue);
	void ExtendOverflow(int baseKey);
	static std::optional<LevelFiles> ReadFiles();
	void RestoreBackup(const std::shared_ptr<ActiveLevel>& level);

	std::optional<GameBackupData> _BackupLevelData;
	Engine::DateTime _LastPlayDate = Engine::DateTime::MinValue();
	std::shared_ptr<ActiveLevel> currentActiveLevel;
	Engine::DateTime currentDate;
	bool isInitialized = false;
	bool _SetOverflowLevelData = false;
	// Paid milestones and the month ("yyyy-MM") they were paid in.
	std::string paidMonth;
	std::set<int> paidMilestones;
	// The key the extension ran for, so a catalogue that arrives later is extended the same way.
	int overflowBaseKey = 0;
	int _MaxLevelNumber = -1;
	bool loadLevelsCompleted = false;
	// A parse of the files handed out by ReadLevelFiles has not come back yet.
	bool parsePending = false;
	Engine::Event<> loadLevelsCompletedAction;
	Engine::Event<std::shared_ptr<PackInfo>> afterLoadLevelPackN;
	GameBase* gameView = nullptr;
};

} // namespace Gridwell
