/*
 * Flies pooled copies of source icons to a target and counts a number text up to a new value.
 * Animate calls Fly once per source; Fly places a copy under animationContainer, starts six tweens
 * on it and, depending on renewNumberAfterAnim and _AudioId, starts coroutines that end in
 * SetNumberText. Start has to run first, since it builds itemPool and Fly does nothing without it.
 */
#include "core/anim/AnimControl.h"

#include "core/anim/UIAnimation.h"
#include "core/framework/SoundManager.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Pelkan {

namespace {

constexpr int COUNT_STEPS = 5;
// The largest gap that DisplayNumber counts one by one; a larger one is covered in COUNT_STEPS
// jumps.
constexpr int MOST_SINGLE_STEPS = 6;
constexpr double COUNT_STEP_SECONDS = 0.2;

} // namespace

void AnimControl::Start() {
	Engine::Transform* container = animationContainer;
	itemPool = std::make_unique<ObjPool>(itemTemplate, 1, container);
}

void AnimControl::Animate(int startNum, int endNum, const std::vector<Engine::RectTransform*>& fromRects,
                          const std::string& audioId, Engine::Vector2 offset,
                          const std::function<void(Engine::RectTransform*)>& beforePlay) {
	if (startNum == endNum) {
		return;
	}
	_AudioId = audioId;
	int n = static_cast<int>(fromRects.size());
	for (int i = 0; i < n; ++i) {
		// Whole-number quotient: only the last copy carries the end number.
		int q = (i + 1) / n;
		// With three sources and a count from 10 to 40, q is 0, 0 and 1, so the copies carry 10,
		// 10 and 40.
		int number = static_cast<int>(startNum + static_cast<int64_t>(endNum - startNum) * q);
		Fly(fromRects[static_cast<size_t>(i)], delay * static_cast<float>(i), number, offset, beforePlay);
	}
}

void AnimControl::Fly(Engine::RectTransform* source, float startDelay, int number, Engine::Vector2 offset,
                      const std::function<void(Engine::RectTransform*)>& beforePlay) {
	if (!itemPool || !source || !animationContainer) {
		return;
	}
	Engine::GameObject* copy = itemPool->GetObject();
	Engine::RectTransform* rect = copy ? Engine::RectTransform::Of(copy) : nullptr;
	if (!rect) {
		return;
	}
	// A pooled copy may have flown before, so its old animations are cleared before new ones are
	// added.
	UIAnimation::DestroyAllAnimations(copy);
	// The copy joins the source's parent first, so that the source's size, scale and anchored
	// position mean the same for both. Only then does it move to the container, in whose
	// coordinates TargetPoint gives the destination.
	copy->SetParent(source->gameObject()->Parent(), false);
	rect->SetSizeDelta(source->sizeDelta());
	rect->SetLocalScale(source->LocalScale());
	rect->SetAnchoredPosition(source->anchoredPosition() + offset);
	copy->SetParent(animationContainer->gameObject(), true);
	if (beforePlay) {
		beforePlay(rect);
	}
	Engine::Vector2 target = TargetPoint();
	// Without animateTo the copy keeps its own size, and TargetPoint returns a default vector.
	Engine::Vector2 size = animateTo ? animateTo->sizeDelta() : rect->sizeDelta();
	UIAnimation* tweens[] = {
	    UIAnimation::PositionX(rect, target.x, animationDuration),
	    UIAnimation::PositionY(rect, target.y, animationDuration),
	    UIAnimation::ScaleX(rect, 1, animationDuration),
	    UIAnimation::ScaleY(rect, 1, animationDuration),
	    UIAnimation::Width(rect, size.x, animationDuration),
	    UIAnimation::Height(rect, size.y, animationDuration),
	};
	for (UIAnimation* tween : tweens) {
		tween->startDelay = startDelay;
		tween->style = UIAnimation::Style::EaseOut;
		tween->startOnFirstFrame = true;
		// All six end together; the first to end puts the copy away.
		tween->OnAnimationFinished = [](Engine::GameObject* object) {
			if (object->ActiveSelf()) {
				ObjPool::ReturnObjectToPool(object);
			}
		};
		tween->Play();
	}
	if (!renewNumberAfterAnim) {
		StartCoroutine(WaitThenSetNumberText(animationDuration, number));
	}
	if (!_AudioId.empty()) {
		StartCoroutine(PlaySoundThenCount(startDelay, number));
	}
}

Engine::Vector2 AnimControl::TargetPoint() const {
	if (!animateTo) {
		return {};
	}
	Engine::Vector3 local = animationContainer->InverseTransformPoint(animateTo->Position());
	return {local.x, local.y};
}

void AnimControl::SetNumberText(int number, bool playAnimation) {
	if (!numberText) {
		return;
	}
	if (playAnimation) {
		int shown = Engine::Format::ParseInt(numberText->text()).value_or(0);
		if (shown < number) {
			StartCoroutine(DisplayNumber(shown, number));
			return;
		}
	}
	numberText->SetText(Engine::Format::ToText(number));
}

Engine::Routine AnimControl::WaitThenSetNumberText(float seconds, int number) {
	co_await Engine::Wait::Seconds(seconds);
	SetNumberText(number, true);
}

// Waits out the copy's own start delay so that sound and flight begin together, then hands the
// number to the counting path with a wait of zero.
Engine::Routine AnimControl::PlaySoundThenCount(float startDelay, int number) {
	co_await Engine::Wait::Seconds(startDelay);
	if (SoundManager* sound = SoundManager::Instance()) {
		sound->Play(_AudioId);
	}
	StartCoroutine(WaitThenSetNumberText(0, number));
}

// Expects from to be below to, which SetNumberText checks. A gap above 6 is covered in five jumps
// of gap / 5, rounded down, and the end value is written last to make up the remainder: 0 to 23
// shows 4, 8, 12, 16, 20 and then 23.
Engine::Routine AnimControl::DisplayNumber(int from, int to) {
	int gap = to - from;
	if (gap > MOST_SINGLE_STEPS) {
		int step = gap / COUNT_STEPS;
		for (int k = 1; k <= COUNT_STEPS; ++k) {
			numberText->SetText(Engine::Format::ToText(from + step * k));
			co_await Engine::Wait::Seconds(COUNT_STEP_SECONDS);
		}
		numberText->SetText(Engine::Format::ToText(to));
		co_return;
	}
	// Small gaps show every number, leaving out the one already on display: 3 to 6 shows 4, 5 and
	// 6.
	for (int value = from + 1; value <= to; ++value) {
		numberText->SetText(Engine::Format::ToText(value));
		co_await Engine::Wait::Seconds(COUNT_STEP_SECONDS);
	}
}

} // namespace Pelkan
