#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Vector.h"

#include <cstdint>

namespace Engine {
class Button;
}

namespace Pelkan {

// A press animation for a plain engine button on the same object: up to ratio and back to one.
class ButtonAnim : public BaseBehaviour {
public:
	enum class AnimType : int32_t { Zoom = 0 };

	// Not consulted.
	AnimType buttonAnimType = AnimType::Zoom;
	float ratio = 1.2f;
	// Seconds of each half.
	float duration = 0.1f;
	// Recorded on the first frame; not consulted.
	Engine::Vector3 _InitialScale{1, 1, 1};

	void PlayAnim();

protected:
	void Start() override;
	void OnDestroy() override;

private:
	Engine::Ref<Engine::Button> button;
};

} // namespace Pelkan
