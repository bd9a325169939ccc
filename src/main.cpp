/*
 * Checks the command line, the resource folder and the default font in that order, then composes
 * the game scene and runs it. A rejected command line exits with 2, missing resources or a missing
 * font with 1, and otherwise the exit code is whatever Run returns.
 */
#include "app/GameScene.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/render/Font.h"
#include "platform/resources/Resources.h"

#include <filesystem>
#include <optional>

int main(int argc, char** argv) {
	std::optional<Engine::App::Options> options = Engine::App::ParseCommandLine(argc, argv);
	if (!options) {
		return 2;
	}
	Engine::App app(*options);
	const std::filesystem::path resources = Engine::Resources::Root();
	if (!std::filesystem::is_directory(resources / "LevelFiles")) {
		Engine::Console::Error("No game resources at " + std::filesystem::absolute(resources).string() +
		                       ": put the resources folder next to the program or pass --resources DIR.");
		return 1;
	}
	// Without its font the game would start and show no text at all.
	Engine::Font::SetFolder(resources / "Fonts");
	if (!Engine::Font::Default()) {
		return 1;
	}
	Gridwell::GameScene::Compose(app);
	return app.Run();
}
