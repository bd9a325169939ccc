/*
 * Runs a themed button: a click walks the ordered listener list, whose default entry plays the
 * sound and the scale animation, while press and release drive a delayed swap to pressedSkin and
 * back. OnPointerDown sets _NeedChangeSkin and starts the LongPress wait;
 * _SkinHasChangedWhenPointDown tells OnPointerUp whether there is a swap to undo. Skin changes
 * come through SkinWidget, which calls the Renew methods here. SetActive and SetCanvas both work
 * on the alpha of the one cached canvas group.
 */
#include "core/themes/KvButton.h"

#include "core/anim/AnimHelper.h"
#include "core/framework/Log.h"
#include "core/framework/SoundManager.h"
#include "core/themes/KvText.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace Gridwell {

void KvButton::Awake() {
	// Found before SkinWidget::Awake, since registering there can apply the active theme at once
	// and RenewBySprite does nothing without the image.
	if (!backgroundImage) {
		backgroundImage = gameObject()->GetComponent<Engine::Image>();
	}
	// Added before Initial runs, so listeners that a derived button adds there come after the
	// sound and animation.
	_ActionList.push_back([this] { DefaultListener(); });
	SkinWidget::Awake();
	Initial();
}

Engine::RectTransform* KvButton::RectT() const {
	return Engine::RectTransform::Of(gameObject());
}

bool KvButton::ActiveSelf() const {
	return gameObject() && !gameObject()->IsDestroyed() && gameObject()->ActiveSelf() &&
	       gameObject()->ActiveInHierarchy();
}

Engine::CanvasGroup* KvButton::CG() {
	// The flag records the lookup, not its result, so a button without a canvas group searches
	// once; a group added after that first call is not noticed.
	if (!canvasGroupLookedUp) {
		_CG = gameObject()->GetComponent<Engine::CanvasGroup>();
		canvasGroupLookedUp = true;
	}
	return _CG.Get();
}

void KvButton::AddListener(std::function<void()> callback) {
	if (callback) {
		_ActionList.push_back(std::move(callback));
	}
}

void KvButton::RemoveAllListeners() {
	_ActionList.clear();
	_ActionList.push_back([this] { DefaultListener(); });
}

void KvButton::InvokeClick() {
	// Tested once per click here: a listener that turns interactable off does not stop the
	// listeners after it.
	if (!interactable) {
		return;
	}
	// By index with the length read again each step, so a listener added by a listener runs too.
	for (size_t i = 0; i < _ActionList.size(); ++i) {
		// Calls a copy, because a listener may add to or clear the list, which would move or
		// destroy the stored function while it runs.
		std::function<void()> action = _ActionList[i];
		action();
	}
}

void KvButton::SetCanvas(float alpha) {
	if (Engine::CanvasGroup* group = CG()) {
		group->alpha = alpha;
	}
}

void KvButton::OnPointerClick(Engine::PointerEventData&) {
	InvokeClick();
}

void KvButton::DefaultListener() {
	if (interactable && !soundId.empty() && Pelkan::SoundManager::Exists()) {
		Pelkan::SoundManager::Instance()->Play(soundId);
	}
	if (interactable && gameObject()->ActiveSelf() && animType != AnimType::None) {
		Engine::Transform* target = transform();
		// Each direction takes the full duration: with ratio 1.2 and duration 0.1 the button grows
		// to 1.2 in 0.1 s, then returns to 1.0 in another 0.1 s.
		const double half = duration;
		if (auto grow = Engine::TransformTweens::Scale(target, ratio, half)) {
			grow->OnComplete([target, half] { Engine::TransformTweens::Scale(target, 1.0f, half); });
		}
	}
}

// A pressed skin counts only when it has something to show: Resource needs a sprite and Prefab a
// template, while Color and Combi pass without a further check.
bool KvButton::HasUsablePressedSkin() const {
	if (!pressedSkin || pressedSkin->skinType == SkinType::None) {
		return false;
	}
	if (pressedSkin->skinType == SkinType::Resource && !pressedSkin->sprite) {
		return false;
	}
	return !(pressedSkin->skinType == SkinType::Prefab && !pressedSkin->prefab);
}

