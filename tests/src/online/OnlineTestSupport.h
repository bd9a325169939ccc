#pragma once

#include "platform/base/DateTime.h"
#include "platform/base/WallClock.h"

#include <atomic>
#include <cstdint>

namespace QuillTest {

// The wall clock held still and moved by the test; read safely from worker threads.
class ManualWallClock {
public:
	explicit ManualWallClock(Engine::DateTime utc = Engine::DateTime(2026, 5, 4, 10, 0, 0, 0,
	                                                                 Engine::DateTimeKind::Utc))
	    : ticks(utc.Ticks()) {
		Engine::WallClock::SetSource([this] { return Engine::DateTime(ticks.load(), Engine::DateTimeKind::Utc); });
	}
	~ManualWallClock() { Engine::WallClock::Reset(); }
	void Advance(double seconds) { ticks += Engine::TimeSpan::FromSeconds(seconds).Ticks(); }

private:
	std::atomic<int64_t> ticks;
};

} // namespace QuillTest
