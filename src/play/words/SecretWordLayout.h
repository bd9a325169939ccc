#pragma once

#include "platform/scene/Vector.h"

#include <cstddef>

namespace Gridwell {

// The square cell size and the horizontal spacing of the secret-word popups' letter slots, by letter count.
struct SecretWordLayout {
	float cellSize = 140;
	float spacing = 28;

	static SecretWordLayout For(size_t letters) {
		if (letters <= 5)
			return {140, 28};
		if (letters == 6)
			return {140, 20};
		if (letters == 7)
			return {120, 18};
		if (letters == 8)
			return {100, 18};
		return {90, 15};
	}
};

} // namespace Gridwell
