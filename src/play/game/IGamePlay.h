#pragma once

#include "data/levels/LevelData.h"
#include "platform/base/Event.h"
#include "play/game/GameEnums.h"
#include "play/sources/ActiveLevel.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gridwell {

class GameBase;

// A game source: owns the level catalogue of one kind of play, knows the next level, builds the
// level in play with its saved state and gives its keys to the game save record. Every member
// runs on the main thread except LoadLevelData, which may run on a pool task: it builds its
// chapters in its own objects and hands each over through the main-thread dispatcher, so the
// main thread only ever sees whole chapters. Sources live for the whole run.
class IGamePlay {
public:
	using LevelFiles = std::map<std::string, std::string>;

	virtual ~IGamePlay() = default;

	// Identity.
	virtual GameCategory Category() const = 0;
	virtual PlayMode Mode() const = 0;

	// Loading.
	// True once the level files are parsed and published.
	virtual bool LoadLevelsCompleted() const = 0;
	// Raised once on the main thread when loading completes; handlers added later are not called.
	virtual Engine::Event<>& LoadLevelsCompletedAction() = 0;
	// Raised on the main thread for each published chapter, in chapter order.
	virtual Engine::Event<std::shared_ptr<PackInfo>>& AfterLoadLevelPackN() = 0;
	// File name (no extension) to JSON text; none or empty when there is nothing to load.
	virtual std::optional<LevelFiles> ReadLevelFiles() = 0;
	// Any thread. Rebuilds the catalogue from scratch on every call; false after a reported failure.
	virtual bool LoadLevelData(const LevelFiles& files) = 0;
	// Throws std::logic_error in sources without chapters.
	virtual const std::vector<std::shared_ptr<PackInfo>>& GetAllLevelData() = 0;

	// Play.
	virtual std::shared_ptr<ActiveLevel> GetActiveLevel(const std::shared_ptr<LevelData>& levelData) = 0;
	virtual void BackupMaxLevelPlayData() = 0;
	virtual void BeforePlay(const std::shared_ptr<ActiveLevel>& level) = 0;
	virtual void PlayOver(const std::shared_ptr<ActiveLevel>& level) = 0;
	virtual std::shared_ptr<ActiveLevel> CurrentActiveLevel() const = 0;
	virtual void SetNextLevelIndices() = 0;
	virtual std::shared_ptr<ActiveLevel> GetMaxLevelInfo() = 0;
	// None when there is no next level.
	virtual std::shared_ptr<LevelData> GetNextLevel() = 0;
	virtual std::string GetCategoryName(const LevelData& levelData) = 0;
	virtual bool CanPlay() = 0;
	virtual int MaxLevelNumber() = 0;
	virtual int GetCurrentLevel() = 0;

	// Saved state: the source's own flat keys of "save_data_grid".
	virtual nlohmann::ordered_json GetSaveData() = 0;
	// The whole record, null when there is none; reads only this source's keys.
	virtual bool LoadData(const nlohmann::ordered_json& record) = 0;

	// The view that plays this source's levels; it clears this when it goes.
	virtual GameBase* GameView() const = 0;
	virtual void SetGameView(GameBase* view) = 0;
	virtual void AfterCreateLayout() = 0;
	virtual void DoWhenLevelInitiaCompleted() = 0;
};

} // namespace Gridwell
