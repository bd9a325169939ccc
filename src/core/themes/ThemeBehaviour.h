#pragma once

#include "core/framework/BaseBehaviour.h"
#include "core/themes/IThemeBehaviour.h"
#include "core/themes/Theme.h"
#include "platform/scene/Ref.h"

#include <memory>
#include <string>

namespace Engine {
class Graphic;
class Image;
} // namespace Engine

namespace Gridwell {

// Makes one property of a UI object follow the active theme: its colour, its image, a decoration built
// from a template, or image and decoration. Registered from creation to destruction whatever its id;
// set id before the object is first activated.
class ThemeBehaviour : public Pelkan::BaseBehaviour, public IThemeBehaviour {
public:
	// The element id; empty means nothing ever changes.
	std::string id;

	void NotifyThemeChanged(bool playAnim) override;
	void ThemeChangedBeforeRegister() override;
	// Set-up run at creation, before registration.
	virtual void Initial() {}
	// Applies the element; the element's skinType is not consulted.
	virtual void SetTheme(const std::shared_ptr<SkinElement>& themeItem, bool playAnim) = 0;

protected:
	void Awake() override;
	void OnDestroy() override;
};

// Colours the graphic (image or text) of its object with the element's begin colour.
class ColorThemeBehaviour : public ThemeBehaviour {
public:
	Engine::Ref<Engine::Graphic> graphic;

	void Initial() override;
	void SetTheme(const std::shared_ptr<SkinElement>& themeItem, bool playAnim) override;
};

// Shows the element's sprite on the image of its object, cross-faded when animated.
class ImageThemeBehaviour : public ThemeBehaviour {
public:
	Engine::Ref<Engine::Image> image;

	void Initial() override;
	void SetTheme(const std::shared_ptr<SkinElement>& themeItem, bool playAnim) override;

	// Shared with the combined variant.
	static void ApplySprite(Engine::Component* owner, Engine::Image* image, const std::shared_ptr<SkinElement>& item,
	                        bool playAnim);
};

// Builds the element's template as a child, replacing the one built before.
class PrefabThemeBehaviour : public ThemeBehaviour {
public:
	Engine::Ref<Engine::GameObject> instantiatedObj;

	void SetTheme(const std::shared_ptr<SkinElement>& themeItem, bool playAnim) override;

	static void ApplyPrefab(Engine::GameObject* owner, Engine::Ref<Engine::GameObject>& instantiated,
	                        const std::shared_ptr<SkinElement>& item);
};

// The sprite, then the template.
class CombiThemeBehaviour : public ThemeBehaviour {
public:
	Engine::Ref<Engine::Image> image;
	Engine::Ref<Engine::GameObject> instantiatedObj;

	void Initial() override;
	void SetTheme(const std::shared_ptr<SkinElement>& themeItem, bool playAnim) override;
};

} // namespace Gridwell
