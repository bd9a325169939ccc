#include "app/GameScene.h"

#include "core/InvokeOnMainThread.h"

namespace Gridwell {

void GameScene::Compose(Engine::App& app) {
	app.background = LOADER_COLOR;
	// Made here, on the main thread, before any worker can queue work for it.
	Pelkan::InvokeOnMainThread::Instance();
}

} // namespace Gridwell
