/*
 * Gives each renderer a process-wide serial that ties it to its cached text, and turns rectangles
 * into four corners and two triangles for the backend's DrawTriangles.
 */
#include "platform/render/Renderer.h"

#include "platform/render/TextCache.h"

#include <atomic>

namespace Engine {

Renderer::~Renderer() {
	TextCache::Forget(serial);
}

Renderer::Renderer() {
	static std::atomic<uint64_t> next{1};
	// Counting starts at 1, and the atomic increment hands out no number twice.
	serial = next++;
}

void Renderer::FillRect(RectF rect, Color color) {
	const float right = rect.x + rect.width, bottom = rect.y + rect.height;
	// Both triangles share the diagonal from corner 0 to corner 2.
	DrawTriangles({{rect.x, rect.y, color}, {right, rect.y, color}, {right, bottom, color}, {rect.x, bottom, color}},
	              {0, 1, 2, 0, 2, 3});
}

void Renderer::DrawTexture(const Texture& texture, RectF rect, RectF uv, Color tint) {
	const float right = rect.x + rect.width, bottom = rect.y + rect.height;
	const float u1 = uv.x + uv.width, v1 = uv.y + uv.height;
	DrawTriangles({{rect.x, rect.y, tint, uv.x, uv.y},
	               {right, rect.y, tint, u1, uv.y},
	               {right, bottom, tint, u1, v1},
	               {rect.x, bottom, tint, uv.x, v1}},
	              {0, 1, 2, 0, 2, 3}, &texture);
}

} // namespace Engine
