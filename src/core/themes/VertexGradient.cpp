/*
 * Tints UI vertices in place: one pass finds their bounds, a second blends two colours by each
 * vertex's position along the chosen axis.
 */
#include "core/themes/VertexGradient.h"

#include <algorithm>
#include <cmath>

namespace Pelkan {

namespace {

float Channel(float value) {
	return std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

Engine::Color Lerp(Engine::Color from, Engine::Color to, float t) {
	return {Channel(from.r + (to.r - from.r) * t), Channel(from.g + (to.g - from.g) * t),
	        Channel(from.b + (to.b - from.b) * t), Channel(from.a + (to.a - from.a) * t)};
}

} // namespace

void PaintGradient(std::vector<Engine::UIVertex>& vertices, Engine::Color low, Engine::Color high, float scale,
                   bool vertical) {
	if (vertices.empty()) {
		return;
	}
	Engine::Vector2 min = vertices.front().position, max = min;
	for (const Engine::UIVertex& v : vertices) {
		min = {std::min(min.x, v.position.x), std::min(min.y, v.position.y)};
		max = {std::max(max.x, v.position.x), std::max(max.y, v.position.y)};
	}
	const float lowest = vertical ? min.y : min.x;
	const float extent = vertical ? max.y - min.y : max.x - min.x;
	for (Engine::UIVertex& v : vertices) {
		// With no extent on the axis the division would be by zero, so t stays 0.
		const float t = extent > 0 ? ((vertical ? v.position.y : v.position.x) - lowest) / extent : 0.0f;
		// For positions 10 to 30 and scale 0.25, a vertex at 20 has t 0.5 and blends at 0.75.
		v.color = Lerp(low, high, std::clamp(t + scale, 0.0f, 1.0f));
	}
}

} // namespace Pelkan