void KvButton::OnPointerDown(Engine::PointerEventData&) {
	if (!HasUsablePressedSkin()) {
		return;
	}
	_NeedChangeSkin = true;
	StartCoroutine(LongPress());
}

Engine::Routine KvButton::LongPress() {
	co_await Engine::Wait::Seconds(0.3);
	// Read again after the wait, since OnPointerUp may have cleared the flag in the meantime.
	if (_NeedChangeSkin) {
		Pelkan::Log::Info(TypeName(), "长按换肤");
		_SkinHasChangedWhenPointDown = true;
		ChangeSkin(pressedSkin, false);
	}
}

void KvButton::OnPointerUp(Engine::PointerEventData&) {
	_NeedChangeSkin = false;
	if (pressedSkin && pressedSkin->skinType != SkinType::None && _SkinHasChangedWhenPointDown) {
		RecoverySkin();
		_SkinHasChangedWhenPointDown = false;
	}
}

void KvButton::ThemeChanged(bool playAnim) {
	// Only the theme route is blocked; a direct ChangeSkin, such as the one in LongPress, still
	// restyles the button.
	if (acceptChangeSkin) {
		SkinWidget::ThemeChanged(playAnim);
	}
}

void KvButton::RenewBySprite(std::shared_ptr<const Engine::Sprite> sprite, bool playAnim) {
	Engine::Image* image = backgroundImage.Get();
	if (!image || image->sprite() == sprite) {
		return;
	}
	if (playAnim && image->gameObject()->ActiveInHierarchy()) {
		Pelkan::AnimHelper::FadeSkinAnim(RectT(), image, std::move(sprite));
	} else {
		image->SetSprite(std::move(sprite));
	}
}

void KvButton::RenewByPrefab(const Engine::ObjectTemplate& prefab) {
	RebuildPrefab(gameObject(), instantiatedObj, prefab);
}

void KvButton::RenewByColor(const std::shared_ptr<SkinElement>&, bool) {
	if (Engine::Image* image = backgroundImage.Get()) {
		image->SetVerticesDirty();
	}
}

void KvButton::SetActive(bool show, bool playAnim) {
	Engine::GameObject* object = gameObject();
	Engine::CanvasGroup* group = CG();
	// A fade still running belongs to an earlier call; left alone, a hide's fade would deactivate the
	// button after a later show.
	const bool wasFading = group && Engine::Tweens::Kill(group) > 0;
	if (show) {
		if (playAnim && group) {
			// A button already on screen with a non-zero alpha and no fade just stopped has
			// nothing to animate; otherwise the fade in starts again from 0.
			if (ActiveSelf() && std::fabs(group->alpha) > 0.001f && !wasFading) {
				return;
			}
			group->alpha = 0;
			if (!object->ActiveSelf()) {
				object->SetActive(true);
			}
			if (auto fade = Engine::UiTweens::Fade(group, 1.0f, 0.2)) {
				fade->SetUnscaled();
			}
		} else {
			// The stopped fade may have left the alpha partway, say at 0.4, so it is set to full
			// here.
			if (group && wasFading) {
				group->alpha = 1;
			}
			object->SetActive(true);
		}
		return;
	}
	if (!ActiveSelf()) {
		return;
	}
	if (playAnim && group) {
		// The completion runs after the 0.2 s fade, so it holds a Ref and asks again whether the
		// object is still there.
		Engine::Ref<Engine::GameObject> target(object);
		if (auto fade = Engine::UiTweens::Fade(group, 0.0f, 0.2)) {
			fade->SetUnscaled().OnComplete([target] {
				if (Engine::GameObject* hidden = target.Get()) {
					hidden->SetActive(false);
				}
			});
		}
	} else {
		object->SetActive(false);
	}
}

} // namespace Gridwell
