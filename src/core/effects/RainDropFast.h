#pragma once

#include "core/effects/SpawnObject.h"
#include "platform/scene/Ref.h"

#include <random>

namespace Pelkan {

class UIAnimation;

// A raindrop that streaks from the top edge of its emitter's area to the bottom edge in one component
// tween and then goes back to its pool. The tween stops when the drop is pooled early.
class RainDropFast : public SpawnObject {
public:
	// Set on the component.
	float minDuration = 0.3f;
	float maxDuration = 0.6f;
	float minScale = 0.5f;
	float maxScale = 1;

	void Spawned() override;
	void SetSeed(unsigned seed) { random.seed(seed); }

protected:
	void Update() override;

private:
	float Range(float from, float to);

	Engine::Ref<UIAnimation> fallTween;
	std::mt19937 random{std::random_device{}()};
};

} // namespace Pelkan
