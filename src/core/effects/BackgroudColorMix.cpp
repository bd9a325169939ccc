/*
 * Each setter stores its value and marks the graphic dirty, so that the next mesh rebuild runs
 * ModifyMesh, which hands the vertices to PaintGradient with the new colours.
 */
#include "core/effects/BackgroudColorMix.h"

#include "core/themes/VertexGradient.h"

namespace Pelkan {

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
	PaintGradient(mesh.vertices, _buttomColor, _topColor, _colorScale, true);
}

} // namespace Pelkan
