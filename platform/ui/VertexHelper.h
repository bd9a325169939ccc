#pragma once

#include "platform/render/Color.h"
#include "platform/scene/Vector.h"

#include <vector>

namespace Engine {

// One corner of a UI mesh, in the graphic's local units.
struct UIVertex {
	Vector2 position;
	Color color;
	float u = 0;
	float v = 0;
};

// The mesh a graphic builds and mesh effects change: vertices and triangles by index.
class VertexHelper {
public:
	std::vector<UIVertex> vertices;
	std::vector<int> indices;

	void Clear() {
		vertices.clear();
		indices.clear();
	}
	int AddVert(UIVertex vertex) {
		vertices.push_back(vertex);
		return static_cast<int>(vertices.size()) - 1;
	}
	void AddTriangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
	// Corners in order around the quad.
	void AddQuad(const UIVertex (&corners)[4]) {
		const int first = static_cast<int>(vertices.size());
		vertices.insert(vertices.end(), corners, corners + 4);
		AddTriangle(first, first + 1, first + 2);
		AddTriangle(first, first + 2, first + 3);
	}
	// Bounds of the positions; zero when empty.
	void Bounds(Vector2& min, Vector2& max) const;
};

} // namespace Engine
