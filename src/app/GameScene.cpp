#include "app/GameScene.h"

#include "core/InvokeOnMainThread.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"

namespace Gridwell {

void GameScene::Compose(Engine::App& app) {
	app.background = LOADER_COLOR;
	Engine::UISystem::Install(app);
	Engine::Tweens::Install(app);
	// Made here, on the main thread, before any worker can queue work for it.
	Pelkan::InvokeOnMainThread::Instance();
}

} // namespace Gridwell
