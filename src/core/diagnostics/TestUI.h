#pragma once

#include "core/framework/BaseBehaviour.h"

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

namespace Pelkan {

// Shows the measured frame rate on an optional label, as "FPS:" and two decimals.
class TestUI : public BaseBehaviour {
public:
	// Not used by the code.
	Engine::GameObject* button = nullptr;
	Engine::Text* fpsText = nullptr;

protected:
	void Update() override;
};

} // namespace Pelkan
