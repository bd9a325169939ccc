/*
 * Plays a list of sprites on an image through a coroutine. Play fills the list from sourcePath if
 * needed and starts Playback, which takes its own copy of the frames, the image reference and the
 * interval, so later changes to those members do not reach a running playback.
 */
#include "core/anim/FrameAnimation.h"

#include "core/framework/Log.h"
#include "platform/base/Format.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"

namespace Pelkan {

void FrameAnimation::SetFrames(const std::vector<std::shared_ptr<const Engine::Sprite>>* sprites) {
	if (sprites) {
		frames.insert(frames.end(), sprites->begin(), sprites->end());
	}
}

void FrameAnimation::Play(int loopTimes, std::function<void()> onCompleted, std::function<void(int)> dealWhenPlay) {
	if (!destionImage) {
		return;
	}
	// Frames already present, whether set by hand or read earlier, take precedence over the
	// folder.
	if (readFromResource && !sourcePath.empty() && frames.empty()) {
		frames = Engine::Resources::LoadAllSprites(sourcePath);
		Log::Info(_LogTag, Engine::Format::Fill("加载资源[{0}],加载了[{1}]帧图片", sourcePath, frames.size()));
	}
	// An empty list must not reach Playback: an endless loop over it would never arrive at a wait.
	if (!frames.empty()) {
		StartCoroutine(Playback(loopTimes, std::move(onCompleted), std::move(dealWhenPlay)));
	}
}

Engine::Routine FrameAnimation::Playback(int loopTimes, std::function<void()> onCompleted,
                                         std::function<void(int)> dealWhenPlay) {
	// The frames are copied: a playback keeps its own list even when frames change meanwhile.
	const std::vector<std::shared_ptr<const Engine::Sprite>> shown = frames;
	Engine::Ref<Engine::Image> image(destionImage);
	const float wait = interval;
	// With loopTimes at 2 this runs passes 1 and 2; at 0 the first test stays true, so onCompleted
	// is never reached.
	for (int pass = 1; loopTimes <= 0 || pass <= loopTimes; ++pass) {
		for (size_t i = 0; i < shown.size(); ++i) {
			// If the image is gone, the timing and the callbacks carry on without it.
			if (Engine::Image* target = image.Get()) {
				target->SetSprite(shown[i]);
			}
			if (dealWhenPlay) {
				dealWhenPlay(static_cast<int>(i) + 1);
			}
			co_await Engine::Wait::Seconds(wait);
		}
	}
	if (onCompleted) {
		onCompleted();
	}
}

} // namespace Pelkan
