/*
 * Checks a line component that turns points into a mesh, and the spline and matrix classes behind
 * its smoothing. SetPoints filters or smooths the points, LinePoints shows the result and Mesh
 * gives the triangles drawn from it. The expected vertex order is start cap, band, end cap, and
 * the tests index into the mesh by those offsets. The last tests call the spline and matrix
 * directly, for end slopes and for the messages of rejected input.
 */
#include "core/controls/UILine.h"

#include "CoreSceneFixture.h"
#include "core/controls/CubicSpline.h"
#include "core/controls/TriDiagonalMatrixF.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;
using Pelkan::CubicSpline;
using Pelkan::TriDiagonalMatrixF;
using Pelkan::UILine;

class UILineTest : public CoreSceneFixture {
protected:
	void SetUp() override {
		line = RectTransform::Create("Line")->AddComponent<UILine>();
		line->thickness = 2;
		line->lineRoundness = 4;
		line->SetColor({1, 0, 0, 1});
	}

	static float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
	const VertexHelper& Mesh() { return line->Mesh(); }

	UILine* line = nullptr;
};

TEST_F(UILineTest, TwoPointsDrawOneBandWithAHalfDiscAtEachEnd) {
	line->SetPoints({{0, 0}, {10, 0}});
	const VertexHelper& mesh = Mesh();
	// Start cap (4 triangles), the band, end cap (4 triangles).
	ASSERT_EQ(mesh.vertices.size(), 12u + 4u + 12u);
	// A thickness of 2 reaches 2 units to each side of the line, so the band is 4 high. Its
	// corners follow the 12 vertices of the start cap.
	const std::vector<Vector2> band{{0, 2}, {10, 2}, {10, -2}, {0, -2}};
	for (size_t i = 0; i < band.size(); ++i) {
		EXPECT_NEAR(mesh.vertices[12 + i].position.x, band[i].x, 1e-5f);
		EXPECT_NEAR(mesh.vertices[12 + i].position.y, band[i].y, 1e-5f);
	}
	// Each cap fans from one side round its end to the other, within the thickness of its end point.
	EXPECT_NEAR(mesh.vertices[0].position.y, -2, 1e-5f);
	EXPECT_NEAR(mesh.vertices[10].position.y, 2, 1e-5f);
	// With a roundness of 4 each triangle covers 45 degrees, so vertex 4 lies a quarter turn round
	// the cap, at its outermost point.
	EXPECT_NEAR(mesh.vertices[4].position.x, -2, 1e-5f);
	// The end cap starts at 16, which is 12 cap vertices plus 4 band vertices. Each cap must stay
	// on the outer side of its end point and not fold back over the band.
	for (size_t i = 0; i < 12; ++i) {
		EXPECT_LE(mesh.vertices[i].position.x, 1e-5f);
		EXPECT_LE(Distance(mesh.vertices[i].position, {0, 0}), 2 + 1e-5f);
		EXPECT_GE(mesh.vertices[16 + i].position.x, 10 - 1e-5f);
		EXPECT_LE(Distance(mesh.vertices[16 + i].position, {10, 0}), 2 + 1e-5f);
	}
	for (const UIVertex& v : mesh.vertices) {
		EXPECT_EQ(v.color, (Color{1, 0, 0, 1}));
	}
	// Cap triangles have three vertices of their own, while the band's two triangles share four,
	// so there are 30 indices for 28 vertices.
	EXPECT_EQ(mesh.indices.size(), 3u * (4 + 2 + 4));
}

TEST_F(UILineTest, PointsDecideWhatIsDrawn) {
	struct Case {
		std::vector<Vector2> points;
		int roundness;
		size_t points_kept;
		size_t vertices;
	};
	// A line with both caps has 12 + 4 + 12 = 28 vertices; a roundness of 0 leaves the band's 4. A
	// single point is kept in the list but draws nothing.
	const Case cases[] = {
	    {{{0, 0}, {0, 0}, {10, 0}}, 4, 2, 28}, // the repeated point is dropped
	    {{{0, 0}, {10, 0}}, 0, 2, 4},          // square ends
	    {{{5, 5}}, 4, 1, 0},
	    {{}, 4, 0, 0},
	};
	for (const Case& c : cases) {
		line->lineRoundness = c.roundness;
		line->SetPoints(c.points);
		EXPECT_EQ(line->LinePoints().size(), c.points_kept);
		EXPECT_EQ(Mesh().vertices.size(), c.vertices);
	}
}

