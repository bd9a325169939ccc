/*
 * Finds levels in a source's nested lists of packs, categories and levels, and wraps a chosen one
 * for play. Categories and levels are stored by value inside their pack, so the pointers given out
 * point into the pack's own vectors while sharing its ownership. Growing or reordering those
 * vectors after a pointer is out would leave it dangling, even though the pack lives on.
 */
#include "play/sources/LevelCatalogue.h"

#include "play/sources/ActiveLevel.h"

namespace Gridwell {

namespace {

template <class T>
bool InRange(int index, const std::vector<T>& list) {
	// The sign test comes first, so the cast only sees an index that fits an unsigned type.
	return index >= 0 && static_cast<size_t>(index) < list.size();
}

} // namespace

std::shared_ptr<LevelData> LevelCatalogue::LevelAt(const Packs& packs, const Position& at) {
	if (!InRange(at.pack, packs)) {
		return nullptr;
	}
	const std::shared_ptr<PackInfo>& pack = packs[static_cast<size_t>(at.pack)];
	if (!InRange(at.category, pack->CategoryInfos)) {
		return nullptr;
	}
	std::vector<LevelData>& levels = pack->CategoryInfos[static_cast<size_t>(at.category)].LevelDatas;
	if (!InRange(at.level, levels)) {
		return nullptr;
	}
	return std::shared_ptr<LevelData>(pack, &levels[static_cast<size_t>(at.level)]);
}

// Walks in catalogue order, not number order. With categories holding 1-3 and 4-6, passed 3 stops
// at {0, 1, 0}, level 4; passed 6 runs to the end and leaves {0, 1, 2}, level 6.
std::shared_ptr<LevelData> LevelCatalogue::FirstAfter(const Packs& packs, int passed, Position& position) {
	position = {};
	std::shared_ptr<LevelData> last;
	for (size_t p = 0; p < packs.size(); ++p) {
		for (size_t c = 0; c < packs[p]->CategoryInfos.size(); ++c) {
			std::vector<LevelData>& levels = packs[p]->CategoryInfos[c].LevelDatas;
			for (size_t l = 0; l < levels.size(); ++l) {
				position = {static_cast<int>(p), static_cast<int>(c), static_cast<int>(l)};
				last = std::shared_ptr<LevelData>(packs[p], &levels[l]);
				if (levels[l].GameLevelNumber > passed) {
					return last;
				}
			}
		}
	}
	// Every level is passed: the last one stays the next, and the position already points at it.
	return last;
}

std::shared_ptr<ActiveLevel> LevelCatalogue::LevelToPush(const std::shared_ptr<ActiveLevel>& current,
                                                         const std::shared_ptr<ActiveLevel>& furthest) {
	if (current && furthest) {
		return current->CurrentLevelNumber() == furthest->CurrentLevelNumber() ? current : furthest;
	}
	// With neither level known this refers to the null furthest, and the result is null.
	const std::shared_ptr<ActiveLevel>& only = current ? current : furthest;
	return only && only->levelSaveData ? only : nullptr;
}

std::shared_ptr<ActiveLevel> LevelCatalogue::MakeActiveLevel(const Packs& packs,
                                                             const std::shared_ptr<LevelData>& levelData,
                                                             GameCategory category, PlayMode mode) {
	auto level = std::make_shared<ActiveLevel>(category, mode);
	level->levelData = levelData;
	// The indices come from the level itself, which must not be null. If they don't fit this
	// catalogue, the pack or category is left as the constructor set it.
	if (InRange(levelData->PackIndex, packs)) {
		level->packInfo = packs[static_cast<size_t>(levelData->PackIndex)];
		std::vector<CategoryInfo>& categories = level->packInfo->CategoryInfos;
		if (InRange(levelData->CategoryIndex, categories)) {
			level->categoryInfo = std::shared_ptr<CategoryInfo>(
			    level->packInfo, &categories[static_cast<size_t>(levelData->CategoryIndex)]);
		}
	}
	return level;
}

} // namespace Gridwell
