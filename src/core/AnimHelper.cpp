/*
 * Shows and hides objects by tweening their scale or the alpha of their canvas group. Each helper
 * first kills the tweens it owns on the object, then starts new ones, so the latest request wins.
 * Completion callbacks hold a Ref and look the object up again, because it may be destroyed while
 * a tween runs.
 */
#include "core/AnimHelper.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"

namespace Pelkan {

namespace {

// The helpers' tweens have the object as their target, so a new show or hide can replace them without
// touching tweens that others run on the same transform or group.
template <class TweenPtr>
TweenPtr Owned(Engine::GameObject* obj, TweenPtr tween) {
	if (tween) {
		tween->SetTarget(obj);
	}
	return tween;
}

} // namespace

void AnimHelper::AnimShowByZoom(Engine::GameObject* obj) {
	AnimShowByZoom(obj, {0.7f, 0.7f, 0.7f}, 0.2f, 0);
}

void AnimHelper::AnimShowByZoom(Engine::GameObject* obj, Engine::Vector3 begin, float duration, float delay) {
	if (!obj) {
		return;
	}
	Engine::Tweens::Kill(obj);
	Engine::Transform* transform = obj->GetTransform();
	Engine::Ref<Engine::GameObject> ref(obj);
	// The brief first tween sets the starting scale before the object is activated, so it does not
	// flash at its old size.
	Owned(obj, Engine::TransformTweens::Scale(transform, begin, 0.01))->OnComplete([ref, duration, delay] {
		Engine::GameObject* live = ref.Get();
		if (!live) {
			return;
		}
		live->SetActive(true);
		auto grow = Owned(live, Engine::TransformTweens::Scale(live->GetTransform(), Engine::Vector3::One(), duration));
		grow->SetEase(Engine::Ease::Linear).SetUnscaled();
		// The delay holds the growth, not the activation: the object waits at the begin scale.
		if (delay > 0) {
			grow->SetDelay(delay);
		}
	});
}

void AnimHelper::AnimShowByFade(Engine::GameObject* obj, float beginValue, float duration) {
	if (!obj) {
		return;
	}
	auto* group = obj->GetComponent<Engine::CanvasGroup>();
	// Without a canvas group there is nothing to fade, so the object appears at once.
	if (!group) {
		obj->SetActive(true);
		return;
	}
	Engine::Tweens::Kill(obj);
	if (!obj->ActiveSelf()) {
		// Cleared before activation so that an old alpha does not show.
		group->alpha = 0;
		obj->SetActive(true);
	}
	auto fade = Owned(obj, Engine::UiTweens::Fade(group, 1.0f, duration));
	// Starts from beginValue even if the object is already visible: 0.3 runs from 0.3 to 1.
	fade->From(beginValue).SetUnscaled();
}

void AnimHelper::AnimHideByFade(Engine::GameObject* obj, float duration) {
	if (!obj) {
		return;
	}
	auto* group = obj->GetComponent<Engine::CanvasGroup>();
	if (!group) {
		obj->SetActive(false);
		return;
	}
	Engine::Tweens::Kill(obj);
	Engine::Ref<Engine::GameObject> ref(obj);
	Owned(obj, Engine::UiTweens::Fade(group, 0.0f, duration))->SetUnscaled().OnComplete([ref] {
		if (Engine::GameObject* live = ref.Get()) {
			// The alpha stays at 0 after hiding; AnimShowByFade brings it back to 1.
			live->SetActive(false);
		}
	});
}

void AnimHelper::AnimHide(Engine::GameObject* obj, float duration) {
	if (!obj || !obj->ActiveSelf()) {
		return;
	}
	Engine::Tweens::Kill(obj);
	Engine::Ref<Engine::GameObject> ref(obj);
	Owned(obj, Engine::TransformTweens::Scale(obj->GetTransform(), 0.0f, duration))->SetUnscaled().OnComplete([ref] {
		Engine::GameObject* live = ref.Get();
		if (!live) {
			return;
		}
		live->SetActive(false);
		// Restores full scale after deactivation, so the growth is unseen and a later plain
		// SetActive shows the object at normal size.
		Owned(live, Engine::TransformTweens::Scale(live->GetTransform(), Engine::Vector3::One(), 0.01));
	});
}

} // namespace Pelkan
