#pragma once

#include "platform/app/App.h"
#include "platform/render/Color.h"

namespace Engine {
class GameObject;
}

namespace Gridwell {

// Builds the one scene of the game: the scene singletons, the root canvas with the background, every
// screen, every popup, the top bar and the loader page, then the start-up driver, added last so that its
// creation hook finds everything it starts. The driver then brings the game up to Home on its own.
class GameScene {
public:
	static constexpr Engine::Color LOADER_COLOR = Engine::Color::FromRgb(0x1F2B45);

	static void Compose(Engine::App& app);

private:
	static void InstallFrameWork(Engine::App& app);
	static Engine::GameObject* BuildServices();
	static void BuildInterface(Engine::GameObject* services);
	static void InstallOnlineLayer();
	// Fills every slot of the layers' hooks headers and the controller's hooks, in one place.
	static void InstallHooks();
	static void InstallCoreHooks();
	static void InstallDataHooks();
	static void InstallModesHooks();
	static void InstallProgressionHooks();
	static void InstallControllerHooks();
	// Holds the data folder for this run and tells the player when saving fails or another game holds it.
	static void GuardTheDataFolder();
};

} // namespace Gridwell
