/*
 * Recolours a mesh with a vertical gradient: each vertex gets a colour between the bottom and the
 * top one according to its height. The setters store a value and call SetDirty; ModifyMesh reads
 * the stored values when it is handed a mesh.
 */
#include "core/BackgroudColorMix.h"

#include <algorithm>
#include <cmath>

namespace Pelkan {

namespace {

// Clamps to 0..1 and snaps to the nearest of 256 levels: 0.5 gives 127.5, rounded to 128, so
// 128/255.
float Channel(float value) {
	return std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

Engine::Color Lerp(Engine::Color from, Engine::Color to, float t) {
	return {Channel(from.r + (to.r - from.r) * t), Channel(from.g + (to.g - from.g) * t),
	        Channel(from.b + (to.b - from.b) * t), Channel(from.a + (to.a - from.a) * t)};
}

} // namespace

void BackgroudColorMix::SetTopColor(Engine::Color value) {
	_topColor = value;
	SetDirty();
}

void BackgroudColorMix::SetButtomColor(Engine::Color value) {
	_buttomColor = value;
	SetDirty();
}

void BackgroudColorMix::SetMix(bool value) {
	_mix = value;
	SetDirty();
}

void BackgroudColorMix::ModifyMesh(Engine::VertexHelper& mesh) {
	if (!_mix || mesh.vertices.empty()) {
		return;
	}
	float bottom = mesh.vertices.front().position.y;
	float top = bottom;
	for (const Engine::UIVertex& vertex : mesh.vertices) {
		bottom = std::min(bottom, vertex.position.y);
		top = std::max(top, vertex.position.y);
	}
	const float extent = top - bottom;
	for (Engine::UIVertex& vertex : mesh.vertices) {
		// A mesh of no height takes t = 0, which avoids dividing by zero. _colorScale then shifts
		// the blend: t = 0.5 with a shift of 0.25 goes 0.75 of the way to the top colour.
		const float t = extent > 0 ? (vertex.position.y - bottom) / extent : 0.0f;
		vertex.color = Lerp(_buttomColor, _topColor, std::clamp(t + _colorScale, 0.0f, 1.0f));
	}
}

} // namespace Pelkan
