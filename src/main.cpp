#include "app/GameScene.h"
#include "platform/app/App.h"

#include <optional>

int main(int argc, char** argv) {
	std::optional<Engine::App::Options> options = Engine::App::ParseCommandLine(argc, argv);
	if (!options) {
		return 2;
	}
	Engine::App app(*options);
	Gridwell::GameScene::Compose(app);
	return app.Run();
}
