#pragma once

#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "play/game/GameEnums.h"
#include "play/sources/ActiveLevel.h"

#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

// The input of the "Game" screen, the first element of the array it is opened with. A level given
// in Data belongs to the catalogue of the source that Category and PlayMode select.
struct GameParameters {
	GameCategory Category = GameCategory::Crush;
	Gridwell::PlayMode PlayMode = Gridwell::PlayMode::Normal;
	// None: the source's next level.
	std::shared_ptr<LevelData> Data;
	// The opener's page id, written into the StartPlay event.
	std::string Source;
};

// Made by a game view when a level is completed, for the level-complete page.
struct LevelCompletedData {
	// The source's own object, not a copy.
	std::shared_ptr<ActiveLevel> Level;
	bool IsFirstCompleted = false;
	bool IsLastLevel = false;
	std::vector<std::string> FoundWords;
	// Daily puzzle only: the day's score clamped to 1..3.
	int DailyPuzzleStar = 0;
};

// The kept state of one unfinished level. LevelDatailData is the level's very state object, so
// play that goes on in that level changes the backup too.
struct GameBackupData {
	int LevelNumber = 0;
	std::shared_ptr<LevelSaveData> LevelDatailData;
};

} // namespace Gridwell
