#pragma once

#include "core/framework/SingletonComponent.h"

namespace Pelkan {

// Measures the frame rate over windows of UpdateInterval seconds of game time; until the first window
// ends FPS follows each frame's instant rate. A frame of zero length (a paused game) counts no time and
// changes nothing. Others read FPS. Main thread only.
class FPSScript : public SingletonComponent<FPSScript> {
public:
	float UpdateInterval = 1;
	int Frames = 0;
	float DeltaTime = 0;
	float FPS = 0;

protected:
	void Start() override;
	void Update() override;
};

} // namespace Pelkan
