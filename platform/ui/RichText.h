#pragma once

#include "platform/render/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The markup texts may carry: <b>..</b>, <color=#RRGGBB>..</color> (or #RRGGBBAA) and <size=N>..</size>. Unknown or broken
// tags stay as plain text; an unclosed tag runs to the end. Text from outside (names, definitions) goes
// through Escape first so its angle brackets show as written.
class RichText {
public:
	struct Run {
		std::string text;
		bool bold = false;
		std::optional<Color> color;
		// A font size of its own, in canvas units; none keeps the text's size.
		std::optional<int> size;
	};

	static std::vector<Run> Parse(std::string_view markup);
	// The text with markup stripped, as the player reads it.
	static std::string Plain(std::string_view markup);
	// Makes any text safe to put inside markup: "<" becomes "&lt;" and "&" becomes "&amp;".
	static std::string Escape(std::string_view text);
	// "#RRGGBB" or "#RRGGBBAA".
	static std::optional<Color> ParseColor(std::string_view hex);
};

} // namespace Engine
