/*
 * Works out the frame from the time since Play instead of stepping by one, so a long update skips
 * frames and the speed holds.
 */
#include "platform/ui/FrameAnimation.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

namespace Engine {

void FrameAnimation::Awake() {
	if (playOnAwake) {
		Play();
	}
}

void FrameAnimation::Play() {
	playing = true;
	elapsed = 0;
	Show(0);
}

void FrameAnimation::Stop() {
	playing = false;
}

void FrameAnimation::Show(int frame) {
	current = frame;
	Image* image = gameObject()->GetComponent<Image>();
	if (image && frame >= 0 && frame < static_cast<int>(frames.size())) {
		image->SetSprite(frames[static_cast<size_t>(frame)]);
	}
}

void FrameAnimation::Update() {
	if (!playing || frames.empty() || framesPerSecond <= 0) {
		return;
	}
	elapsed += static_cast<float>(Time::deltaTime());
	const int count = static_cast<int>(frames.size());
	// At 12 frames per second, 0.5 s gives frame 6; a loop of 4 frames wraps it to 2.
	int frame = static_cast<int>(elapsed * framesPerSecond);
	if (frame >= count) {
		if (!loop) {
			Show(count - 1);
			// Cleared before the event, so a handler can call Play again.
			playing = false;
			onComplete.Invoke();
			return;
		}
		frame %= count;
	}
	if (frame != current) {
		Show(frame);
	}
}

} // namespace Engine
