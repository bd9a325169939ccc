#pragma once

#include "platform/render/Color.h"

#include <vector>

namespace Pelkan {

// The butterflies' palette of opaque colours, and the order they are handed out in.
class ButterflyColor {
public:
	static constexpr Engine::Color Green{53 / 255.0f, 215 / 255.0f, 177 / 255.0f, 1};
	static constexpr Engine::Color Yellow{241 / 255.0f, 215 / 255.0f, 60 / 255.0f, 1};
	static constexpr Engine::Color Blue{83 / 255.0f, 151 / 255.0f, 232 / 255.0f, 1};
	static constexpr Engine::Color Magenta{196 / 255.0f, 97 / 255.0f, 230 / 255.0f, 1};
	static constexpr Engine::Color purple{98 / 255.0f, 66 / 255.0f, 207 / 255.0f, 1};
	static constexpr Engine::Color pink{240 / 255.0f, 92 / 255.0f, 146 / 255.0f, 1};

	// Built on first use.
	static const std::vector<Engine::Color>& ColorL() {
		static const std::vector<Engine::Color> order{pink, Blue, Green, Magenta, Yellow, purple};
		return order;
	}
};

} // namespace Pelkan
