#pragma once

#include "platform/render/Color.h"
#include "platform/ui/Graphic.h"

namespace Pelkan {

// Paints the graphic on its object with a vertical two-colour gradient, bottom colour at the lowest
// vertex and top colour at the highest, shifted by _colorScale; only while _mix is set. The colours are
// stored as 8-bit channels, replacing the vertices' own.
class BackgroudColorMix : public Engine::BaseMeshEffect {
public:
	// Set on the component.
	Engine::Color _topColor = Engine::Color::White();
	Engine::Color _buttomColor = Engine::Color::White();
	// Added to the gradient position before it is clamped to 0..1.
	float _colorScale = 0;
	bool _mix = false;

	Engine::Color TopColor() const { return _topColor; }
	void SetTopColor(Engine::Color value);
	Engine::Color ButtomColor() const { return _buttomColor; }
	void SetButtomColor(Engine::Color value);
	bool Mix() const { return _mix; }
	void SetMix(bool value);

	void ModifyMesh(Engine::VertexHelper& mesh) override;
};

} // namespace Pelkan
