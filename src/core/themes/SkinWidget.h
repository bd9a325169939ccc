#pragma once

#include "core/themes/IThemeBehaviour.h"
#include "core/themes/Theme.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/VertexHelper.h"

#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

// The base of every themed control: it carries an element id, listens to the theme registry from its
// creation to its destruction, and restyles itself by sprite, object template, a two-colour gradient
// painted into the mesh of the graphic on its object, or all three. Set skinId and skin before the
// object is first activated: registration happens at creation.
class SkinWidget : public Engine::BaseMeshEffect, public IThemeBehaviour {
public:
	// The element id; empty means the control is not themed.
	std::string skinId;
	// The skin in use; the control's own look until a theme replaces it.
	std::shared_ptr<SkinElement> skin = std::make_shared<SkinElement>();
	// The skin in use before the last ChangeSkin.
	std::shared_ptr<SkinElement> _BackupSkin;

	const std::string& SkinId() const { return skinId; }

	// Mesh effect: the gradient of a Color or Combi skin.
	void ModifyMesh(Engine::VertexHelper& mesh) override;

	// Theme listener.
	void NotifyThemeChanged(bool playAnim) override;
	void ThemeChangedBeforeRegister() override;

	// Restyling.
	virtual void RenewBySprite(std::shared_ptr<const Engine::Sprite> sprite, bool playAnim) = 0;
	virtual void RenewByPrefab(const Engine::ObjectTemplate& prefab) = 0;
	// Has the graphic rebuild its mesh, so ModifyMesh paints the gradient.
	virtual void RenewByColor(const std::shared_ptr<SkinElement>& element, bool playAnim);
	// Looks the element up in the active theme; a missing element leaves the look unchanged.
	virtual void ThemeChanged(bool playAnim);
	virtual void ChangeSkin(std::shared_ptr<SkinElement> element, bool playAnim);
	void Refresh(bool playAnim);
	// Back to the skin before the last ChangeSkin, without animation.
	void RecoverySkin();
	// Recolours a triangle vertex list along the skin's direction.
	void ModifyVertices(std::vector<Engine::UIVertex>& vertices) const;

protected:
	void Awake() override;
	void OnDestroy() override;

	// Registered with the registry under the rule of creation and destruction.
	bool Themed() const;
	// Destroys the previous template object and builds the new one under this control.
	static void RebuildPrefab(Engine::GameObject* owner, Engine::Ref<Engine::GameObject>& instantiated,
	                          const Engine::ObjectTemplate& prefab);
};

} // namespace Gridwell
