#pragma once

#include "platform/base/Event.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Component.h"

#include <memory>
#include <vector>

namespace Engine {

// Shows a list of sprites one after another on the Image of its object, at a number of frames per
// second of game time, once or in a loop. onComplete is raised when a single run shows its last frame.
class FrameAnimation : public Component {
public:
	std::vector<std::shared_ptr<const Sprite>> frames;
	float framesPerSecond = 12;
	bool loop = true;
	bool playOnAwake = true;
	Event<> onComplete;

	void Play();
	void Stop();
	bool isPlaying() const { return playing; }
	int CurrentFrame() const { return current; }

protected:
	void Awake() override;
	void Update() override;

private:
	void Show(int frame);

	bool playing = false;
	float elapsed = 0;
	int current = 0;
};

} // namespace Engine
