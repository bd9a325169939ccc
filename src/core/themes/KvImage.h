#pragma once

#include "core/themes/SkinWidget.h"
#include "platform/base/Event.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Image;
}

namespace Gridwell {

// A themed image, with a hook after each skin change for features that redraw more than the image.
class KvImage : public SkinWidget {
public:
	// The image showing the skin; the one on the same object when not set, found on first use.
	Engine::Ref<Engine::Image> backgroundImage;
	Engine::Ref<Engine::GameObject> instantiatedObj;
	// Raised with the new skin after every ChangeSkin.
	Engine::Event<std::shared_ptr<SkinElement>> ChangeSkinAction;

	void RenewBySprite(std::shared_ptr<const Engine::Sprite> sprite, bool playAnim) override;
	void RenewByPrefab(const Engine::ObjectTemplate& prefab) override;
	void ChangeSkin(std::shared_ptr<SkinElement> element, bool playAnim) override;

private:
	Engine::Image* BackgroundImage();
};

} // namespace Gridwell
