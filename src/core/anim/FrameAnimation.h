#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/render/Sprite.h"
#include "platform/routine/Routine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Image;
}

namespace Pelkan {

// A flip-book on an image: shows its frames one after another, interval seconds of game time each, a
// number of passes or for ever. The frames may come from a resources folder, read once. Every Play starts
// its own playback.
class FrameAnimation : public BaseBehaviour {
public:
	Engine::Image* destionImage = nullptr;
	bool readFromResource = true;
	std::string sourcePath;
	std::vector<std::shared_ptr<const Engine::Sprite>> frames;
	float interval = 0.03f;
	const std::string _LogTag = "FrameAnimation";

	// Appends the sprites; null is ignored.
	void SetFrames(const std::vector<std::shared_ptr<const Engine::Sprite>>* sprites);
	// loopTimes of 0 or less plays for ever; onCompleted follows the last pass's last wait; dealWhenPlay
	// gets the 1-based number of each frame shown.
	void Play(int loopTimes, std::function<void()> onCompleted = {}, std::function<void(int)> dealWhenPlay = {});

private:
	Engine::Routine Playback(int loopTimes, std::function<void()> onCompleted, std::function<void(int)> dealWhenPlay);
};

} // namespace Pelkan
