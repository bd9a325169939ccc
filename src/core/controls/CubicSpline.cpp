/*
 * Fits a smooth curve through knots and samples it. Fit solves a linear system for the slope at
 * each knot and turns the slopes into one a and one b per interval. Eval and EvalSlope then find
 * the interval of each x through GetNextXIndex, which keeps its place in _lastIndex, and compute
 * the value or slope there. FitParametric runs two such splines, one per coordinate, over a shared
 * distance.
 */
#include "core/controls/CubicSpline.h"

#include "core/controls/TriDiagonalMatrixF.h"

#include <cmath>
#include <stdexcept>

namespace Pelkan {

namespace {

float At(const std::vector<float>& v, int i) {
	return v[static_cast<size_t>(i)];
}

} // namespace

CubicSpline::CubicSpline(const std::vector<float>& x, const std::vector<float>& y, float startSlope, float endSlope) {
	Fit(x, y, startSlope, endSlope);
}

void CubicSpline::Fit(const std::vector<float>& x, const std::vector<float>& y, float startSlope, float endSlope) {
	// Only infinity is refused; a slope that is not a number must pass, as it selects a natural
	// end.
	if (std::isinf(startSlope) || std::isinf(endSlope)) {
		throw std::invalid_argument("startSlope and endSlope cannot be infinity.");
	}
	if (x.size() != y.size() || x.size() < 2) {
		throw std::invalid_argument("Fit needs at least two knots, as many x as y values.");
	}
	xOrig = x;
	yOrig = y;
	const int n = static_cast<int>(x.size());
	std::vector<float> r(static_cast<size_t>(n));
	TriDiagonalMatrixF m(n);

	// The knot slopes k solve one equation per knot: the second derivative is continuous inside and
	// zero at a natural end.
	float dx1 = At(x, 1) - At(x, 0);
	m.C[0] = 1.0f / dx1;
	m.B[0] = 2.0f * m.C[0];
	r[0] = 3 * (At(y, 1) - At(y, 0)) / (dx1 * dx1);
	// With two knots this loop does not run, and two natural ends then give a straight line. For
	// knots (0,0), (1,1), (2,0) the solved slopes are 1.5, 0 and -1.5.
	for (int i = 1; i < n - 1; ++i) {
		const auto k = static_cast<size_t>(i);
		dx1 = At(x, i) - At(x, i - 1);
		const float dx2 = At(x, i + 1) - At(x, i);
		m.A[k] = 1.0f / dx1;
		m.C[k] = 1.0f / dx2;
		m.B[k] = 2.0f * (m.A[k] + m.C[k]);
		const float dy1 = At(y, i) - At(y, i - 1);
		const float dy2 = At(y, i + 1) - At(y, i);
		r[k] = 3 * (dy1 / (dx1 * dx1) + dy2 / (dx2 * dx2));
	}
	const auto last = static_cast<size_t>(n - 1);
	dx1 = At(x, n - 1) - At(x, n - 2);
	const float dy1 = At(y, n - 1) - At(y, n - 2);
	m.A[last] = 1.0f / dx1;
	m.B[last] = 2.0f * m.A[last];
	r[last] = 3 * (dy1 / (dx1 * dx1));
	// A given slope replaces the natural end's equation with one that fixes the slope at this
	// knot.
	if (!std::isnan(startSlope)) {
		m.B[0] = 1;
		m.C[0] = 0;
		r[0] = startSlope;
	}
	if (!std::isnan(endSlope)) {
		m.A[last] = 0;
		m.B[last] = 1;
		r[last] = endSlope;
	}
	const std::vector<float> k = m.Solve(r);
	a.assign(static_cast<size_t>(n - 1), 0);
	b.assign(static_cast<size_t>(n - 1), 0);
	for (int i = 1; i < n; ++i) {
		dx1 = At(x, i) - At(x, i - 1);
		const float dy = At(y, i) - At(y, i - 1);
		// Both terms measure how far the end slopes stray from the straight line between the
		// knots, and are zero when they match it. In the first interval of the example above, a is
		// 1.5 - 1 = 0.5 and b is 0 + 1 = 1.
		a[static_cast<size_t>(i - 1)] = At(k, i - 1) * dx1 - dy;
		b[static_cast<size_t>(i - 1)] = -At(k, i) * dx1 + dy;
	}
	_lastIndex = 0;
}

// The order test is against the left knot of the current interval, so an x before the first knot
// throws as well. The walk stops at the last interval, which also serves any x beyond the last
// knot.
int CubicSpline::GetNextXIndex(float x) {
	if (x < At(xOrig, _lastIndex)) {
		throw std::invalid_argument("The X values to evaluate must be sorted.");
	}
	while (_lastIndex < static_cast<int>(xOrig.size()) - 2 && x > At(xOrig, _lastIndex + 1)) {
		++_lastIndex;
	}
	return _lastIndex;
}

// The last term vanishes at t = 0 and t = 1, so the curve meets both knots exactly. In the
// example, x = 0.5 gives 0.5 + 0.25 * (0.25 + 0.5) = 0.6875.
float CubicSpline::EvalSpline(float x, int j) const {
	const float dx = At(xOrig, j + 1) - At(xOrig, j);
	const float t = (x - At(xOrig, j)) / dx;
	return (1 - t) * At(yOrig, j) + t * At(yOrig, j + 1) + t * (1 - t) * (At(a, j) * (1 - t) + At(b, j) * t);
}

std::vector<float> CubicSpline::Eval(const std::vector<float>& x) {
	if (a.empty()) {
		throw std::logic_error("Fit must be called before you can evaluate.");
	}
	// Starts the walk over, so each call may begin again at the first knot.
	_lastIndex = 0;
	std::vector<float> y;
	y.reserve(x.size());
	for (float value : x) {
		y.push_back(EvalSpline(value, GetNextXIndex(value)));
	}
	return y;
}

std::vector<float> CubicSpline::EvalSlope(const std::vector<float>& x) {
	if (a.empty()) {
		throw std::logic_error("Fit must be called before you can evaluate.");
	}
	_lastIndex = 0;
	std::vector<float> slopes;
	slopes.reserve(x.size());
	for (float value : x) {
		const int j = GetNextXIndex(value);
		const float dx = At(xOrig, j + 1) - At(xOrig, j);
		const float dy = At(yOrig, j + 1) - At(yOrig, j);
		const float t = (value - At(xOrig, j)) / dx;
		const float aj = At(a, j);
		const float bj = At(b, j);
		// The derivative of EvalSpline by x; the divisions by dx convert from t. At x = 0 in the
		// example it gives 1 + 0.5 = 1.5, the solved slope.
		slopes.push_back(dy / dx + (1 - 2 * t) * (aj * (1 - t) + bj * t) / dx + t * (1 - t) * (bj - aj) / dx);
	}
	return slopes;
}

std::vector<float> CubicSpline::FitAndEval(const std::vector<float>& x, const std::vector<float>& y,
                                           const std::vector<float>& xs, float startSlope, float endSlope) {
	Fit(x, y, startSlope, endSlope);
	return Eval(xs);
}

std::vector<float> CubicSpline::Compute(const std::vector<float>& x, const std::vector<float>& y,
                                        const std::vector<float>& xs, float startSlope, float endSlope) {
	CubicSpline spline;
	return spline.FitAndEval(x, y, xs, startSlope, endSlope);
}

void CubicSpline::NormalizeVector(float& dx, float& dy) {
	const float d = std::sqrt(dx * dx + dy * dy);
	if (d <= std::numeric_limits<float>::denorm_min()) {
		throw std::invalid_argument("The input vector is too small to be normalized.");
	}
	dx /= d;
	dy /= d;
}

void CubicSpline::FitParametric(const std::vector<float>& x, const std::vector<float>& y, int nOutputPoints,
                                std::vector<float>& xs, std::vector<float>& ys, float firstDx, float firstDy,
                                float lastDx, float lastDy) {
	const int n = static_cast<int>(x.size());
	std::vector<float> dists(static_cast<size_t>(n));
	float totalDist = 0;
	// Points (0,0), (3,4), (3,10) get the distances 0, 5 and 11. Neighbouring points must differ,
	// because Fit divides by the gap between knots.
	for (int i = 1; i < n; ++i) {
		const float dx = At(x, i) - At(x, i - 1);
		const float dy = At(y, i) - At(y, i - 1);
		totalDist += std::sqrt(dx * dx + dy * dy);
		dists[static_cast<size_t>(i)] = totalDist;
	}
	// Needs at least two output points; 12 points over a distance of 11 are 1 apart.
	const float dt = totalDist / static_cast<float>(nOutputPoints - 1);
	std::vector<float> times(static_cast<size_t>(nOutputPoints));
	// Rounding in this sum may put the last time slightly past the total distance; GetNextXIndex
	// still places it in the last interval.
	for (int i = 1; i < nOutputPoints; ++i) {
		times[static_cast<size_t>(i)] = times[static_cast<size_t>(i - 1)] + dt;
	}
	if (!std::isnan(firstDx) || !std::isnan(firstDy)) {
		NormalizeVector(firstDx, firstDy);
		firstDx /= dt;
		firstDy /= dt;
	}
	if (!std::isnan(lastDx) || !std::isnan(lastDy)) {
		NormalizeVector(lastDx, lastDy);
		lastDx /= dt;
		lastDy /= dt;
	}
	CubicSpline xSpline;
	xs = xSpline.FitAndEval(dists, x, times, firstDx, lastDx);
	CubicSpline ySpline;
	ys = ySpline.FitAndEval(dists, y, times, firstDy, lastDy);
}

} // namespace Pelkan