TEST_F(UILineTest, SmoothingPassesThroughThePointsAlongANaturalSpline) {
	line->cubicSpline = true;
	line->cubicSplinePoints = 2;
	// Two points have no bend to smooth, so they come back unchanged.
	line->SetPoints({{0, 0}, {10, 0}});
	EXPECT_EQ(line->LinePoints(), (std::vector<Vector2>{{0, 0}, {10, 0}}));

	line->SetPoints({{0, 0}, {10, 10}, {20, 0}});
	// Two samples cannot pass through three points, so the setting itself is raised to the number
	// of points.
	EXPECT_EQ(line->cubicSplinePoints, 3);
	ASSERT_EQ(line->LinePoints().size(), 3u);
	const std::vector<Vector2> knots{{0, 0}, {10, 10}, {20, 0}};
	for (size_t i = 0; i < 3; ++i) {
		EXPECT_NEAR(line->LinePoints()[i].x, knots[i].x, 1e-4f);
		EXPECT_NEAR(line->LinePoints()[i].y, knots[i].y, 1e-4f);
	}

	// Halfway to the peak the natural spline stands at 6.875 (second derivative -30/h^2 at the peak).
	line->cubicSplinePoints = 5;
	line->SetPoints({{0, 0}, {10, 10}, {20, 0}});
	// At x = 5 the straight line stands at 5. The spline adds h^2/16 times 30/h^2, which is 1.875
	// for any spacing h.
	const std::vector<Vector2> samples{{0, 0}, {5, 6.875f}, {10, 10}, {15, 6.875f}, {20, 0}};
	ASSERT_EQ(line->LinePoints().size(), samples.size());
	for (size_t i = 0; i < samples.size(); ++i) {
		EXPECT_NEAR(line->LinePoints()[i].x, samples[i].x, 1e-3f) << i;
		EXPECT_NEAR(line->LinePoints()[i].y, samples[i].y, 1e-3f) << i;
	}
}

TEST(CubicSplineTest, GivenEndSlopesAreKept) {
	CubicSpline spline;
	spline.Fit({0, 1, 2}, {0, 1, 0}, 2, -2);
	// A natural spline would choose its own slopes at the ends; here the slopes passed to Fit, 2
	// and -2, must come back.
	const std::vector<float> slopes = spline.EvalSlope({0, 2});
	EXPECT_NEAR(slopes[0], 2, 1e-5f);
	EXPECT_NEAR(slopes[1], -2, 1e-5f);
	EXPECT_NEAR(CubicSpline::Compute({0, 1, 2}, {0, 1, 0}, {1})[0], 1, 1e-6f);
}

TEST(CubicSplineTest, CallerErrorsSayWhatWentWrong) {
	struct Case {
		std::function<void()> call;
		std::string message;
	};
	const std::vector<Case> cases = {
	    {[] {
		     CubicSpline().Fit({0, 1}, {0, 1}, INFINITY, 0);
	     },
	     "startSlope and endSlope cannot be infinity."},
	    {[] { CubicSpline().Eval({0}); }, "Fit must be called before you can evaluate."},
	    {[] {
		     CubicSpline({0, 1, 2}, {0, 1, 0}).Eval({1.5f, 0.5f});
	     },
	     "The X values to evaluate must be sorted."},
	    {[] {
		     TriDiagonalMatrixF(3).Solve({1, 2});
	     },
	     "The input d is not the same size as this matrix."},
	    {[] {
		     std::vector<float> xs, ys;
		     // End slopes of 0 and 0 form a vector of length zero, which has no direction to
		     // normalise.
		     CubicSpline::FitParametric({0, 1, 2}, {0, 1, 0}, 5, xs, ys, 0, 0);
	     },
	     "The input vector is too small to be normalized."},
	};
	for (const Case& c : cases) {
		try {
			c.call();
			// Reached when the call returns without throwing; without it such a case would pass
			// unnoticed.
			ADD_FAILURE() << "no error for: " << c.message;
		} catch (const std::exception& error) {
			EXPECT_EQ(std::string(error.what()), c.message);
		}
	}
	EXPECT_EQ(TriDiagonalMatrixF(0).ToDisplayString(), "0x0 Matrix");
}
