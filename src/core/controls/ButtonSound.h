#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/scene/Ref.h"

#include <string>

namespace Engine {
class Button;
}

namespace Pelkan {

// Plays a click sound when the button on its own object is clicked; silent while no sound manager exists.
class ButtonSound : public BaseBehaviour {
public:
	static constexpr const char* DefaultId = "btn-click";

	std::string soundId = DefaultId;

	void PlaySound();

protected:
	void Awake() override;
	void OnDestroy() override;

private:
	Engine::Ref<Engine::Button> button;
};

} // namespace Pelkan
