/*
 * Turns the UTC clock's ticks since the Unix epoch into milliseconds, casting before the division
 * to keep the fraction.
 */
#include "core/Utilities.h"

#include "platform/base/DateTime.h"

namespace Pelkan {

double Utilities::SystemTimeInMilliseconds() {
	const int64_t ticks = Engine::DateTime::UtcNow().Ticks() - Engine::DateTime::UNIX_EPOCH_TICKS;
	return static_cast<double>(ticks) / Engine::TimeSpan::TICKS_PER_MILLISECOND;
}

} // namespace Pelkan
