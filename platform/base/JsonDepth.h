#pragma once

#include <cstddef>
#include <string_view>

namespace Engine {

// Deeper nesting than any file or reply of the game holds. Copying, comparing and destroying JSON
// values recurse, so a value nested tens of thousands deep would overflow the stack later on;
// outside text is measured before it is parsed.
inline constexpr int JSON_MAX_DEPTH = 100;

// The 1-based offset of the first bracket past maxDepth, or 0 when the text stays within it.
// Brackets inside strings do not count.
inline std::size_t JsonTooDeepAt(std::string_view text, int maxDepth = JSON_MAX_DEPTH) {
	int depth = 0;
	bool inString = false;
	for (std::size_t i = 0; i < text.size(); ++i) {
		const char c = text[i];
		if (inString) {
			if (c == '\\') {
				++i;
			} else if (c == '"') {
				inString = false;
			}
		} else if (c == '"') {
			inString = true;
		} else if (c == '[' || c == '{') {
			if (++depth > maxDepth) {
				return i + 1;
			}
		} else if ((c == ']' || c == '}') && depth > 0) {
			--depth;
		}
	}
	return 0;
}

} // namespace Engine
