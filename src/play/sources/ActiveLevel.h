#pragma once

#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "play/game/GameEnums.h"

#include <memory>
#include <string>

namespace Gridwell {

// The level in play, made only by a game source. The source, the game view and the level-complete
// page share the one object; its pack, category and level point into the source's catalogue (and
// keep that chapter alive), its state is shared with a backup taken from it. Main thread only.
class ActiveLevel {
public:
	ActiveLevel(Gridwell::GameCategory category, Gridwell::PlayMode mode) : GameCategory(category), PlayMode(mode) {}

	const Gridwell::GameCategory GameCategory;
	const Gridwell::PlayMode PlayMode;
	std::shared_ptr<PackInfo> packInfo;
	std::shared_ptr<CategoryInfo> categoryInfo;
	std::shared_ptr<LevelData> levelData;
	std::shared_ptr<LevelSaveData> levelSaveData;

	// Read through the level and its state; 0 or false while either is missing.
	int CurrentLevelNumber() const;
	int StartTimes() const;
	bool IsCompleted() const;
	void SetIsCompleted(bool value);
	// Found level words over level words, rounded to two decimals, ties to even.
	double Progress() const;
	// Exact comparison; level words are upper case.
	bool IsFound(const std::string& word) const;
};

} // namespace Gridwell
