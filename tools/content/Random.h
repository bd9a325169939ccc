#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Gridwell::Content {

// A small seeded generator with its own uniform draws, so the same seed gives the same content on every
// standard library (the library's distributions are not specified bit for bit).
class Random {
public:
	explicit Random(uint64_t seed) : state(seed) {}

	uint64_t Next() {
		uint64_t z = (state += 0x9E3779B97F4A7C15ull);
		z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
		z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
		return z ^ (z >> 31);
	}

	// Uniform in [0, n); n must be above 0.
	uint64_t Below(uint64_t n) {
		uint64_t limit = UINT64_MAX - UINT64_MAX % n;
		uint64_t v = Next();
		while (v >= limit) {
			v = Next();
		}
		return v % n;
	}

	int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<uint64_t>(high - low + 1))); }

	// Uniform in [0, 1).
	double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

	template <class T>
	void Shuffle(std::vector<T>& items) {
		for (size_t i = items.size(); i > 1; --i) {
			std::swap(items[i - 1], items[Below(i)]);
		}
	}

	// A child generator for one named stream, so adding draws to one product does not move another.
	Random Fork(std::string_view name) const {
		uint64_t h = 1469598103934665603ull ^ state;
		for (unsigned char c : name) {
			h = (h ^ c) * 1099511628211ull;
		}
		return Random(h);
	}

private:
	uint64_t state;
};

} // namespace Gridwell::Content
