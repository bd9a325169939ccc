#pragma once

#include <cstddef>

namespace Engine {

// Bytes of the UTF-8 sequence that starts with this byte; a stray continuation byte counts as one.
inline size_t Utf8SequenceLength(unsigned char lead) {
	if (lead >= 0xF0) {
		return 4;
	}
	if (lead >= 0xE0) {
		return 3;
	}
	return lead >= 0xC0 ? 2 : 1;
}

} // namespace Engine
