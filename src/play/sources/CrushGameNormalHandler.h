#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "play/game/GameRecords.h"
#include "play/game/IGamePlay.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gridwell {

// The source of normal play: the chapters "Word_1" to "Word_100" (downloaded files of the same name
// replace built-in ones), the next level by the passed level, the furthest unfinished level kept
// across screens and runs, and backup level contents on request. LoadLevelData may run on a pool
// task; it builds each chapter in its own objects and the main thread takes it over whole through
// the dispatcher, so the catalogue is only ever read and changed on the main thread.
class CrushGameNormalHandler : public Pelkan::SingleInstanceBase<CrushGameNormalHandler>, public IGamePlay {
public:
	CrushGameNormalHandler();

	// Identity.
	GameCategory Category() const override { return GameCategory::Crush; }
	PlayMode Mode() const override { return PlayMode::Normal; }

	// Loading.
	bool LoadLevelsCompleted() const override { return loadLevelsCompleted; }
	Engine::Event<>& LoadLevelsCompletedAction() override { return loadLevelsCompletedAction; }
	Engine::Event<std::shared_ptr<PackInfo>>& AfterLoadLevelPackN() override { return afterLoadLevelPackN; }
	std::optional<LevelFiles> ReadLevelFiles() override;
	bool LoadLevelData(const LevelFiles& files) override;
	const std::vector<std::shared_ptr<PackInfo>>& GetAllLevelData() override { return PackInfos; }
	// Replaces level contents from the backup folder from _BackupStartLevel on (passed level + 3
	// at the first use). Main thread.
	void UseBackupLevels();

	// Play.
	std::shared_ptr<ActiveLevel> GetActiveLevel(const std::shared_ptr<LevelData>& levelData) override;
	void BackupMaxLevelPlayData() override;
	void BeforePlay(const std::shared_ptr<ActiveLevel>& level) override;
	void PlayOver(const std::shared_ptr<ActiveLevel>&) override {}
	std::shared_ptr<ActiveLevel> CurrentActiveLevel() const override { return currentActiveLevel; }
	void SetNextLevelIndices() override;
	std::shared_ptr<ActiveLevel> GetMaxLevelInfo() override;
	std::shared_ptr<LevelData> GetNextLevel() override;
	std::string GetCategoryName(const LevelData& levelData) override;
	bool CanPlay() override { return true; }
	int MaxLevelNumber() override;
	int GetCurrentLevel() override;

	// Saved state.
	nlohmann::ordered_json GetSaveData() override;
	bool LoadData(const nlohmann::ordered_json& record) override;

	// View hooks.
	GameBase* GameView() const override { return gameView; }
	void SetGameView(GameBase* view) override { gameView = view; }
	void AfterCreateLayout() override {}
	void DoWhenLevelInitiaCompleted() override {}

	// Catalogue, main thread.
	std::vector<std::shared_ptr<PackInfo>> PackInfos;
	// Every level by its game number; the entries point into PackInfos.
	std::map<int, std::shared_ptr<LevelData>> LevelDictionary;
	int NextPackIndex = 0;
	int NextCategoryIndex = 0;
	int NextLevelIndex = 0;

	static const std::string LevelLayout;
	static constexpr const char* _LogTag = "CrushGameNormalHandler";

	// A fresh source for tests.
	void ResetForTests();

private:
	struct ParsedChapter;

	std::shared_ptr<ActiveLevel> MakeActiveLevel(const std::shared_ptr<LevelData>& levelData) const;
	void CompleteLoading();
	std::optional<std::map<int, LevelData>> ReadBackupLevels();
	static int PassedLevel();

	std::optional<GameBackupData> _BackupLevelData;
	std::shared_ptr<ActiveLevel> _MaxPlayLevel;
	int _BackupStartLevel = 0;
	std::shared_ptr<ActiveLevel> currentActiveLevel;
	int _MaxLevelNumber = -1;
	bool loadLevelsCompleted = false;
	Engine::Event<> loadLevelsCompletedAction;
	Engine::Event<std::shared_ptr<PackInfo>> afterLoadLevelPackN;
	GameBase* gameView = nullptr;
	// Saved values this run could not read, written back unchanged until the source has state of
	// its own for those keys, so a bad record never costs what it held.
	nlohmann::ordered_json unreadKeys = nlohmann::ordered_json::object();
};

} // namespace Gridwell
