#pragma once

#include "core/themes/KvButton.h"

namespace Engine {
class GameObject;
class Image;
} // namespace Engine

namespace Gridwell {

// One of the daily reward popup's chests: a button with a lid that fades when it opens and a particle
// effect shown while it does. Its fields are set by the popup that builds it.
class DailyRewardButton : public KvButton {
public:
	Engine::Image* lid = nullptr;
	Engine::GameObject* particle = nullptr;

	Engine::Image* Lid() const { return lid; }
	Engine::GameObject* Particle() const { return particle; }
};

} // namespace Gridwell
