#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/base/Event.h"

#include <memory>
#include <string>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Gridwell {

class KvButton;
class LevelData;

// A level row of an open chapter on the chapter map: number, hint, padlock and the border of the level
// the player stands at. Rows come from one pool shared by every chapter row. Main thread only.
class LevelListItem : public Pelkan::BaseBehaviour {
public:
	// Hints longer than this many UTF-16 units are cut.
	static constexpr int MaxHintLength = 33;
	static constexpr int CutHintLength = 30;
	static constexpr float OddShade = 0.91f;
	static constexpr float EvenShade = 0.82f;

	KvButton* itemButton = nullptr;
	Engine::Text* levelNumberText = nullptr;
	Engine::Text* levelHintText = nullptr;
	Engine::GameObject* lockedIcon = nullptr;
	Engine::GameObject* activeLevelBorder = nullptr;
	std::shared_ptr<LevelData> levelData;
	// The row's own image when not set.
	Engine::Image* backgroundImage = nullptr;
	Engine::Event<std::shared_ptr<LevelData>> OnLevelItemSelected;

	void Initial(std::shared_ptr<LevelData> level);
	// The level the player stands at: the level after the last passed one, at most the last level.
	static bool IsActive(const LevelData& level);
	static bool IsLocked(const LevelData& level);
	void OnClicked();

	// The first 30 units and "..." for a hint over 33 UTF-16 units; a character is never split.
	static std::string CutHint(const std::string& hint);
	// Builds a row under parent; the template of the map's level row pool.
	static Engine::GameObject* Build(Engine::GameObject* parent);
};

} // namespace Gridwell
