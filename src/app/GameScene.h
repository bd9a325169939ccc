#pragma once

#include "platform/app/App.h"
#include "platform/render/Color.h"

namespace Gridwell {

// Puts the game into the App's scene. For now that is the loader's backdrop: an empty canvas in the
// loader colour, which is what the player sees until the screens are built over it.
class GameScene {
public:
	static constexpr Engine::Color LOADER_COLOR = Engine::Color::FromRgb(0x1F2B45);

	static void Compose(Engine::App& app);
};

} // namespace Gridwell
