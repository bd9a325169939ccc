/*
 * Each draw advances a 64-bit linear congruential state and scrambles the old value into 32 bits,
 * which Range folds into the wanted interval.
 */
#include "play/board/BoardRandom.h"

#include <atomic>
#include <chrono>

namespace Gridwell {

BoardRandom::BoardRandom(uint64_t seed) {
	// An odd increment gives the state its full period of 2^64. The shift loses the seed's top
	// bit, which still counts through the state.
	increment = (seed << 1u) | 1u;
	state = 0;
	Next();
	state += seed ^ 0x853c49e6748fea9bULL;
	Next();
}

uint64_t BoardRandom::ClockSeed() {
	// Two requests in the same clock tick still get different seeds.
	static std::atomic<uint64_t> counter{0};
	uint64_t ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
	uint64_t mixed = ticks + 0x9e3779b97f4a7c15ULL * (counter.fetch_add(1) + 1);
	mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
	mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
	return mixed ^ (mixed >> 31);
}

int BoardRandom::Range(int minInclusive, int maxExclusive) {
	if (maxExclusive <= minInclusive) {
		return minInclusive;
	}
	uint32_t bound = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
	// Rejection keeps the draw exactly uniform.
	uint32_t threshold = (0u - bound) % bound;
	for (;;) {
		uint32_t value = Next();
		// For a bound of 6 the threshold is 4, so 0 to 3 are drawn again and the values left
		// divide evenly by 6.
		if (value >= threshold) {
			return static_cast<int>(static_cast<int64_t>(minInclusive) + value % bound);
		}
	}
}

uint32_t BoardRandom::Next() {
	uint64_t old = state;
	state = old * 6364136223846793005ULL + increment;
	uint32_t shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
	uint32_t rotation = static_cast<uint32_t>(old >> 59u);
	// The mask turns a left shift of 32, undefined for this type, into 0 when rotation is 0.
	return (shifted >> rotation) | (shifted << ((0u - rotation) & 31u));
}

} // namespace Gridwell
