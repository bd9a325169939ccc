#pragma once

#include <cstdint>

namespace Pelkan {

// Carried by every analytics event; no consumer reads it.
enum class EventPriority : int32_t {
	Lowest = 0,
	Lower = 1,
	Normal = 2,
	Higher = 3,
	Highest = 4,
};

} // namespace Pelkan
