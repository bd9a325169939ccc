#pragma once

#include "platform/base/DateTime.h"

#include <functional>

namespace Engine {

// Where the game reads the calendar time. Tests inject a source to set the date; the local time
// is always UtcNow().ToLocalTime(). Safe to call from any thread.
class WallClock {
public:
	// Kind Utc; the injected source's result is marked Utc too.
	static DateTime UtcNow();
	// An empty function restores the system clock.
	static void SetSource(std::function<DateTime()> source);
	static void Reset() { SetSource(nullptr); }
};

} // namespace Engine
