#pragma once

#include <cstdint>

namespace Gridwell {

// The board generator's pseudo-random source (PCG32). Seeded explicitly, it yields the same
// draws on every platform, so a seed names a board. One instance per generation; not shared
// between threads.
class BoardRandom {
public:
	explicit BoardRandom(uint64_t seed);

	// A seed taken from the clock, for requests that do not fix one.
	static uint64_t ClockSeed();

	// A uniform integer with minInclusive <= r < maxExclusive; minInclusive when the range is empty.
	int Range(int minInclusive, int maxExclusive);

private:
	uint32_t Next();

	uint64_t state = 0;
	uint64_t increment = 0;
};

} // namespace Gridwell
