#pragma once

#include <utility>

namespace Pelkan {

// Small clock and value helpers of the framework.
class Utilities {
public:
	// Milliseconds, with fraction, from 1970-01-01 00:00 UTC to now (read through the wall clock).
	static double SystemTimeInMilliseconds();

	template <class T>
	static void SwapValue(T& a, T& b) {
		std::swap(a, b);
	}
};

} // namespace Pelkan
