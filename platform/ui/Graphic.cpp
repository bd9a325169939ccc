/*
 * Builds a graphic's mesh lazily and caches it in two stages. Mesh() rebuilds the local vertices
 * when they are marked dirty or the rectangle changed, and DrawMesh converts them to screen
 * vertices when the mesh, transform, tint, alpha or screen height differ from the last draw.
 * meshVersion ties the stages together: each rebuild raises it, which outdates the screen vertices
 * and lets PrepareOnce run again. Setters and mesh effects only leave marks for the next draw or
 * layout pass.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

void VertexHelper::Bounds(Vector2& min, Vector2& max) const {
	if (vertices.empty()) {
		min = max = {};
		return;
	}
	// Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
	min = max = vertices.front().position;
	for (const UIVertex& v : vertices) {
		min = {std::min(min.x, v.position.x), std::min(min.y, v.position.y)};
		max = {std::max(max.x, v.position.x), std::max(max.y, v.position.y)};
	}
}

void BaseMeshEffect::OnEnable() {
	SetDirty();
}

void BaseMeshEffect::OnDisable() {
	SetDirty();
}

void BaseMeshEffect::SetDirty() {
	for (Graphic* graphic : gameObject()->GetComponents<Graphic>()) {
		graphic->SetVerticesDirty();
	}
}

RectTransform* Graphic::rectTransform() const {
	return RectTransform::Of(gameObject());
}

void Graphic::SetColor(Color value) {
	if (value != tint) {
		// The colour is baked into the vertices, so the mesh must be rebuilt, but no size depends
		// on it and the layout is left alone.
		tint = value;
		meshDirty = true;
	}
}

void Graphic::SetLayoutDirty() {
	RectTransform* rect = rectTransform();
	if (!rect) {
		return;
	}
	// The parent is marked too, since a layout group there may size or place this graphic. The
	// cast gives null when the parent is not a RectTransform.
	auto* parent = dynamic_cast<RectTransform*>(rect->Parent());
	LayoutRebuilder::MarkLayoutForRebuild(rect);
	if (parent) {
		LayoutRebuilder::MarkLayoutForRebuild(parent);
	}
}

void Graphic::SetAllDirty() {
	meshDirty = true;
	SetLayoutDirty();
}

void Graphic::OnEnable() {
	SetAllDirty();
}

void Graphic::OnDisable() {
	SetLayoutDirty();
}

void Graphic::OnPopulateMesh(VertexHelper& out) {
	const RectF r = rectTransform() ? rectTransform()->rect() : RectF{};
	const Color c = color();
	// v runs against y: 1 on the bottom edge, 0 on the top edge.
	out.AddQuad({{{r.x, r.y}, c, 0, 1},
	             {{r.x, r.y + r.height}, c, 0, 0},
	             {{r.x + r.width, r.y + r.height}, c, 1, 0},
	             {{r.x + r.width, r.y}, c, 1, 1}});
}

const VertexHelper& Graphic::Mesh() {
	// The rectangle is part of the mesh, and a layout change resizes it without telling the graphic.
	const RectF now = rectTransform() ? rectTransform()->rect() : RectF{};
	if (!meshDirty && now.x == builtFor.x && now.y == builtFor.y && now.width == builtFor.width &&
	    now.height == builtFor.height) {
		return mesh;
	}
	builtFor = now;
	mesh.Clear();
	OnPopulateMesh(mesh);
	// Effects run in component order, each one working on the result of those before it.
	for (const auto& component : gameObject()->Components()) {
		if (auto* effect = dynamic_cast<BaseMeshEffect*>(component.get()); effect && effect->IsActiveAndEnabled()) {
			effect->ModifyMesh(mesh);
		}
	}
	// Cleared last, so a dirty mark set during the build does not cause another one.
	meshDirty = false;
	++meshVersion;
	return mesh;
}

void Graphic::Draw(Renderer& renderer, float screenHeight, float alpha) {
	const VertexHelper& built = Mesh();
	DrawMesh(renderer, built, MainTexture(renderer), screenHeight, alpha, 0, built.indices.size());
}

void Graphic::Prepare(Renderer& renderer) {
	// The mesh waits for the draw: a hidden object's mesh effects do not run, so a mesh built now would
	// come out without them.
	MainTexture(renderer);
}

bool Graphic::PrepareOnce(Renderer& renderer) {
	// preparedVersion starts at 0 and meshVersion at 1, so the first call does prepare. A dirty
	// mark alone does not change the version; only a rebuild does.
	if (preparedVersion == meshVersion) {
		return false;
	}
	Prepare(renderer);
	// Read after Prepare, so a rebuild made inside an override is counted as prepared.
	preparedVersion = meshVersion;
	return true;
}

void Graphic::DrawMesh(Renderer& renderer, const VertexHelper& built, const Texture* texture, float screenHeight,
                       float alpha, size_t firstIndex, size_t indexCount) {
	RectTransform* rect = rectTransform();
	if (!rect || built.vertices.empty() || indexCount == 0) {
		return;
	}
	const Matrix2D world = rect->LocalToWorld();
	// Only the graphic's own mesh can match. Another mesh passed in is stored under version 0,
	// which meshVersion does not start from, so it is converted at each call.
	const bool same = &built == &mesh && screenVersion == meshVersion && screenAlpha == alpha &&
	                  screenHeightUsed == screenHeight && screenTint == stateTint && world.a == screenMatrix.a &&
	                  world.b == screenMatrix.b && world.c == screenMatrix.c && world.d == screenMatrix.d &&
	                  world.tx == screenMatrix.tx && world.ty == screenMatrix.ty;
	if (!same) {
		screenVertices.clear();
		screenVertices.reserve(built.vertices.size());
		// All vertices are converted even when only a part is drawn: the indices refer to the
		// whole mesh, and further parts of the own mesh reuse the result.
		for (const UIVertex& v : built.vertices) {
			const Vector3 p = world.Apply({v.position.x, v.position.y, 0});
			const Color c{v.color.r * stateTint.r, v.color.g * stateTint.g, v.color.b * stateTint.b,
			              v.color.a * stateTint.a * alpha};
			// Turns y from bottom-up to top-down: with a height of 720, y 100 becomes 620.
			screenVertices.push_back({p.x, screenHeight - p.y, c, v.u, v.v});
		}
		screenVersion = &built == &mesh ? meshVersion : 0;
		screenMatrix = world;
		screenAlpha = alpha;
		screenHeightUsed = screenHeight;
		screenTint = stateTint;
	}
	if (firstIndex == 0 && indexCount == built.indices.size()) {
		renderer.DrawTriangles(screenVertices, built.indices, texture, blend);
		return;
	}
	std::vector<int> part(built.indices.begin() + static_cast<std::ptrdiff_t>(firstIndex),
	                      built.indices.begin() + static_cast<std::ptrdiff_t>(firstIndex + indexCount));
	renderer.DrawTriangles(screenVertices, part, texture, blend);
}

bool Graphic::Raycast(Vector2 screenPoint) const {
	const RectTransform* rect = rectTransform();
	return rect && rect->ContainsScreenPoint(screenPoint);
}

} // namespace Engine
