/*
 * Builds the mesh of a thick line. SetPoints prepares the points, smoothing them if asked, and
 * marks the graphic dirty; OnPopulateMesh then turns the stored points into rectangles and two end
 * caps. Vertices are not shared between segments or cap triangles.
 */
#include "core/controls/UILine.h"

#include "core/controls/CubicSpline.h"

#include <cmath>

namespace Pelkan {

namespace {

// Positive angles turn x towards y: (1, 0) by 90 degrees becomes (0, 1).
Engine::Vector2 Rotate(Engine::Vector2 v, float degrees) {
	const double radians = degrees * 3.14159265358979323846 / 180.0;
	const auto c = static_cast<float>(std::cos(radians));
	const auto s = static_cast<float>(std::sin(radians));
	return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A zero vector stays zero instead of becoming NaN.
Engine::Vector2 Unit(Engine::Vector2 v) {
	const float length = std::sqrt(v.x * v.x + v.y * v.y);
	return length > 0 ? Engine::Vector2{v.x / length, v.y / length} : Engine::Vector2{};
}

} // namespace

void UILine::SetPoints(const std::vector<Engine::Vector2>& points) {
	linePoints.clear();
	for (size_t i = 0; i < points.size(); ++i) {
		// Only neighbours are compared, so A, A, B becomes A, B, while A, B, A keeps its return to
		// the start.
		if (i > 0 && points[i].x == points[i - 1].x && points[i].y == points[i - 1].y) {
			continue;
		}
		linePoints.push_back(points[i]);
	}
	const int count = static_cast<int>(linePoints.size());
	if (cubicSpline && count >= 3) {
		// The raised count is written back to the setting and so also holds for later calls.
		if (cubicSplinePoints < count) {
			cubicSplinePoints = count;
		}
		std::vector<float> xs, ys, outX, outY;
		for (const Engine::Vector2& p : linePoints) {
			xs.push_back(p.x);
			ys.push_back(p.y);
		}
		CubicSpline::FitParametric(xs, ys, cubicSplinePoints, outX, outY);
		linePoints.clear();
		for (size_t i = 0; i < outX.size(); ++i) {
			linePoints.push_back({outX[i], outY[i]});
		}
	}
	SetVerticesDirty();
}

Engine::UIVertex UILine::Vertex(Engine::Vector2 position) const {
	return {position, color(), 0, 0};
}

void UILine::OnPopulateMesh(Engine::VertexHelper& mesh) {
	mesh.Clear();
	const size_t n = linePoints.size();
	if (n < 2) {
		return;
	}
	// Each cap gets the direction pointing out of the line, away from the neighbouring point.
	AddCap(mesh, linePoints[0], linePoints[0] - linePoints[1]);
	for (size_t i = 1; i < n; ++i) {
		const Engine::Vector2 from = linePoints[i - 1];
		const Engine::Vector2 to = linePoints[i];
		// SetPoints drops repeated input points, but points edited through LinePoints() can still
		// coincide and have no direction.
		if (from == to) {
			continue;
		}
		const Engine::Vector2 d = Unit(to - from);
		// For a segment along +x with thickness 5, o is about (0, -5), so from - o lies above the
		// line and from + o below it.
		const Engine::Vector2 o = Unit(Rotate(d, -90)) * thickness;
		const int first = mesh.AddVert(Vertex(from - o));
		mesh.AddVert(Vertex(to - o));
		mesh.AddVert(Vertex(to + o));
		mesh.AddVert(Vertex(from + o));
		mesh.AddTriangle(first, first + 1, first + 2);
		mesh.AddTriangle(first + 2, first + 3, first);
	}
	AddCap(mesh, linePoints[n - 1], linePoints[n - 1] - linePoints[n - 2]);
}

void UILine::AddCap(Engine::VertexHelper& mesh, Engine::Vector2 centre, Engine::Vector2 direction) const {
	const int k = lineRoundness;
	if (k <= 0) {
		return;
	}
	const Engine::Vector2 side = Unit(Rotate(Unit(direction), 90));
	// With 8 triangles the step is 22.5 degrees, sweeping from one edge of the line around its
	// outer end to the other edge.
	const float step = 180.0f / static_cast<float>(k);
	Engine::Vector2 previous = side;
	for (int j = 1; j <= k; ++j) {
		// Turned from side each time rather than from previous, so rounding errors do not add up.
		const Engine::Vector2 next = Unit(Rotate(side, -static_cast<float>(j) * step));
		const int first = mesh.AddVert(Vertex(centre + previous * thickness));
		mesh.AddVert(Vertex(centre + next * thickness));
		mesh.AddVert(Vertex(centre));
		mesh.AddTriangle(first, first + 1, first + 2);
		previous = next;
	}
}

} // namespace Pelkan
