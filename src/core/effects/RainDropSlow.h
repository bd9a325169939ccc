#pragma once

#include "core/effects/SpawnObject.h"
#include "platform/routine/Routine.h"

#include <random>

namespace Engine {
class Image;
}

namespace Pelkan {

// A raindrop sliding down its emitter's area from just above the top edge: a Static drop stops somewhere
// on the way and fades; a Drop drop may rest once on the way and leaves through the bottom, shrinking.
// Its fall (the routine and its tweens) ends whenever the drop goes back to its pool, so a pooled copy
// never moves or returns itself again.
class RainDropSlow : public SpawnObject {
public:
	enum class DropType { Static = 0, Drop = 1 };

	// Set on the component; seconds and scale factors.
	DropType dropType = DropType::Static;
	float minScale = 0.3f;
	float maxScale = 1;
	float minDuration = 1;
	float maxDuration = 2;
	float rainDropStayDuration = 1;
	float rainDropFadeDuration = 0.5f;
	float rainDropScaleDown = 0.5f;

	Engine::Image* image = nullptr;
	// The alpha it fades in to.
	float _Alpha = 0.5f;

	void Spawned() override;
	// Seeds the drop's random numbers (tests).
	void SetSeed(unsigned seed) { random.seed(seed); }

protected:
	void Awake() override;
	void Update() override;
	void OnDisable() override;

private:
	Engine::Routine Fall();
	void StopFall();
	float Range(float from, float to);
	void MoveY(float y, double duration);
	void ScaleTo(float size, double duration);
	void FadeTo(float alpha, double duration);

	Engine::RoutineHandle fall;
	std::mt19937 random{std::random_device{}()};
};

} // namespace Pelkan
