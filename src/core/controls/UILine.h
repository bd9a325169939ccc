#pragma once

#include "platform/ui/Graphic.h"

#include <vector>

namespace Pelkan {

// A thick line through points in the graphic's local space, in its colour: one rectangle per segment
// (joints overlap, no fill) and a half-disc fan at each end. Optionally the points are first replaced by
// a cubic spline through them, sampled evenly along its length. The mesh is rebuilt only when the points
// change.
class UILine : public Engine::Graphic {
public:
	// Settings.
	// Half the drawn width, and the radius of the end caps.
	float thickness = 5;
	// Triangles of each end cap; 0 draws square ends.
	int lineRoundness = 8;
	bool cubicSpline = false;
	// Points of the smoothed line; raised to the number of points when smaller.
	int cubicSplinePoints = 20;

	// Points.
	// Replaces the points, leaving out a point equal to the one before it, and redraws.
	void SetPoints(const std::vector<Engine::Vector2>& points);
	// Redraws after LinePoints() was changed directly.
	void LinePointsUpdated() { SetVerticesDirty(); }
	std::vector<Engine::Vector2>& LinePoints() { return linePoints; }

	bool Raycast(Engine::Vector2) const override { return false; }

protected:
	void OnPopulateMesh(Engine::VertexHelper& mesh) override;

private:
	void AddCap(Engine::VertexHelper& mesh, Engine::Vector2 centre, Engine::Vector2 direction) const;
	Engine::UIVertex Vertex(Engine::Vector2 position) const;

	std::vector<Engine::Vector2> linePoints;
};

} // namespace Pelkan
