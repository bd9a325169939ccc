#pragma once

#include "platform/render/Color.h"
#include "platform/tween/Tween.h"

namespace Engine {

// Colours blend channel by channel, alpha included; eases that overshoot may leave 0..1 on the way.
template <>
struct TweenValue<Color> {
	static Color Blend(const Color& start, const Color& change, double fraction) {
		float f = static_cast<float>(fraction);
		return {start.r + change.r * f, start.g + change.g * f, start.b + change.b * f, start.a + change.a * f};
	}
	static Color Difference(const Color& end, const Color& start) {
		return {end.r - start.r, end.g - start.g, end.b - start.b, end.a - start.a};
	}
	static Color Sum(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
};

} // namespace Engine
