#pragma once

#include "data/levels/LevelData.h"
#include "data/levels/LevelSaveData.h"
#include "platform/render/Color.h"
#include "play/board/BoardData.h"
#include "play/sources/ActiveLevel.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Gridwell {

// Small operations on levels and boards for the game sources and views. They touch only their
// arguments and keep no state. Main thread only.
class ExtensionMethod {
public:
	// Levels.
	// Fresh state, completed when passedLevelNum has reached the level's number.
	static std::shared_ptr<LevelSaveData> GetLevelSaveData(const LevelData& levelData, int passedLevelNum);
	// True when every level word is found; true for a level without words.
	static bool CheckCompleted(const ActiveLevel& level);
	// The level words not found yet, in the level's order.
	static std::vector<std::string> FoundRemaingWords(const ActiveLevel& level);
	static std::vector<std::string> FoundRemaingWords(const LevelSaveData& savedData, const LevelData& levelData);
	// Positions in Words of the first two words not found yet.
	static std::vector<int> RemainLastWordNotFound(const ActiveLevel& level);
	// Word-search levels, daily puzzle included.
	static bool IsMainGame(const ActiveLevel& level);

	// Boards.
	// A copy that shares nothing with the origin.
	static BoardData DeepCloneBoardData(const BoardData& origin);

	// Managers.
	// Starts a manager with the parameters it builds from the current settings.
	template <class Manager>
	static void Start(Manager& manager) {
		manager.Initial(Manager::StartParameters());
	}

	// Scene.
	// A direct child (or "a/b" path) first, then the same search below each child in order.
	static Engine::GameObject* GetChild(const Engine::GameObject* parentTF, std::string_view childName);
	// "r,g,b,a".
	static std::string ToStr(const Engine::Color& color);
};

} // namespace Gridwell
