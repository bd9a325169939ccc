#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

// The frame clock every game duration is read from. The App advances it once per frame; game time is the
// unscaled step times the time scale, real time comes from a source that tests replace with a ManualClock.
// Main thread only.
class Time {
public:
	// This frame.
	static double deltaTime();
	static double unscaledDeltaTime();
	static int64_t frameCount();

	// Since start-up, in seconds.
	static double time();
	static double unscaledTime();
	static double realtimeSinceStartup();

	// Scale of game time against real time; 0 pauses game time, negatives are refused.
	static double timeScale();
	static void SetTimeScale(double scale);

	// Step of the fixed update, in game seconds (0.02 unless set).
	static double fixedDeltaTime();
	static void SetFixedDeltaTime(double seconds);

	// Frame clock, driven by the App (and by tests that run a scene without one).
	static void AdvanceFrame(double unscaledDelta);
	// Back to frame 0 at time 0 with scale 1; the real clock restarts from the current source.
	static void Reset();

	// Where real time comes from: seconds on any monotonic scale. Empty restores the steady clock.
	// Real time goes on from its current value. Returns the previous source.
	using Source = std::function<double()>;
	static Source SetRealtimeSource(Source source);
};

// A real-time source moved only by hand, so timed behaviour is tested exactly and without sleeping.
// Installs itself while it lives, resetting the frame clock to time 0, and restores the previous source after.
class ManualClock {
public:
	ManualClock();
	~ManualClock();
	ManualClock(const ManualClock&) = delete;
	ManualClock& operator=(const ManualClock&) = delete;

	void Advance(double seconds);
	double Now() const { return now; }

private:
	double now = 0;
	Time::Source previous;
};

} // namespace Engine
