/*
 * Restyles a UI object from the active theme, with variants that apply a colour, a sprite, a
 * template, or sprite and template. Awake lets Initial find the needed component and then
 * registers; a notification looks the element up by id and hands it to SetTheme. The sprite and
 * template steps are static and get the owner and its references as arguments, so the combined
 * variant reuses them without deriving from the other two.
 */
#include "core/themes/ThemeBehaviour.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/Log.h"
#include "core/themes/ThemeManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {

void ThemeBehaviour::Awake() {
	// Has to come before Register, which can call back through ThemeChangedBeforeRegister at once;
	// SetTheme would then find its component reference still empty.
	Initial();
	if (ThemeManager* manager = ThemeManager::Instance()) {
		manager->Register(this);
	}
}

void ThemeBehaviour::OnDestroy() {
	if (ThemeManager::Exists()) {
		ThemeManager::Instance()->UnRegister(this);
	}
}

void ThemeBehaviour::NotifyThemeChanged(bool playAnim) {
	if (id.empty() || !ThemeManager::Exists()) {
		return;
	}
	// A null element stops here and the object keeps its look, so the SetTheme variants read the
	// element without a check of their own.
	if (std::shared_ptr<SkinElement> element = ThemeManager::Instance()->GetSkin(id)) {
		SetTheme(element, playAnim);
	}
}

void ThemeBehaviour::ThemeChangedBeforeRegister() {
	NotifyThemeChanged(false);
}

void ColorThemeBehaviour::Initial() {
	graphic = gameObject()->GetComponent<Engine::Graphic>();
	if (!graphic) {
		Pelkan::Log::Error(TypeName(), "The object has no graphic component: " + gameObject()->Name());
	}
}

void ColorThemeBehaviour::SetTheme(const std::shared_ptr<SkinElement>& themeItem, bool) {
	if (Engine::Graphic* target = graphic.Get()) {
		target->SetColor(themeItem->beginColor);
	}
}

void ImageThemeBehaviour::Initial() {
	image = gameObject()->GetComponent<Engine::Image>();
	if (!image) {
		Pelkan::Log::Error(TypeName(), "The object has no image component: " + gameObject()->Name());
	}
}

void ImageThemeBehaviour::SetTheme(const std::shared_ptr<SkinElement>& themeItem, bool playAnim) {
	ApplySprite(this, image.Get(), themeItem, playAnim);
}

void ImageThemeBehaviour::ApplySprite(Engine::Component* owner, Engine::Image* image,
                                      const std::shared_ptr<SkinElement>& item, bool playAnim) {
	// A sprite already shown starts no second fade. An element without a sprite is not skipped:
	// its null sprite replaces the one shown.
	if (!image || image->sprite() == item->sprite) {
		return;
	}
	if (playAnim && image->gameObject()->ActiveInHierarchy()) {
		Pelkan::AnimHelper::FadeSkinAnim(Engine::RectTransform::Of(owner->gameObject()), image, item->sprite);
	} else {
		image->SetSprite(item->sprite);
	}
}

void PrefabThemeBehaviour::SetTheme(const std::shared_ptr<SkinElement>& themeItem, bool) {
	ApplyPrefab(gameObject(), instantiatedObj, themeItem);
}

void PrefabThemeBehaviour::ApplyPrefab(Engine::GameObject* owner, Engine::Ref<Engine::GameObject>& instantiated,
                                       const std::shared_ptr<SkinElement>& item) {
	if (Engine::GameObject* previous = instantiated.Get()) {
		Engine::GameObject::Destroy(previous);
	}
	// Reset before the template is checked, so an element without one ends with the old decoration
	// gone and no reference to it.
	instantiated = nullptr;
	if (!item->prefab) {
		return;
	}
	if (Engine::GameObject* made = item->prefab(owner)) {
		if (made->Parent() != owner) {
			made->SetParent(owner, false);
		}
		instantiated = made;
	}
}

void CombiThemeBehaviour::Initial() {
	image = gameObject()->GetComponent<Engine::Image>();
	if (!image) {
		Pelkan::Log::Error(TypeName(), "The object has no image component: " + gameObject()->Name());
	}
}

void CombiThemeBehaviour::SetTheme(const std::shared_ptr<SkinElement>& themeItem, bool playAnim) {
	// The two steps are independent: a missing image or an unchanged sprite does not keep the
	// template from being rebuilt.
	ImageThemeBehaviour::ApplySprite(this, image.Get(), themeItem, playAnim);
	PrefabThemeBehaviour::ApplyPrefab(gameObject(), instantiatedObj, themeItem);
}

} // namespace Gridwell
