#pragma once

#include <cmath>

namespace Engine {

struct Vector2 {
	float x = 0;
	float y = 0;

	Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
	Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
	Vector2 operator*(float s) const { return {x * s, y * s}; }
	bool operator==(const Vector2&) const = default;
};

struct Vector3 {
	float x = 0;
	float y = 0;
	float z = 0;

	Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
	Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
	Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
	bool operator==(const Vector3&) const = default;
	static Vector3 One() { return {1, 1, 1}; }
};

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty); z is carried by translation alone.
struct Matrix2D {
	float a = 1, b = 0, c = 0, d = 1;
	float tx = 0, ty = 0, tz = 0;

	// Translate, then rotate by degrees about z, then scale: the order of a transform's local values.
	static Matrix2D TRS(Vector3 position, float degrees, Vector3 scale) {
		const double radians = degrees * 3.14159265358979323846 / 180.0;
		const float cs = static_cast<float>(std::cos(radians));
		const float sn = static_cast<float>(std::sin(radians));
		return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y, position.z};
	}

	Matrix2D operator*(const Matrix2D& o) const {
		return {a * o.a + c * o.b,        b * o.a + d * o.b,        a * o.c + c * o.d, b * o.c + d * o.d,
		        a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty, tz + o.tz};
	}

	Vector3 Apply(Vector3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }

	// Null when the map squashes the plane to a line (a zero scale).
	bool Inverse(Matrix2D& out) const {
		const float det = a * d - b * c;
		if (std::fabs(det) < 1e-12f) {
			return false;
		}
		const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
		out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty), -tz};
		return true;
	}
};

} // namespace Engine
