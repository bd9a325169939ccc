#pragma once

#include "platform/render/Renderer.h"

namespace Engine {

// Filled shapes as triangles for the one drawing path, in pixels (origin top left, y down).
class Shapes {
public:
	// Rounded corners of the given radius (clamped to half the shorter side), colour from top to bottom.
	static void RoundedRect(Renderer& renderer, RectF rect, float radius, Color top, Color bottom);
	static void Circle(Renderer& renderer, float cx, float cy, float radius, Color color);
	static void Line(Renderer& renderer, float x0, float y0, float x1, float y1, float thickness, Color color);
	// A rectangle shaded from one colour to another, left to right or top to bottom.
	static void Gradient(Renderer& renderer, RectF rect, Color from, Color to, bool vertical);
};

} // namespace Engine
