#pragma once

#include <cstdint>

namespace Engine {

// A colour with channels from 0 to 1, straight (not premultiplied) alpha.
struct Color {
	float r = 1;
	float g = 1;
	float b = 1;
	float a = 1;

	bool operator==(const Color&) const = default;

	// From 0xRRGGBB or 0xRRGGBBAA written as text-like hex.
	static constexpr Color FromRgb(uint32_t rgb, float alpha = 1) {
		return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
	}
	static constexpr Color White() { return {1, 1, 1, 1}; }
	static constexpr Color Black() { return {0, 0, 0, 1}; }
	static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

} // namespace Engine
