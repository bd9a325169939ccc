/*
 * Shows a skin on an image, by sprite or by template, and tells subscribers about the change.
 * SkinWidget::ChangeSkin stores the skin and calls back into the Renew methods here before the
 * event is raised.
 */
#include "core/themes/KvImage.h"

#include "core/anim/AnimHelper.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Gridwell {

Engine::Image* KvImage::BackgroundImage() {
	if (!backgroundImage) {
		backgroundImage = gameObject()->GetComponent<Engine::Image>();
	}
	return backgroundImage.Get();
}

void KvImage::RenewBySprite(std::shared_ptr<const Engine::Sprite> sprite, bool playAnim) {
	Engine::Image* image = BackgroundImage();
	if (!image || image->sprite() == sprite) {
		return;
	}
	// An image that is not active in the hierarchy takes the sprite directly, even when animation
	// is asked for.
	if (playAnim && image->gameObject()->ActiveInHierarchy()) {
		Pelkan::AnimHelper::FadeSkinAnim(Engine::RectTransform::Of(gameObject()), image, std::move(sprite));
	} else {
		image->SetSprite(std::move(sprite));
	}
}

void KvImage::RenewByPrefab(const Engine::ObjectTemplate& prefab) {
	RebuildPrefab(gameObject(), instantiatedObj, prefab);
}

void KvImage::ChangeSkin(std::shared_ptr<SkinElement> element, bool playAnim) {
	// Passed as a copy, not moved, because the event below still needs the element.
	SkinWidget::ChangeSkin(element, playAnim);
	if (!ChangeSkinAction.Empty()) {
		ChangeSkinAction.Invoke(element);
	}
}

} // namespace Gridwell
