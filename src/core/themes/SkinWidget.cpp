/*
 * Keeps a control's current skin and turns each change into calls on the control's Renew methods.
 * A theme change goes from NotifyThemeChanged to ThemeChanged, which looks up skinId, then to
 * ChangeSkin, which keeps the old skin as backup, and to Refresh, which picks the steps by skin
 * type. For a gradient, Refresh only marks the mesh dirty; the colours are painted when the mesh
 * is rebuilt and ModifyMesh runs.
 */
#include "core/themes/SkinWidget.h"

#include "core/themes/ThemeManager.h"
#include "core/themes/VertexGradient.h"
#include "platform/scene/GameObject.h"

namespace Gridwell {

// A control whose own skin has type None is not registered by Awake, even with an id. A default
// SkinElement has type Resource and passes.
bool SkinWidget::Themed() const {
	return !skinId.empty() && skin && skin->skinType != SkinType::None;
}

void SkinWidget::Awake() {
	if (!Themed()) {
		return;
	}
	if (ThemeManager* manager = ThemeManager::Instance()) {
		manager->Register(this);
	}
}

// Unregistered whatever the skin became since creation, so no destroyed control stays in the list.
void SkinWidget::OnDestroy() {
	if (ThemeManager::Exists()) {
		ThemeManager::Instance()->UnRegister(this);
	}
}

void SkinWidget::NotifyThemeChanged(bool playAnim) {
	ThemeChanged(playAnim);
}

void SkinWidget::ThemeChangedBeforeRegister() {
	ThemeChanged(false);
}

void SkinWidget::ThemeChanged(bool playAnim) {
	if (skinId.empty() || !ThemeManager::Exists()) {
		return;
	}
	if (std::shared_ptr<SkinElement> element = ThemeManager::Instance()->GetSkin(skinId)) {
		ChangeSkin(std::move(element), playAnim);
	}
}

void SkinWidget::ChangeSkin(std::shared_ptr<SkinElement> element, bool playAnim) {
	// The backup is one level deep: going from skin A to B to C leaves B here, and A is no longer
	// held.
	_BackupSkin = skin;
	skin = std::move(element);
	Refresh(playAnim);
}

void SkinWidget::RecoverySkin() {
	// Bypasses ChangeSkin, so the backup stays as it is and an override such as KvImage's, with
	// its event, does not run.
	skin = _BackupSkin;
	Refresh(false);
}

void SkinWidget::Refresh(bool playAnim) {
	if (!skin) {
		return;
	}
	switch (skin->skinType) {
	case SkinType::None:
		break;
	case SkinType::Color:
		RenewByColor(skin, playAnim);
		break;
	case SkinType::Resource:
		RenewBySprite(skin->sprite, playAnim);
		break;
	case SkinType::Prefab:
		RenewByPrefab(skin->prefab);
		break;
	case SkinType::Combi: {
		// Keep the skin alive through the three steps; a step may swap it.
		std::shared_ptr<SkinElement> current = skin;
		RenewBySprite(current->sprite, playAnim);
		RenewByPrefab(current->prefab);
		RenewByColor(current, playAnim);
		break;
	}
	}
}

void SkinWidget::RenewByColor(const std::shared_ptr<SkinElement>&, bool) {
	if (auto* graphic = gameObject()->GetComponent<Engine::Graphic>()) {
		graphic->SetVerticesDirty();
	}
}

void SkinWidget::ModifyMesh(Engine::VertexHelper& mesh) {
	if (!skin || (skin->skinType != SkinType::Color && skin->skinType != SkinType::Combi) || !IsActiveAndEnabled() ||
	    mesh.vertices.empty()) {
		return;
	}
	// Expands the indexed mesh to one vertex per index, so each triangle owns its three corners. A
	// quad with 4 vertices and 6 indices becomes 6 vertices, and the loop below adds them back as
	// two triangles.
	std::vector<Engine::UIVertex> triangles;
	triangles.reserve(mesh.indices.size());
	for (int index : mesh.indices) {
		triangles.push_back(mesh.vertices[static_cast<size_t>(index)]);
	}
	ModifyVertices(triangles);
	mesh.Clear();
	for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
		const int first = mesh.AddVert(triangles[i]);
		mesh.AddVert(triangles[i + 1]);
		mesh.AddVert(triangles[i + 2]);
		mesh.AddTriangle(first, first + 1, first + 2);
	}
}

void SkinWidget::ModifyVertices(std::vector<Engine::UIVertex>& vertices) const {
	if (!skin || !IsActiveAndEnabled() || vertices.empty()) {
		return;
	}
	Pelkan::PaintGradient(vertices, skin->endColor, skin->beginColor, skin->colorScale,
	                      skin->direction == Direction::Vertical);
}

void SkinWidget::RebuildPrefab(Engine::GameObject* owner, Engine::Ref<Engine::GameObject>& instantiated,
                               const Engine::ObjectTemplate& prefab) {
	if (Engine::GameObject* previous = instantiated.Get()) {
		Engine::GameObject::Destroy(previous);
	}
	// Cleared before the template is tried, so an empty template, or one that returns null, leaves
	// no reference to the destroyed object.
	instantiated = Engine::Ref<Engine::GameObject>();
	if (!prefab) {
		return;
	}
	if (Engine::GameObject* made = prefab(owner)) {
		if (made->Parent() != owner) {
			made->SetParent(owner, false);
		}
		instantiated = Engine::Ref<Engine::GameObject>(made);
	}
}

} // namespace Gridwell
