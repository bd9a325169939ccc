/*
 * Plays small view animations as coroutines that start a tween, wait for its length and start the
 * next. Shake, Pulse and Twist each keep a handle: a new call stops the old routine, and a routine
 * that runs to its end clears the handle itself. ShakeContainer and NumberChangeAnimation keep no
 * handle. The steps hold their target by Ref and test it again after a wait, since it may be
 * destroyed meanwhile.
 */
#include "core/pages/UIComponentBase.h"

#include "core/anim/UIAnimation.h"
#include "platform/base/Format.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cstdlib>
#include <string>

namespace Pelkan {

Engine::RectTransform* UIComponentBase::RectT() const {
	return dynamic_cast<Engine::RectTransform*>(transform());
}

Engine::CanvasGroup* UIComponentBase::CG() {
	if (!canvasGroup && gameObject()) {
		// An existing group is preferred, so the object does not get a second one.
		Engine::CanvasGroup* found = gameObject()->GetComponent<Engine::CanvasGroup>();
		canvasGroup = found ? found : gameObject()->AddComponent<Engine::CanvasGroup>();
	}
	return canvasGroup.Get();
}

void UIComponentBase::StopRoutine(const Engine::RoutineHandle& routine) {
	if (routine.IsRunning()) {
		StopCoroutine(routine);
	}
}

namespace {

// The routines below hold Refs: one started while the view is inactive runs on the dispatcher's object
// and may outlive the view.
void PlayTween(UIAnimation* tween) {
	// A null tween is skipped, and the calling routine keeps its timing.
	if (tween) {
		tween->Play();
	}
}

Engine::Routine ShakeContainerSteps(Engine::Ref<Engine::GameObject> object, int numShakes) {
	constexpr float amount = 10;
	constexpr float step = 0.05f;
	float direction = 1;
	float origin = Engine::RectTransform::Of(object.Get())->anchoredPosition().x;
	for (int i = 0; i < numShakes; ++i) {
		if (!object) {
			co_return;
		}
		// From x = 100 with 4 shakes the targets are 110, 90, 110 and 100. A single shake has only
		// the last step and so goes straight to the origin.
		float to = i == numShakes - 1 ? origin : origin + direction * amount;
		PlayTween(UIAnimation::PositionX(object->GetTransform(), to, step));
		direction = -direction;
		co_await Engine::Wait::Seconds(step);
	}
}

Engine::Routine ShakeSteps(Engine::Ref<UIComponentBase> view, float origX, int shakeAmount, float shakeForce,
                           float duration) {
	for (int i = 0; i < shakeAmount; ++i) {
		if (!view) {
			co_return;
		}
		// With origX 0, force 5 and 3 shakes the targets are -5, 5, -5, then 0 after the loop. The
		// duration is that of one move, so this takes four durations in all.
		float to = i % 2 == 0 ? origX - shakeForce : origX + shakeForce;
		PlayTween(UIAnimation::PositionX(view->transform(), to, duration));
		co_await Engine::Wait::Seconds(duration);
	}
	if (view) {
		PlayTween(UIAnimation::PositionX(view->transform(), origX, duration));
		// Cleared once the last move has started; the routine does not wait for that move to
		// finish.
		view->shakeRoutine = {};
	}
}

Engine::Routine PulseSteps(Engine::Ref<UIComponentBase> view, float origScale, int pulseAmount, float pulseForce,
                           float duration) {
	// One pulse lasts the whole duration, half out and half back: from scale 1 with force 1.2 and
	// 0.4 s, it reaches 1.2 after 0.2 s and 1 after 0.4 s.
	float half = duration / 2;
	for (int i = 0; i < pulseAmount; ++i) {
		if (!view) {
			co_return;
		}
		PlayTween(UIAnimation::ScaleX(view->transform(), origScale * pulseForce, half));
		PlayTween(UIAnimation::ScaleY(view->transform(), origScale * pulseForce, half));
		co_await Engine::Wait::Seconds(half);
		// Tested a second time because the view may have gone during the first half.
		if (!view) {
			co_return;
		}
		PlayTween(UIAnimation::ScaleX(view->transform(), origScale, half));
		PlayTween(UIAnimation::ScaleY(view->transform(), origScale, half));
		co_await Engine::Wait::Seconds(half);
	}
	if (view) {
		view->pulseRoutine = {};
	}
}

Engine::Routine TwistSteps(Engine::Ref<UIComponentBase> view, int twistAmount, float twistForce, float duration) {
	// A lead-in swing from rest to the negative side, so that the loop's swings can run from one
	// extreme to the other. It plays even when twistAmount is 0.
	PlayTween(UIAnimation::RotationZ(view->transform(), 0, -twistForce, duration));
	co_await Engine::Wait::Seconds(duration);
	for (int i = 0; i < twistAmount; ++i) {
		if (!view) {
			co_return;
		}
		// Each swing starts where the one before ended, so the angle never jumps: with force 10
		// and 2 twists it goes 0 to -10, -10 to 10, 10 to -10, then back to 0.
		float from = i % 2 == 0 ? -twistForce : twistForce;
		PlayTween(UIAnimation::RotationZ(view->transform(), from, -from, duration));
		co_await Engine::Wait::Seconds(duration);
	}
	if (view) {
		PlayTween(UIAnimation::RotationZ(view->transform(), 0, duration));
		view->twistRoutine = {};
	}
}

Engine::Routine CountSteps(Engine::Ref<Engine::Text> text, int from, int to) {
	constexpr double pause = 0.2;
	int difference = to - from;
	// Up to 6 apart, the count goes one by one: 10 to 13 shows 11, 12, 13. Equal numbers leave the
	// text untouched.
	if (std::abs(difference) <= 6) {
		int direction = difference < 0 ? -1 : 1;
		for (int value = from; value != to;) {
			value += direction;
			if (!text) {
				co_return;
			}
			text->SetText(std::to_string(value));
			co_await Engine::Wait::Seconds(pause);
		}
		co_return;
	}
	// Integer division drops the remainder, so the five steps can stop short: 0 to 23 has step 4
	// and shows 4, 8, 12, 16, 20. The write after the loop then sets 23. Counting down works
	// alike, with a negative step.
	int step = difference / 5;
	for (int k = 1; k <= 5; ++k) {
		if (!text) {
			co_return;
		}
		text->SetText(std::to_string(from + step * k));
		co_await Engine::Wait::Seconds(pause);
	}
	if (text) {
		text->SetText(std::to_string(to));
	}
}

} // namespace

void UIComponentBase::ShakeContainer(Engine::RectTransform* trans, int numShakes) {
	if (trans && trans->gameObject() && numShakes > 0) {
		StartCoroutine(ShakeContainerSteps(Engine::Ref<Engine::GameObject>(trans->gameObject()), numShakes));
	}
}

void UIComponentBase::Shake(float origX, int shakeAmount, float shakeForce, float shakeAnimDuration) {
	// Two running routines would pull the same x to different targets. As origX comes from the
	// caller and not from the current position, a shake that replaces another midway still ends at
	// the resting place.
	StopRoutine(shakeRoutine);
	shakeRoutine = StartCoroutine(
	    ShakeSteps(Engine::Ref<UIComponentBase>(this), origX, shakeAmount, shakeForce, shakeAnimDuration));
}

void UIComponentBase::Pulse(float origScale, int pulseAmount, float pulseForce, float pulseAnimDuration) {
	StopRoutine(pulseRoutine);
	pulseRoutine = StartCoroutine(
	    PulseSteps(Engine::Ref<UIComponentBase>(this), origScale, pulseAmount, pulseForce, pulseAnimDuration));
}

void UIComponentBase::Twist(int twistAmount, float twistForce, float twistAnimDuration) {
	StopRoutine(twistRoutine);
	twistRoutine =
	    StartCoroutine(TwistSteps(Engine::Ref<UIComponentBase>(this), twistAmount, twistForce, twistAnimDuration));
}

void UIComponentBase::NumberChangeAnimation(Engine::Text* text, int newNumber) {
	if (!text) {
		return;
	}
	// Counting starts from what the text shows now, so the caller need not keep the old number.
	int shown = Engine::Format::ParseInt(text->text()).value_or(0);
	StartCoroutine(CountSteps(Engine::Ref<Engine::Text>(text), shown, newNumber));
}

} // namespace Pelkan
