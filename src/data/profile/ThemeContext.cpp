/*
 * Turns levels done out of a total into a fraction or a rounded-up percentage, both kept within
 * bounds.
 */
#include "data/profile/ThemeContext.h"

#include <algorithm>

namespace Gridwell {

float ThemeProgress::Fraction() const {
	if (Total <= 0) {
		return 0;
	}
	return std::clamp(static_cast<float>(Done) / static_cast<float>(Total), 0.0f, 1.0f);
}

int ThemeProgress::Percent() const {
	if (Total <= 0 || Done <= 0) {
		return 0;
	}
	if (Done >= Total) {
		return 100;
	}
	// Adding Total - 1 rounds up: 1 of 3 gives (100 + 2) / 3 = 34.
	return (100 * Done + Total - 1) / Total;
}

} // namespace Gridwell
