#pragma once

#include "data/levels/LevelData.h"
#include "play/game/GameEnums.h"

#include <memory>
#include <vector>

namespace Gridwell {

class ActiveLevel;

// Walks over a source's catalogue of packs, shared by the game sources. A level handed out shares
// ownership of its pack, so it stays valid while the catalogue is replaced. Main thread.
class LevelCatalogue {
public:
	using Packs = std::vector<std::shared_ptr<PackInfo>>;

	// Where the next level to play stands in the catalogue.
	struct Position {
		int pack = 0;
		int category = 0;
		int level = 0;
	};

	// The level at a position; none when any index is out of range.
	static std::shared_ptr<LevelData> LevelAt(const Packs& packs, const Position& at);
	// The first level numbered above passed, else the last level; position is set to it (0, 0, 0 with
	// no levels).
	static std::shared_ptr<LevelData> FirstAfter(const Packs& packs, int passed, Position& position);
	// The level whose state goes to the cloud: the one in play when it is the furthest played, else the
	// furthest; with only one of them, that one when it has a state.
	static std::shared_ptr<ActiveLevel> LevelToPush(const std::shared_ptr<ActiveLevel>& current,
	                                                const std::shared_ptr<ActiveLevel>& furthest);
	// A new active level whose pack and category point into the catalogue.
	static std::shared_ptr<ActiveLevel> MakeActiveLevel(const Packs& packs, const std::shared_ptr<LevelData>& level,
	                                                    GameCategory category, PlayMode mode);
};

} // namespace Gridwell
