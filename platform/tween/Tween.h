#pragma once

#include "platform/tween/Ease.h"

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>

namespace Engine {

class Sequence;

// How a tween with more than one run goes on: from the start again, back and forth, or each run
// continuing from where the last one ended.
enum class LoopType { Restart, Yoyo, Incremental };

// One timed animation, owned by the tween manager (Tweens) from creation until it completes or is
// killed; a caller keeps the shared pointer only to steer it. Options are set right after creation,
// before the first frame: the start value is read from the target when the delay is over, on the
// first frame the tween advances. Main thread only.
class Tween : public std::enable_shared_from_this<Tween> {
public:
	virtual ~Tween() = default;
	Tween(const Tween&) = delete;
	Tween& operator=(const Tween&) = delete;

	// Options.
	Tween& SetEase(Ease value);
	// Seconds waited before the first run starts.
	Tween& SetDelay(double seconds);
	// The number of runs; -1 runs for ever.
	Tween& SetLoops(int count, LoopType type = LoopType::Restart);
	// Advance in real time, untouched by the game's time scale.
	Tween& SetUnscaled(bool unscaled = true);
	// The end value is an offset from the start value.
	Tween& SetRelative(bool relative = true);
	// The object this tween animates, for Tweens::Kill.
	Tween& SetTarget(const void* target);
	// The tween stops silently (no completion) once this says its target is gone.
	Tween& SetLink(std::function<bool()> alive);
	// Called once, when the last run ends (also when killed with completion).
	Tween& OnComplete(std::function<void()> callback);

	// State.
	bool IsActive() const { return !killed && !completed; }
	bool IsComplete() const { return completed; }
	// Past its delay and not finished.
	bool IsPlaying() const { return started && IsActive(); }
	double Duration() const { return duration; }
	double Delay() const { return delay; }
	int Loops() const { return loops; }
	LoopType Loop() const { return loopType; }
	Ease GetEase() const { return ease; }
	bool IsUnscaled() const { return unscaled; }
	bool IsRelative() const { return relative; }
	const void* Target() const { return target; }

	// Control. Killing with completion first writes the end state and calls the completion callback
	// (for an endless tween, the end of the current run).
	void Kill(bool complete = false);

	// Moves to a point of the tween's own time line (delay included) and writes the value there.
	// The manager and sequences call it; so may a test.
	void Goto(double position);
	void Advance(double seconds) { Goto(position + seconds); }
	// The length of the whole time line; an endless tween counts one run.
	double TimelineLength() const;

protected:
	explicit Tween(double duration);

	// Reads the start value (called once, when the delay is over).
	virtual void OnStart() {}
	// Writes the state at fraction t (0..1) of run number loop.
	virtual void Render(int loop, double t);
	// Writes the value for an eased fraction; increments counts the finished runs of an incremental loop.
	virtual void Apply(double eased, int increments) {}

	double duration;
	Ease ease = DEFAULT_EASE;

private:
	friend class Sequence;
	friend class Tweens;

	double delay = 0;
	int loops = 1;
	LoopType loopType = LoopType::Restart;
	bool unscaled = false;
	bool relative = false;
	const void* target = nullptr;
	std::function<bool()> link;
	std::function<void()> onComplete;

	double position = 0;
	bool started = false;
	bool completed = false;
	bool killed = false;
	bool nested = false;
};

using TweenPtr = std::shared_ptr<Tween>;

// How a value type is blended. The default needs +, - and scaling by a float; integers round.
template <class T>
struct TweenValue {
	static T Blend(const T& start, const T& change, double fraction) {
		if constexpr (std::is_integral_v<T>) {
			return static_cast<T>(start + static_cast<T>(std::llround(static_cast<double>(change) * fraction)));
		} else if constexpr (std::is_floating_point_v<T>) {
			return static_cast<T>(start + change * fraction);
		} else {
			return start + change * static_cast<float>(fraction);
		}
	}
	static T Difference(const T& end, const T& start) { return end - start; }
	static T Sum(const T& a, const T& b) { return a + b; }
};

// A tween of any value reached through a getter and a setter.
template <class T>
class Tweener : public Tween {
public:
	using Getter = std::function<T()>;
	using Setter = std::function<void(T)>;
	// Computes the written value from start, end and the eased fraction, for shaped tweens (jumps,
	// punches); the plain blend when empty.
	using Shape = std::function<T(const T& start, const T& end, double eased)>;

	Tweener(Getter getter, Setter setter, T end, double duration)
	    : Tween(duration), getter(std::move(getter)), setter(std::move(setter)), end(std::move(end)) {}

	// An explicit start value instead of the target's value when the tween starts; written at once
	// unless writeNow is false, so nothing shows the old value during a delay.
	Tweener& From(T value, bool writeNow = true) {
		start = std::move(value);
		hasStart = true;
		if (writeNow && setter) {
			setter(start);
		}
		return *this;
	}
	Tweener& SetShape(Shape value) {
		shape = std::move(value);
		return *this;
	}

	const T& StartValue() const { return start; }
	const T& EndValue() const { return finalEnd; }

protected:
	void OnStart() override {
		if (!hasStart && getter) {
			start = getter();
		}
		finalEnd = IsRelative() ? TweenValue<T>::Sum(start, end) : end;
		change = TweenValue<T>::Difference(finalEnd, start);
	}

	void Apply(double eased, int increments) override {
		if (!setter) {
			return;
		}
		if (shape) {
			setter(shape(start, finalEnd, eased));
		} else {
			setter(TweenValue<T>::Blend(start, change, increments + eased));
		}
	}

private:
	Getter getter;
	Setter setter;
	T end;
	T start{};
	T finalEnd{};
	T change{};
	Shape shape;
	bool hasStart = false;
};

} // namespace Engine
