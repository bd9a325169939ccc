#include "platform/tween/Tween.h"

#include <cmath>
#include <limits>

namespace Engine {

Tween::Tween(double duration) : duration(duration < 0 ? 0 : duration) {}

Tween& Tween::SetEase(Ease value) {
	ease = value;
	return *this;
}

Tween& Tween::SetDelay(double seconds) {
	delay = seconds > 0 ? seconds : 0;
	return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
	loops = count < 0 ? -1 : (count == 0 ? 1 : count);
	loopType = type;
	return *this;
}

Tween& Tween::SetUnscaled(bool value) {
	unscaled = value;
	return *this;
}

Tween& Tween::SetRelative(bool value) {
	relative = value;
	return *this;
}

Tween& Tween::SetTarget(const void* value) {
	target = value;
	return *this;
}

Tween& Tween::SetLink(std::function<bool()> alive) {
	link = std::move(alive);
	return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
	onComplete = std::move(callback);
	return *this;
}

double Tween::TimelineLength() const {
	return delay + duration * (loops < 0 ? 1 : loops);
}

void Tween::Kill(bool complete) {
	if (killed || completed) {
		return;
	}
	if (complete) {
		if (loops < 0 && duration > 0) {
			if (!started) {
				started = true;
				OnStart();
			}
			double run = position > delay ? position - delay : 0;
			Render(static_cast<int>(std::floor(run / duration)), 1.0);
			completed = true;
			if (onComplete) {
				onComplete();
			}
		} else {
			Goto(TimelineLength());
		}
	}
	killed = true;
}

void Tween::Goto(double to) {
	if (killed) {
		return;
	}
	if (link && !link()) {
		// The target is gone: nothing more may be written to it, and nobody is told.
		killed = true;
		return;
	}
	double from = position;
	position = to;
	// Outside its own run a tween writes only when it crosses a border, so that tweens of one
	// property laid out in a sequence do not overwrite each other.
	if (to < delay) {
		// Only a sequence moves a tween back; a started tween shows its start again.
		if (started && from >= delay) {
			Render(0, 0.0);
		}
		completed = false;
		return;
	}
	if (!started) {
		started = true;
		OnStart();
	}
	double run = to - delay;
	bool atEnd = duration <= 0 || (loops > 0 && run >= duration * loops);
	if (atEnd) {
		if (!completed) {
			Render(loops > 0 ? loops - 1 : 0, 1.0);
			completed = true;
			if (onComplete) {
				onComplete();
			}
		}
		return;
	}
	completed = false;
	int loop = static_cast<int>(std::floor(run / duration));
	double t = (run - loop * duration) / duration;
	Render(loop, t);
}

void Tween::Render(int loop, double t) {
	bool forward = !(loopType == LoopType::Yoyo && loop % 2 == 1);
	double eased = Evaluate(ease, forward ? t : 1 - t);
	Apply(eased, loopType == LoopType::Incremental ? loop : 0);
}

} // namespace Engine
