#include "core/diagnostics/FPSScript.h"

#include "platform/time/Time.h"

namespace Pelkan {

namespace {

// Below this no window has finished yet.
constexpr float NO_RATE_YET = 0.01f;

} // namespace

void FPSScript::Start() {
	Frames = 0;
	DeltaTime = 0;
}

void FPSScript::Update() {
	float frame = static_cast<float>(Engine::Time::deltaTime());
	// A paused frame takes no time; counting it would make the next window report too high a rate.
	if (frame <= 0)
		return;
	++Frames;
	DeltaTime += frame;
	if (DeltaTime > 0 && DeltaTime >= UpdateInterval) {
		FPS = static_cast<float>(Frames) / DeltaTime;
		Frames = 0;
		DeltaTime = 0;
	} else if (FPS <= NO_RATE_YET && frame > 0) {
		FPS = 1 / frame;
	}
}

} // namespace Pelkan
