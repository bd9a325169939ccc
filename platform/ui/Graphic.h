#pragma once

#include "platform/render/Color.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Component.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/VertexHelper.h"

#include <vector>

namespace Engine {

class Graphic;
class RectTransform;

// A component that rewrites the mesh of the graphic on its object (a colour gradient, a shadow) after
// the graphic builds it and before it is drawn.
class BaseMeshEffect : public Component {
public:
	virtual void ModifyMesh(VertexHelper& mesh) = 0;

protected:
	void OnEnable() override;
	void OnDisable() override;
	// Tells the graphic to rebuild (after a setting of the effect changed).
	void SetDirty();
};

// A drawable UI element over its rectangle: colour, whether it catches pointer rays, and a mesh built
// when something changed (kept otherwise). Drawn by the UI in tree order, back to front.
class Graphic : public Component, public ILayoutElement {
public:
	Color color() const { return tint; }
	void SetColor(Color value);
	bool raycastTarget() const { return catchesRays; }
	void SetRaycastTarget(bool value) { catchesRays = value; }

	// How it mixes with what is below: additive for light and shine effects, multiply for shade.
	BlendMode blendMode() const { return blend; }
	void SetBlendMode(BlendMode value) { blend = value; }
	// A second colour multiplied in when drawn, for a control's state tint; it leaves color() alone.
	Color rendererColor() const { return stateTint; }
	void SetRendererColor(Color value) { stateTint = value; }

	RectTransform* rectTransform() const;
	// The mesh changes next time it is drawn; the layout when the layout phase runs.
	void SetVerticesDirty() { meshDirty = true; }
	void SetLayoutDirty();
	void SetAllDirty();

	// Draws with the given screen height (for the y flip) and the alpha of the groups above.
	virtual void Draw(Renderer& renderer, float screenHeight, float alpha);
	// Makes the textures the first draw would, so that draw finds them made.
	virtual void Prepare(Renderer& renderer);
	// Prepare, unless done already for the mesh as it stands; true when it did.
	bool PrepareOnce(Renderer& renderer);
	// Whether a screen point (origin bottom left) hits it; masks are checked by the caller.
	virtual bool Raycast(Vector2 screenPoint) const;
	// The mesh in local units, rebuilt when dirty (with the effects applied).
	const VertexHelper& Mesh();

protected:
	void OnEnable() override;
	void OnDisable() override;

	virtual void OnPopulateMesh(VertexHelper& mesh);
	virtual const Texture* MainTexture(Renderer& renderer) { return nullptr; }
	// Draws part of a mesh (indices [first, first + count)) with a texture.
	void DrawMesh(Renderer& renderer, const VertexHelper& mesh, const Texture* texture, float screenHeight, float alpha,
	              size_t firstIndex, size_t indexCount);

private:
	Color tint = Color::White();
	BlendMode blend = BlendMode::Alpha;
	Color stateTint = Color::White();
	bool catchesRays = true;
	bool meshDirty = true;
	VertexHelper mesh;
	RectF builtFor;
	// Screen vertices are kept while the mesh, the place on screen, the tint and the alpha stay the same.
	std::vector<Vertex> screenVertices;
	uint64_t meshVersion = 1;
	uint64_t preparedVersion = 0;
	uint64_t screenVersion = 0;
	Matrix2D screenMatrix;
	float screenAlpha = -1;
	float screenHeightUsed = -1;
	Color screenTint;
};

} // namespace Engine
