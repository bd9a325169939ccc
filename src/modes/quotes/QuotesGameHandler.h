#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "play/game/GameRecords.h"
#include "play/game/IGamePlay.h"

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Gridwell {

// The quotes source: the quotes files "LevelFiles/Quotes/<n>", taken in the order of n, each a pack
// cut into categories of five quotations; the next level by the passed quote level; the level in
// play and the higher of the last two played; one unfinished level kept in the game record.
// LoadLevelData may run on a pool task: it builds each pack in its own objects and the main
// thread takes it over whole through the dispatcher, so the catalogue is only read and changed on
// the main thread.
class QuotesGameHandler : public Pelkan::SingleInstanceBase<QuotesGameHandler>, public IGamePlay {
public:
	// Identity.
	GameCategory Category() const override { return GameCategory::Quotes; }
	PlayMode Mode() const override { return PlayMode::Normal; }

	// Loading.
	bool LoadLevelsCompleted() const override { return loadLevelsCompleted; }
	Engine::Event<>& LoadLevelsCompletedAction() override { return loadLevelsCompletedAction; }
	Engine::Event<std::shared_ptr<PackInfo>>& AfterLoadLevelPackN() override { return afterLoadLevelPackN; }
	std::optional<LevelFiles> ReadLevelFiles() override;
	bool LoadLevelData(const LevelFiles& files) override;
	const std::vector<std::shared_ptr<PackInfo>>& GetAllLevelData() override { return PackInfos; }

	// Play.
	std::shared_ptr<ActiveLevel> GetActiveLevel(const std::shared_ptr<LevelData>& levelData) override;
	void BackupMaxLevelPlayData() override;
	void BeforePlay(const std::shared_ptr<ActiveLevel>& level) override;
	void PlayOver(const std::shared_ptr<ActiveLevel>&) override {}
	std::shared_ptr<ActiveLevel> CurrentActiveLevel() const override { return currentActiveLevel; }
	void SetNextLevelIndices() override;
	std::shared_ptr<ActiveLevel> GetMaxLevelInfo() override;
	std::shared_ptr<LevelData> GetNextLevel() override;
	// Throws std::logic_error: quotes have no category names.
	std::string GetCategoryName(const LevelData& levelData) override;
	// Throws std::logic_error.
	bool CanPlay() override;
	int MaxLevelNumber() override;
	// The quote level the player is on: the passed quote level + 1, at most the last level.
	int GetCurrentLevel() override;

	// Saved state: "QuotesBackupId" and "QuotesBackupData" of "save_data_grid".
	nlohmann::ordered_json GetSaveData() override;
	bool LoadData(const nlohmann::ordered_json& record) override;

	// View hooks.
	GameBase* GameView() const override { return gameView; }
	void SetGameView(GameBase* view) override { gameView = view; }
	void AfterCreateLayout() override {}
	void DoWhenLevelInitiaCompleted() override {}

	// Unlocking: the mode opens at the passed level UnlockQuotesLevel; every
	// CrushGameLevelsNumberPerQuotesGameCategory passed levels unlock one category of quotes.
	bool IsModeUnlocked() const;
	// Quote levels the passed level has unlocked; none for a setting of 0 or less.
	int UnlockedLevelCount() const;
	// The same rule over given values, for callers that know their own category size: (passedLevel div
	// perCategory) × levelsPerCategory, none when perCategory is 0 or less.
	static int UnlockedLevels(int passedLevel, int perCategory, int levelsPerCategory);
	// Levels in the first category of the first pack (five; five when nothing is loaded).
	int LevelsPerCategory() const;
	// Unlocked and every level before it completed.
	bool CanEnter(int levelNumber);

	// Catalogue, main thread.
	std::vector<std::shared_ptr<PackInfo>> PackInfos;
	std::map<int, std::shared_ptr<LevelData>> LevelDictionary;
	int NextPackIndex = 0;
	int NextCategoryIndex = 0;
	int NextLevelIndex = 0;

	static constexpr int LEVELS_PER_CATEGORY = 5;
	static constexpr const char* _LogTag = "QuotesGameHandler";

	// The records of one quotes file, a JSON array of {"a", "b", "c"}; empty for null or []. Throws
	// std::invalid_argument for text that is not such an array.
	static std::vector<QuoteLevelData> ParseFile(std::string_view text);

	void ResetForTests();

private:
	std::shared_ptr<ActiveLevel> MakeActiveLevel(const std::shared_ptr<LevelData>& levelData) const;
	void CompleteLoading();
	static int PassedQuoteLevel();

	std::optional<GameBackupData> BackupLevelData;
	std::shared_ptr<ActiveLevel> MaxPlayLevel;
	std::shared_ptr<ActiveLevel> currentActiveLevel;
	int _MaxLevelNumber = -1;
	bool loadLevelsCompleted = false;
	Engine::Event<> loadLevelsCompletedAction;
	Engine::Event<std::shared_ptr<PackInfo>> afterLoadLevelPackN;
	GameBase* gameView = nullptr;
};

} // namespace Gridwell
