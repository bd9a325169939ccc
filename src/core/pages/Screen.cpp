/*
 * Shows and hides a screen through one routine, Transition, which first stops whatever transition
 * is running and then either switches at once or animates by fade, swipe or zoom. A hide finishes
 * in EndHide, which makes the screen invisible and, for Hide but not SetScreenInvisible,
 * deactivates its object. The canvas group holds visibility and input together.
 */
#include "core/pages/Screen.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace Pelkan {

namespace {

constexpr float ZOOM_START_SCALE = 0.3f;
constexpr float ZOOM_OVERSHOOT_SCALE = 1.05f;
constexpr double ZOOM_SETTLE_SECONDS = 0.2;
constexpr double ZOOM_HIDE_SCALE_SECONDS = 0.25;
constexpr double ZOOM_HIDE_FADE_SECONDS = 0.2;

} // namespace

void Screen::Show(bool back, bool immediate) {
	// The object must be active before the transition: its component tweens only run on an active object.
	gameObject()->SetActive(true);
	Transition(showTransition, true, back, immediate, false);
}

void Screen::Hide(bool back, bool immediate) {
	Transition(hideTransition, false, back, immediate, true);
}

// Plays the same transition as Hide but leaves the object active at the end.
void Screen::SetScreenInvisible(bool back, bool immediate) {
	Transition(hideTransition, false, back, immediate, false);
}

void Screen::Transition(TransitionInfo& info, bool show, bool back, bool immediate, bool deactivateAtEnd) {
	// Must come first: the end of an earlier hide would otherwise make a screen invisible that has
	// since been shown again.
	KillTransitionTweens();
	if (!info.animate) {
		SetVisible(show);
		if (!show) {
			EndHide(deactivateAtEnd);
		}
		info.onTransition.Invoke();
		return;
	}
	// A hide starts visible as well, so there is something to animate; EndHide turns it off.
	SetVisible(true);
	float duration = immediate ? 0.0f : info.animationDuration;
	// An immediate hide ends here; its tweens may still run but no longer decide anything.
	bool endsLater = !show && !immediate;
	auto endHide = [this, deactivateAtEnd] { EndHide(deactivateAtEnd); };
	Engine::RectTransform* rect = RectT();
	switch (info.animationType) {
	case TransitionInfo::Type::Fade: {
		UIAnimation* fade = UIAnimation::Alpha(gameObject(), show ? 0.0f : 1.0f, show ? 1.0f : 0.0f, duration);
		fade->style = info.animationStyle;
		fade->animationCurve = info.animationCurve;
		fade->startOnFirstFrame = true;
		fade->OnAnimationFinished = nullptr;
		if (endsLater) {
			fade->OnAnimationFinished = [endHide](Engine::GameObject*) { endHide(); };
		}
		fade->Play();
		break;
	}
	case TransitionInfo::Type::Swipe: {
		// With a width of 1080, a forward show moves from 1080 to 0 while a forward hide moves
		// from 0 to -1080, so both screens travel left. Going back mirrors this: -1080 to 0 and 0
		// to 1080. Without a rect the width is 0 and nothing moves, but the end is still reported.
		float w = rect ? rect->rect().width : 0.0f;
		float from = show ? (back ? -w : w) : 0.0f;
		float to = show ? 0.0f : (back ? w : -w);
		UIAnimation* swipe = UIAnimation::PositionX(transform(), from, to, duration);
		swipe->style = info.animationStyle;
		swipe->animationCurve = info.animationCurve;
		swipe->startOnFirstFrame = true;
		swipe->OnAnimationFinished = nullptr;
		if (endsLater) {
			swipe->OnAnimationFinished = [endHide](Engine::GameObject*) { endHide(); };
		}
		swipe->Play();
		break;
	}
	case TransitionInfo::Type::Zoom: {
		Engine::Transform* target = transform();
		if (show) {
			// Grows from 0.3 to 1.05 over the transition's duration, then settles to 1 in a
			// further 0.2 s.
			target->SetLocalScale(Engine::Vector3::One() * ZOOM_START_SCALE);
			auto grow = Engine::TransformTweens::Scale(target, ZOOM_OVERSHOOT_SCALE, duration);
			grow->SetEase(Engine::Ease::OutCirc).SetUnscaled().OnComplete([target] {
				Engine::TransformTweens::Scale(target, 1.0f, ZOOM_SETTLE_SECONDS)->SetEase(Engine::Ease::InOutQuad);
			});
			Engine::UiTweens::Fade(CanvasGroup(), 1.0f, duration);
		} else {
			Engine::TransformTweens::Scale(target, 0.0f, ZOOM_HIDE_SCALE_SECONDS)->SetEase(Engine::Ease::OutCirc);
			// The hide ends with this fade at 0.2 s. The scale tween is set to 0.25 s, but by then
			// the screen is fully transparent. Both times are fixed and ignore the transition's
			// duration.
			auto fade = Engine::UiTweens::Fade(CanvasGroup(), 0.0f, ZOOM_HIDE_FADE_SECONDS);
			fade->SetEase(Engine::Ease::OutCirc);
			if (endsLater) {
				fade->OnComplete(endHide);
			}
		}
		break;
	}
	case TransitionInfo::Type::None:
		// Nothing moves, so a hide ends as soon as it starts.
		if (endsLater) {
			EndHide(deactivateAtEnd);
		}
		break;
	}
	// Covers every animation type, including None, since endsLater is false for an immediate hide
	// and no branch above has ended it.
	if (immediate && !show) {
		SetVisible(false);
		EndHide(deactivateAtEnd);
	}
	// Called once per transition, right after it is set up. For an animated one that is before the
	// movement has finished.
	info.onTransition.Invoke();
}

void Screen::KillTransitionTweens() {
	for (UIAnimation* animation : gameObject()->GetComponents<UIAnimation>()) {
		if (animation->type == UIAnimation::Type::Alpha || animation->type == UIAnimation::Type::PositionX) {
			// The handler is cleared before Stop, so stopping cannot report a finished hide. Only
			// the two types that Transition plays are stopped; other animations on the object go
			// on. The zoom tweens are killed below.
			animation->OnAnimationFinished = nullptr;
			animation->Stop();
		}
	}
	Engine::Tweens::Kill(transform());
	Engine::Tweens::Kill(CanvasGroup());
}

void Screen::SetVisible(bool visible) {
	Engine::CanvasGroup* group = CanvasGroup();
	group->alpha = visible ? 1.0f : 0.0f;
	group->interactable = visible;
	group->blocksRaycasts = visible;
}

// Also restores nothing about position or scale; it changes only visibility, input and, if asked,
// the active state.
void Screen::EndHide(bool deactivate) {
	SetVisible(false);
	if (deactivate) {
		gameObject()->SetActive(false);
	}
}

} // namespace Pelkan
