#pragma once

namespace Engine {

// Where content sits in a box, rows top to bottom.
enum class TextAnchor {
	UpperLeft,
	UpperCenter,
	UpperRight,
	MiddleLeft,
	MiddleCenter,
	MiddleRight,
	LowerLeft,
	LowerCenter,
	LowerRight
};

// Inner margins of a layout group, in canvas units.
struct RectOffset {
	int left = 0;
	int right = 0;
	int top = 0;
	int bottom = 0;
	int horizontal() const { return left + right; }
	int vertical() const { return top + bottom; }
};

// 0, 0.5 or 1: the fraction of spare room before the content along an axis (0 = x; y counts from the top).
inline float AlignmentOnAxis(TextAnchor anchor, int axis) {
	const int value = static_cast<int>(anchor);
	return axis == 0 ? (value % 3) * 0.5f : (value / 3) * 0.5f;
}

} // namespace Engine
