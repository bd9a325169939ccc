#pragma once

#include <string>

namespace Engine {
class GameObject;
}

namespace Pelkan {
class PopupManager;
class ScreenManager;
} // namespace Pelkan

namespace Gridwell {

class UIController;

// The part of the scene that belongs to the "Game" screen: the screen with its views, the score counter of
// the top bar, the reward-collection and back-to-game popups, and the hooks through which the views reach
// the controllers, the top bar, the ad layer and the cloud.
class GameScreenBuilder {
public:
	// After the top bar, which the screen's level text and the score counter join.
	static void BuildScreen(Engine::GameObject* screens, Pelkan::ScreenManager& manager, UIController& ui);
	static void BuildPopups(Engine::GameObject* popups, Pelkan::PopupManager& manager);
	static void InstallHooks();
	// A tool button with its badges, lock, mask and light, in a holder of its own on bar; the bonus-words
	// kind when bonusWords.
	static Engine::GameObject* MakeToolButton(const std::string& name, Engine::GameObject* bar, float x,
	                                          const std::string& icon, bool bonusWords);
};

} // namespace Gridwell
