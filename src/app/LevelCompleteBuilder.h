#pragma once

namespace Engine {
class GameObject;
}

namespace Pelkan {
class ScreenManager;
}

namespace Gridwell {

class UIController;

// The level-complete screen with the piggy bank's button, and the hooks through which the page reaches
// the top bar, the cloud, the game controller's catalogue, the piggy bank and the gift packages.
class LevelCompleteBuilder {
public:
	// The page's words container becomes the one the game views copy their word list into.
	static void BuildScreen(Engine::GameObject* screens, Pelkan::ScreenManager& manager, UIController& ui);
	static void InstallHooks();
};

} // namespace Gridwell
