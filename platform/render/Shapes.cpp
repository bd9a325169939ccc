/*
 * Turns rounded rectangles, circles, lines and gradients into vertex and index lists and sends
 * each shape to the renderer in a single DrawTriangles call. The curved shapes are triangle fans
 * around a centre vertex, with the number of arc steps taken from the radius; the others are one
 * quad cut into two triangles. Nothing is kept between calls.
 */
#include "platform/render/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {

namespace {

constexpr float PI = 3.14159265358979f;

Color Mix(Color a, Color b, float t) {
	return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Steps per quarter circle, one for every two pixels of radius within 4 to 32: a radius of 20
// gives 10, a radius of 100 stops at 32.
int Segments(float radius) {
	return std::clamp(static_cast<int>(radius / 2), 4, 32);
}

} // namespace

void Shapes::RoundedRect(Renderer& renderer, RectF rect, float radius, Color top, Color bottom) {
	radius = std::clamp(radius, 0.0f, std::min(rect.width, rect.height) / 2);
	const float cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
	std::vector<Vertex> vertices{{cx, cy, Mix(top, bottom, 0.5f)}};
	const int steps = radius > 0 ? Segments(radius) : 1;
	// Corners clockwise from the top right, each a quarter arc about its centre.
	const float centres[4][2] = {{rect.x + rect.width - radius, rect.y + radius},
	                             {rect.x + rect.width - radius, rect.y + rect.height - radius},
	                             {rect.x + radius, rect.y + rect.height - radius},
	                             {rect.x + radius, rect.y + radius}};
	for (int corner = 0; corner < 4; ++corner) {
		for (int i = 0; i <= steps; ++i) {
			// Angles start at -90, which points up because y grows downwards; halfway through
			// corner 1 the angle is 45 degrees, towards the bottom right.
			const float angle = (-90 + corner * 90 + 90.0f * i / steps) * PI / 180;
			const float x = centres[corner][0] + std::cos(angle) * radius;
			const float y = centres[corner][1] + std::sin(angle) * radius;
			const float t = rect.height > 0 ? (y - rect.y) / rect.height : 0;
			vertices.push_back({x, y, Mix(top, bottom, t)});
		}
	}
	std::vector<int> indices;
	const int ring = static_cast<int>(vertices.size()) - 1;
	for (int i = 0; i < ring; ++i) {
		// The modulo closes the fan: with 20 ring vertices the last triangle is 0, 20, 1.
		indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % ring});
	}
	renderer.DrawTriangles(vertices, indices);
}

void Shapes::Circle(Renderer& renderer, float cx, float cy, float radius, Color color) {
	const int steps = Segments(radius) * 4;
	std::vector<Vertex> vertices{{cx, cy, color}};
	std::vector<int> indices;
	for (int i = 0; i < steps; ++i) {
		const float angle = 2 * PI * i / steps;
		vertices.push_back({cx + std::cos(angle) * radius, cy + std::sin(angle) * radius, color});
		indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % steps});
	}
	renderer.DrawTriangles(vertices, indices);
}

void Shapes::Line(Renderer& renderer, float x0, float y0, float x1, float y1, float thickness, Color color) {
	const float dx = x1 - x0, dy = y1 - y0;
	const float length = std::sqrt(dx * dx + dy * dy);
	// A line without length has no direction, and the division below would fail.
	if (length <= 0) {
		return;
	}
	const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
	renderer.DrawTriangles(
	    {{x0 + nx, y0 + ny, color}, {x1 + nx, y1 + ny, color}, {x1 - nx, y1 - ny, color}, {x0 - nx, y0 - ny, color}},
	    {0, 1, 2, 0, 2, 3});
}

void Shapes::Gradient(Renderer& renderer, RectF rect, Color from, Color to, bool vertical) {
	const float right = rect.x + rect.width, bottom = rect.y + rect.height;
	const Color topRight = vertical ? from : to, bottomLeft = vertical ? to : from;
	renderer.DrawTriangles(
	    {{rect.x, rect.y, from}, {right, rect.y, topRight}, {right, bottom, to}, {rect.x, bottom, bottomLeft}},
	    {0, 1, 2, 0, 2, 3});
}

} // namespace Engine
