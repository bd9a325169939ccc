/*
 * Returns the current UTC time from an injected function or, without one, from the system clock.
 * The function is shared between threads behind a mutex; UtcNow calls its own copy, so SetSource
 * can replace the original during a call.
 */
#include "platform/base/WallClock.h"

#include <chrono>
#include <mutex>

namespace Engine {

namespace {

std::mutex& SourceMutex() {
	static std::mutex mutex;
	return mutex;
}

std::function<DateTime()>& Source() {
	static std::function<DateTime()> source;
	return source;
}

DateTime SystemUtcNow() {
	const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
	// One tick is 100 ns, so a second of 1,000,000,000 ns becomes 10,000,000 ticks.
	const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
	return DateTime(DateTime::UNIX_EPOCH_TICKS + ticks, DateTimeKind::Utc);
}

} // namespace

DateTime WallClock::UtcNow() {
	std::function<DateTime()> source;
	{
		std::lock_guard lock(SourceMutex());
		source = Source();
	}
	// Called outside the lock so a source may itself read other clocks.
	return source ? source().WithKind(DateTimeKind::Utc) : SystemUtcNow();
}

void WallClock::SetSource(std::function<DateTime()> source) {
	std::lock_guard lock(SourceMutex());
	Source() = std::move(source);
}

} // namespace Engine
