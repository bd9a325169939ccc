/*
 * Keeps the frame clock and the real-time clock in one shared record. Frame values stand still
 * between calls to AdvanceFrame, while real time is computed on demand as the source's reading
 * minus the reading taken as its start. Functions that read or move that start call EnsureStarted
 * first, so the one-time start cannot overwrite it later.
 */
#include "platform/time/Time.h"

#include "platform/base/Console.h"

#include <chrono>
#include <string>

namespace Engine {

namespace {

struct Clock {
	double deltaTime = 0;
	double unscaledDeltaTime = 0;
	double time = 0;
	double unscaledTime = 0;
	double timeScale = 1;
	double fixedDeltaTime = 0.02;
	int64_t frameCount = 0;
	Time::Source source;
	double sourceStart = 0;
};

Clock& State() {
	static Clock clock;
	return clock;
}

double SteadySeconds() {
	using namespace std::chrono;
	return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double ReadSource() {
	Clock& clock = State();
	// An empty source means the steady clock, so a default Clock already works.
	return clock.source ? clock.source() : SteadySeconds();
}

// Real time starts when the program first asks for it.
struct StartOnFirstUse {
	StartOnFirstUse() { State().sourceStart = ReadSource(); }
};

void EnsureStarted() {
	static StartOnFirstUse started;
}

} // namespace

double Time::deltaTime() {
	return State().deltaTime;
}
double Time::unscaledDeltaTime() {
	return State().unscaledDeltaTime;
}
int64_t Time::frameCount() {
	return State().frameCount;
}
double Time::time() {
	return State().time;
}
double Time::unscaledTime() {
	return State().unscaledTime;
}

double Time::realtimeSinceStartup() {
	EnsureStarted();
	return ReadSource() - State().sourceStart;
}

double Time::timeScale() {
	return State().timeScale;
}

void Time::SetTimeScale(double scale) {
	// Written as a negated test so that NaN, which fails every ordered comparison, is refused as
	// well.
	if (!(scale >= 0)) {
		Console::Warning("Time: refused time scale " + std::to_string(scale) + "; it must be 0 or more.");
		return;
	}
	State().timeScale = scale;
}

double Time::fixedDeltaTime() {
	return State().fixedDeltaTime;
}

void Time::SetFixedDeltaTime(double seconds) {
	if (!(seconds > 0)) {
		Console::Warning("Time: refused fixed step " + std::to_string(seconds) + "; it must be above 0.");
		return;
	}
	State().fixedDeltaTime = seconds;
}

// A negative or NaN step counts as 0 but still advances the frame count. The scale is read here,
// so a change made during a frame shows in deltaTime from the next advance: a 0.1 s step at scale
// 0.5 gives 0.05 s of game time.
void Time::AdvanceFrame(double unscaledDelta) {
	Clock& clock = State();
	if (!(unscaledDelta >= 0)) {
		unscaledDelta = 0;
	}
	clock.unscaledDeltaTime = unscaledDelta;
	clock.deltaTime = unscaledDelta * clock.timeScale;
	clock.unscaledTime += unscaledDelta;
	clock.time += clock.deltaTime;
	++clock.frameCount;
}

void Time::Reset() {
	EnsureStarted();
	Clock& clock = State();
	Source source = std::move(clock.source);
	// Resets the time scale and the fixed step too; only the source is carried over.
	clock = Clock{};
	clock.source = std::move(source);
	clock.sourceStart = ReadSource();
}

Time::Source Time::SetRealtimeSource(Source source) {
	EnsureStarted();
	Clock& clock = State();
	// Real time carries on from where it was, so switching sources never jumps it backwards.
	double elapsed = ReadSource() - clock.sourceStart;
	Source previous = std::move(clock.source);
	clock.source = std::move(source);
	// With 5 s elapsed and a new source reading 100, the start becomes 95, so real time still
	// reads 5.
	clock.sourceStart = ReadSource() - elapsed;
	return previous;
}

ManualClock::ManualClock() {
	// The source captures this, so the object must stay at one address while installed.
	previous = Time::SetRealtimeSource([this] { return now; });
	Time::Reset();
}

ManualClock::~ManualClock() {
	Time::SetRealtimeSource(std::move(previous));
}

void ManualClock::Advance(double seconds) {
	if (seconds > 0) {
		now += seconds;
	}
}

} // namespace Engine
