/*
 * Moves one UI property per component from a start value to an end value. A factory finds or adds
 * the component and fills in its settings; Play then looks up what the type writes to, settles the
 * start value and either sets isPlaying or leaves that to a delay routine. While isPlaying is set,
 * Update adds frame time to elapsedTime and ApplyAt turns it into a value. Finish ends the run or,
 * for a loop, calls Play again, which repeats the whole setup, delay included.
 */
#include "core/anim/UIAnimation.h"

#include "platform/base/Console.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <utility>

namespace Pelkan {

namespace {

const char* TweenTypeName(UIAnimation::Type type) {
	switch (type) {
	case UIAnimation::Type::PositionX:
		return "PositionX";
	case UIAnimation::Type::PositionY:
		return "PositionY";
	case UIAnimation::Type::ScaleX:
		return "ScaleX";
	case UIAnimation::Type::ScaleY:
		return "ScaleY";
	case UIAnimation::Type::RotationZ:
		return "RotationZ";
	case UIAnimation::Type::Width:
		return "Width";
	case UIAnimation::Type::Height:
		return "Height";
	case UIAnimation::Type::Color:
		return "Color";
	case UIAnimation::Type::Alpha:
		return "Alpha";
	}
	// Reached only by a value outside the enumerators, such as a cast integer.
	return "?";
}

// Scale and rotation are left out because they work on the plain transform, which needs no lookup.
bool UsesRect(UIAnimation::Type type) {
	return type == UIAnimation::Type::PositionX || type == UIAnimation::Type::PositionY ||
	       type == UIAnimation::Type::Width || type == UIAnimation::Type::Height;
}

Engine::Color Lerp(const Engine::Color& a, const Engine::Color& b, float t) {
	return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Waits out the delay, then lets Update run the tween; ends quietly when the tween is gone meanwhile.
Engine::Routine WaitThenPlay(Engine::Ref<UIAnimation> tween, float delay) {
	co_await Engine::Wait::Seconds(delay);
	if (UIAnimation* live = tween.Get()) {
		live->isPlaying = true;
		live->elapsedTime = 0;
	}
}

// Returns null so that a factory can log and leave in one statement; its callers must be ready for
// that null.
UIAnimation* Logged(const char* factory) {
	Engine::Console::Error(std::string("UIAnimation.") + factory + ": no target given; no tween made.");
	return nullptr;
}

} // namespace

void UIAnimation::Start() {
	if (playOnStart) {
		Play();
	}
}

// Fills only the pointer the type needs, for CurrentValue and ApplyAt to use. A missing rectangle
// or graphic stops Play with an error, while a missing canvas group is simply added.
bool UIAnimation::FindTarget() {
	Engine::GameObject* object = gameObject();
	const char* missing = nullptr;
	if (UsesRect(type)) {
		rectT = Engine::RectTransform::Of(object);
		missing = rectT ? nullptr : "rectangle transform";
	} else if (type == Type::Color) {
		graphic = object->GetComponent<Engine::Graphic>();
		missing = graphic ? nullptr : "graphic";
	} else if (type == Type::Alpha) {
		canvasGroup = object->GetComponent<Engine::CanvasGroup>();
		if (!canvasGroup) {
			canvasGroup = object->AddComponent<Engine::CanvasGroup>();
			canvasGroup->blocksRaycasts = false;
			// Remembered so that Remove takes away only a group this tween added, not one the
			// object already had.
			canvasGroupAdded = true;
		}
	}
	if (missing) {
		Engine::Console::Error(std::string("UIAnimation: the ") + TweenTypeName(type) + " tween of \"" +
		                       object->Name() + "\" finds no " + missing + " on it; it does not run.");
		return false;
	}
	return true;
}

void UIAnimation::Play() {
	if (!FindTarget()) {
		return;
	}
	// The start is read here and not in the factory, so the run begins from the value at the
	// moment of Play. This must come after FindTarget, whose pointers it uses, and before
	// ApplyAt(0), which writes the start value.
	if (useCurrentFrom) {
		if (type == Type::Color) {
			fromColor = graphic->color();
		} else {
			fromValue = CurrentValue();
		}
	}
	// Shows the start value even while a delay is pending; otherwise the property keeps its old
	// value until the first Update of the run.
	if (startOnFirstFrame) {
		ApplyAt(0);
	}
	// A new run replaces a delayed start still pending from an earlier Play.
	if (delayRoutine.IsRunning()) {
		StopCoroutine(delayRoutine);
	}
	if (startDelay > 0) {
		// Halts a run already in progress, so Update leaves the property alone until the routine
		// sets the flag again.
		isPlaying = false;
		delayRoutine = StartCoroutine(WaitThenPlay(Engine::Ref<UIAnimation>(this), startDelay));
	} else {
		isPlaying = true;
		elapsedTime = 0;
	}
}

void UIAnimation::Stop() {
	isPlaying = false;
	if (delayRoutine.IsRunning()) {
		StopCoroutine(delayRoutine);
	}
}

// Reads the property that ApplyAt writes. The cached pointers are used unchecked, so FindTarget
// must have succeeded first. Colour does not fit one number; Play reads it into fromColor instead.
float UIAnimation::CurrentValue() const {
	Engine::Transform* t = transform();
	switch (type) {
	case Type::PositionX:
		return rectT->anchoredPosition().x;
	case Type::PositionY:
		return rectT->anchoredPosition().y;
	case Type::ScaleX:
		return t->LocalScale().x;
	case Type::ScaleY:
		return t->LocalScale().y;
	case Type::RotationZ:
		return t->LocalRotation();
	case Type::Width:
		return rectT->sizeDelta().x;
	case Type::Height:
		return rectT->sizeDelta().y;
	case Type::Alpha:
		return canvasGroup->alpha;
	case Type::Color:
		break;
	}
	return 0;
}

// Turns elapsed seconds into the share of the change done so far. With duration 2 and time 0.5, t
// is 0.25: Linear gives 0.25, EaseIn about 0.016 and EaseOut about 0.578.
float UIAnimation::EasedFraction(float time) const {
	float x = std::min(time, duration);
	// A zero duration would divide by zero; it counts as complete, so the first Update already
	// applies the end of the easing.
	float t = duration == 0 ? 1.0f : x / duration;
	switch (style) {
	case Style::Linear:
		return t;
	case Style::EaseIn:
		return t * t * t;
	case Style::EaseOut:
		return 1 - (1 - t) * (1 - t) * (1 - t);
	case Style::Custom:
		// Without a curve the tween stays linear rather than failing mid-frame.
		return animationCurve ? animationCurve(t) : t;
	}
	return t;
}

void UIAnimation::ApplyAt(float time) {
	float eased = EasedFraction(time);
	if (type == Type::Color) {
		if (graphic) {
			// A custom curve may leave 0..1, and the clamp keeps the channels between the two
			// colours. The numeric types below are not clamped: from 0 to 100, a curve result of
			// 1.1 gives 110.
			graphic->SetColor(Lerp(fromColor, toColor, std::clamp(eased, 0.0f, 1.0f)));
		}
		return;
	}
	float value = fromValue + (toValue - fromValue) * eased;
	Engine::Transform* t = transform();
	switch (type) {
	case Type::PositionX:
		// The other axis is read afresh and written back, so a PositionX and a PositionY tween can
		// run together on one object. Scale and size do the same.
		rectT->SetAnchoredPosition({value, rectT->anchoredPosition().y});
		break;
	case Type::PositionY:
		rectT->SetAnchoredPosition({rectT->anchoredPosition().x, value});
		break;
	case Type::ScaleX: {
		Engine::Vector3 scale = t->LocalScale();
		t->SetLocalScale({value, scale.y, scale.z});
		break;
	}
	case Type::ScaleY: {
		Engine::Vector3 scale = t->LocalScale();
		t->SetLocalScale({scale.x, value, scale.z});
		break;
	}
	case Type::RotationZ:
		t->SetLocalRotation(value);
		break;
	case Type::Width:
		rectT->SetSizeDelta({value, rectT->sizeDelta().y});
		break;
	case Type::Height:
		rectT->SetSizeDelta({rectT->sizeDelta().x, value});
		break;
	case Type::Alpha:
		if (canvasGroup) {
			canvasGroup->alpha = value;
		}
		break;
	case Type::Color:
		break;
	}
}

void UIAnimation::Update() {
	if (!isPlaying) {
		return;
	}
	elapsedTime += static_cast<float>(Engine::Time::deltaTime());
	// The value is applied before the end is tested, so the last one is written before Finish.
	// With duration 0.1 and frames of 0.04, elapsedTime reaches 0.12, which EasedFraction cuts to
	// 0.1.
	ApplyAt(elapsedTime);
	if (elapsedTime >= duration) {
		Finish();
	}
}

void UIAnimation::Finish() {
	// Cleared before the loop branches, because Play may set it again there.
	isPlaying = false;
	switch (loopType) {
	case LoopType::None:
		if (destroyOnFinish) {
			Remove();
		}
		// A destroyOnFinish tween is already marked as destroyed here, so a factory called from
		// the callback for the same object and type gets a new component.
		if (OnAnimationFinished) {
			OnAnimationFinished(gameObject());
		}
		break;
	case LoopType::Repeat:
		// The next run starts from elapsedTime 0; time past the end of this one is not carried
		// over.
		Play();
		break;
	case LoopType::Reverse:
		// Keeps Play from overwriting the swapped start with a fresh reading. A run from 0 to 10
		// is followed by one from 10 to 0, then 0 to 10 again.
		useCurrentFrom = false;
		std::swap(fromValue, toValue);
		std::swap(fromColor, toColor);
		Play();
		break;
	}
}

// Sets the mark first, so a second call does nothing and GetUIAnimation no longer hands this tween
// out. The finished callback is not called from here.
void UIAnimation::Remove() {
	if (isDestroyed) {
		return;
	}
	isDestroyed = true;
	isPlaying = false;
	if (canvasGroupAdded && canvasGroup) {
		Engine::Component::Destroy(canvasGroup);
		canvasGroup = nullptr;
	}
	Engine::Component::Destroy(this);
}

UIAnimation* UIAnimation::GetUIAnimation(Engine::GameObject* target, Type type) {
	if (!target) {
		return Logged("GetUIAnimation");
	}
	for (UIAnimation* tween : target->GetComponents<UIAnimation>()) {
		if (tween->type == type && !tween->isDestroyed) {
			return tween;
		}
	}
	UIAnimation* tween = target->AddComponent<UIAnimation>();
	tween->type = type;
	return tween;
}

// A pure lookup: unlike GetUIAnimation it adds no component, and a null target gives null without
// a log entry.
UIAnimation* UIAnimation::GetAnimation(Engine::GameObject* target, Type type) {
	if (!target) {
		return nullptr;
	}
	for (UIAnimation* tween : target->GetComponents<UIAnimation>()) {
		if (tween->type == type) {
			return tween;
		}
	}
	return nullptr;
}

std::vector<UIAnimation*> UIAnimation::GetAnimationsById(Engine::GameObject* target, const std::string& id) {
	std::vector<UIAnimation*> found;
	if (target) {
		for (UIAnimation* tween : target->GetComponents<UIAnimation>()) {
			if (tween->id == id) {
				found.push_back(tween);
			}
		}
	}
	return found;
}

// Walks the separate vector that GetAnimationsById returns, so a canvas group added by Play does
// not disturb the loop. A null target gives an empty vector and nothing happens.
void UIAnimation::PlayAllById(Engine::GameObject* target, const std::string& id) {
	for (UIAnimation* tween : GetAnimationsById(target, id)) {
		tween->Play();
	}
}

void UIAnimation::StopAllById(Engine::GameObject* target, const std::string& id) {
	for (UIAnimation* tween : GetAnimationsById(target, id)) {
		tween->Stop();
	}
}

void UIAnimation::DestroyAllAnimations(Engine::GameObject* target) {
	if (!target) {
		return;
	}
	for (UIAnimation* tween : target->GetComponents<UIAnimation>()) {
		tween->Remove();
	}
}

// On a reused tween only these three settings change; its easing, loop, delay, id and callback
// stay as they were. Tweens set up here remove themselves after a run without loop.
UIAnimation* UIAnimation::CreateUIAnimation(Engine::GameObject* target, Type type, bool useCurrentFrom,
                                            float duration) {
	UIAnimation* tween = GetUIAnimation(target, type);
	if (tween) {
		tween->duration = duration;
		tween->useCurrentFrom = useCurrentFrom;
		tween->destroyOnFinish = true;
	}
	return tween;
}

UIAnimation* UIAnimation::CreateAnimation(Type type, Engine::GameObject* target, bool useCurrentFrom, float from,
                                          float to, float duration) {
	UIAnimation* tween = CreateUIAnimation(target, type, useCurrentFrom, duration);
	if (tween) {
		tween->toValue = to;
		// With useCurrentFrom the from argument is ignored, since Play reads the start itself.
		if (!useCurrentFrom) {
			tween->fromValue = from;
		}
	}
	return tween;
}

UIAnimation* UIAnimation::CreateColorAnimation(Engine::GameObject* target, bool useCurrentFrom, Engine::Color from,
                                               Engine::Color to, float duration) {
	UIAnimation* tween = CreateUIAnimation(target, Type::Color, useCurrentFrom, duration);
	if (tween) {
		tween->toColor = to;
		if (!useCurrentFrom) {
			tween->fromColor = from;
		}
	}
	return tween;
}

namespace {

Engine::GameObject* ObjectOf(Engine::Transform* target) {
	return target ? target->gameObject() : nullptr;
}

} // namespace

// NAME serves as the method name, the Type enumerator and, through #NAME, the text for the log, so
// all three must match. The shorter overload passes true for useCurrentFrom, which makes its 0 a
// mere filler.
#define QUILL_NUMERIC_FACTORIES(NAME)                                                                                  \
	UIAnimation* UIAnimation::NAME(Engine::Transform* target, float to, float duration) {                              \
		if (!ObjectOf(target)) {                                                                                       \
			return Logged(#NAME);                                                                                      \
		}                                                                                                              \
		return CreateAnimation(Type::NAME, ObjectOf(target), true, 0, to, duration);                                   \
	}                                                                                                                  \
	UIAnimation* UIAnimation::NAME(Engine::Transform* target, float from, float to, float duration) {                  \
		if (!ObjectOf(target)) {                                                                                       \
			return Logged(#NAME);                                                                                      \
		}                                                                                                              \
		return CreateAnimation(Type::NAME, ObjectOf(target), false, from, to, duration);                               \
	}

QUILL_NUMERIC_FACTORIES(PositionX)
QUILL_NUMERIC_FACTORIES(PositionY)
QUILL_NUMERIC_FACTORIES(ScaleX)
QUILL_NUMERIC_FACTORIES(ScaleY)
QUILL_NUMERIC_FACTORIES(RotationZ)
QUILL_NUMERIC_FACTORIES(Width)
QUILL_NUMERIC_FACTORIES(Height)

#undef QUILL_NUMERIC_FACTORIES

UIAnimation* UIAnimation::Alpha(Engine::GameObject* target, float to, float duration) {
	if (!target) {
		return Logged("Alpha");
	}
	return CreateAnimation(Type::Alpha, target, true, 0, to, duration);
}

UIAnimation* UIAnimation::Alpha(Engine::GameObject* target, float from, float to, float duration) {
	if (!target) {
		return Logged("Alpha");
	}
	return CreateAnimation(Type::Alpha, target, false, from, to, duration);
}

UIAnimation* UIAnimation::Color(Engine::Component* target, Engine::Color to, float duration) {
	if (!target) {
		return Logged("Color");
	}
	// White is only a filler here, as the current colour is read in Play. The graphic is looked up
	// then too, so a target object without one is reported by Play and not by this factory.
	return CreateColorAnimation(target->gameObject(), true, Engine::Color::White(), to, duration);
}

UIAnimation* UIAnimation::Color(Engine::Component* target, Engine::Color from, Engine::Color to, float duration) {
	if (!target) {
		return Logged("Color");
	}
	return CreateColorAnimation(target->gameObject(), false, from, to, duration);
}

} // namespace Pelkan
