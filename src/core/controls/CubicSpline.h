#pragma once

#include <limits>
#include <vector>

namespace Pelkan {

// A cubic spline through knots (x increasing) with continuous first and second derivatives: natural at an
// end whose slope is not a number, else with that slope there. Fit once, then evaluate at x values in
// non-decreasing order (each evaluation walks forward from the interval the last one found). Errors
// are caller errors and throw std::invalid_argument or std::logic_error with the reason.
class CubicSpline {
public:
	static constexpr float NATURAL = std::numeric_limits<float>::quiet_NaN();

	CubicSpline() = default;
	CubicSpline(const std::vector<float>& x, const std::vector<float>& y, float startSlope = NATURAL,
	            float endSlope = NATURAL);

	void Fit(const std::vector<float>& x, const std::vector<float>& y, float startSlope = NATURAL,
	         float endSlope = NATURAL);
	std::vector<float> Eval(const std::vector<float>& x);
	std::vector<float> EvalSlope(const std::vector<float>& x);
	std::vector<float> FitAndEval(const std::vector<float>& x, const std::vector<float>& y,
	                              const std::vector<float>& xs, float startSlope = NATURAL, float endSlope = NATURAL);
	static std::vector<float> Compute(const std::vector<float>& x, const std::vector<float>& y,
	                                  const std::vector<float>& xs, float startSlope = NATURAL,
	                                  float endSlope = NATURAL);

	// A smooth curve through 2D points, parametrised by the distance along them, sampled at m points
	// evenly spaced in that distance. Directions (not a number: natural ends) are scaled to length 1.
	static void FitParametric(const std::vector<float>& x, const std::vector<float>& y, int nOutputPoints,
	                          std::vector<float>& xs, std::vector<float>& ys, float firstDx = NATURAL,
	                          float firstDy = NATURAL, float lastDx = NATURAL, float lastDy = NATURAL);

	std::vector<float> a;
	std::vector<float> b;
	std::vector<float> xOrig;
	std::vector<float> yOrig;

private:
	int GetNextXIndex(float x);
	float EvalSpline(float x, int j) const;
	static void NormalizeVector(float& dx, float& dy);

	int _lastIndex = 0;
};

} // namespace Pelkan
