#pragma once

#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class App;

// The tween manager: makes tweens, keeps the running ones and advances them once a frame, after the
// components' Update (the App's AfterUpdate hook calls Advance; a test calls Update with its own
// steps). A tween made during an advance starts with the next one.
class Tweens {
public:
	// Factories; the tween runs from the next advance.
	template <class T>
	static std::shared_ptr<Tweener<T>> To(std::function<T()> getter, std::function<void(T)> setter, T end,
	                                      double duration) {
		auto tween = std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), std::move(end), duration);
		Register(tween);
		return tween;
	}
	static std::shared_ptr<Sequence> MakeSequence();

	// Advancing.
	static void Update(double deltaTime, double unscaledDeltaTime);
	// Advances by the engine clock's steps of this frame.
	static void Advance();
	// Makes the app advance the tweens every frame, after the components' Update; once per app.
	static void Install(App& app);

	// Kills the running tweens made for a target; returns how many.
	static int Kill(const void* target, bool complete = false);
	static void KillAll(bool complete = false);
	static bool IsTweening(const void* target);
	static size_t ActiveCount();

	static void Register(TweenPtr tween);

private:
	static std::vector<TweenPtr>& Active();
};

} // namespace Engine
