/*
 * Runs one fall as a coroutine that starts move, scale and fade tweens and waits out their times
 * itself. Spawned clears the previous fall before starting a new one, and each completed path
 * through Fall ends in Die. Update and OnDisable call StopFall, which ends both the coroutine and
 * the tweens it started.
 */
#include "core/effects/RainDropSlow.h"

#include "core/framework/ObjPool.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Pelkan {

void RainDropSlow::Awake() {
	image = gameObject()->GetComponent<Engine::Image>();
	// Caps the target alpha at 0.5: an image at 0.8 fades in to 0.5, one at 0.3 keeps 0.3.
	_Alpha = std::min(0.5f, image ? image->color().a : 1.0f);
}

float RainDropSlow::Range(float from, float to) {
	// Both ends included.
	std::uniform_real_distribution<float> unit(0, std::nextafter(1.0f, 2.0f));
	return from + (to - from) * unit(random);
}

void RainDropSlow::Spawned() {
	SpawnObject::Spawned();
	StopFall();
	// Hosted by the drop itself, so it ends with the drop and never runs on after it.
	if (gameObject()->ActiveInHierarchy()) {
		fall = Engine::Component::StartCoroutine(Fall());
	}
}

void RainDropSlow::Update() {
	// The base update may return the drop in this very frame, so the pool marker is read after it.
	SpawnObject::Update();
	const auto* marker = gameObject()->GetComponent<ObjPool::PoolObject>();
	if (marker && marker->isInPool && fall.IsRunning()) {
		StopFall();
	}
}

void RainDropSlow::OnDisable() {
	StopFall();
}

void RainDropSlow::StopFall() {
	if (fall.IsRunning()) {
		StopCoroutine(fall);
	}
	fall = {};
	// Move and scale tweens target the transform and fades target the image, so both need killing;
	// stopping the coroutine alone would leave them running.
	Engine::Tweens::Kill(transform());
	if (image) {
		Engine::Tweens::Kill(image);
	}
}

void RainDropSlow::MoveY(float y, double duration) {
	Engine::TransformTweens::LocalMoveY(transform(), y, duration);
}

void RainDropSlow::ScaleTo(float size, double duration) {
	Engine::TransformTweens::Scale(transform(), Engine::Vector3{size, size, 0}, duration);
}

void RainDropSlow::FadeTo(float alpha, double duration) {
	if (image) {
		Engine::UiTweens::Fade(image, alpha, duration);
	}
}

Engine::Routine RainDropSlow::Fall() {
	Engine::RectTransform* area = ParentRectT();
	Engine::RectTransform* self = RectT();
	if (!area || !self) {
		co_return;
	}
	const float w = area->rect().width;
	const float h = area->rect().height;
	const float own = self->rect().height;
	const float size = Range(minScale, maxScale);
	self->SetLocalScale({size, size, 0});
	// Half the drop's own unscaled height is added to clear the edge: an area 800 high and a drop
	// 40 high give 420 and -420.
	const float startY = (h + own) / 2;
	const float endY = -startY;
	self->SetAnchoredPosition({Range(-w / 2, w / 2), startY});
	FadeTo(_Alpha, rainDropStayDuration / 2);
	const float duration = Range(minDuration, maxDuration);
	const float small = size * rainDropScaleDown;

	if (dropType == DropType::Static) {
		MoveY(Range(endY, startY), duration);
		// The wait covers the slide and the rest. With a duration of 1.5, a stay of 1 and a fade
		// of 0.5, the drop dies after 3 seconds.
		co_await Engine::Wait::Seconds(duration + rainDropStayDuration);
		FadeTo(0, rainDropFadeDuration);
		co_await Engine::Wait::Seconds(rainDropFadeDuration);
		Die();
		co_return;
	}
	// The range reaches a full endY below the bottom so that some drops never rest. With 420 and
	// -420 it spans -840 to 420, and a third of the draws fall below -420.
	const float y1 = Range(2 * endY, startY);
	if (y1 < endY) {
		MoveY(endY, duration);
		ScaleTo(small, duration);
		FadeTo(0, rainDropFadeDuration);
		// Waits for the longer of the two, so neither the slide nor the fade is cut short by Die.
		co_await Engine::Wait::Seconds(std::max(duration, rainDropFadeDuration));
		Die();
		co_return;
	}
	MoveY(y1, duration);
	co_await Engine::Wait::Seconds(duration + rainDropStayDuration);
	// The upper bound y1 keeps the second leg from moving the drop back up.
	const float y2 = Range(2 * endY, y1);
	if (y2 > endY) {
		MoveY(endY, duration);
		ScaleTo(small, duration);
		co_await Engine::Wait::Seconds(duration);
		Die();
		co_return;
	}
	MoveY(y2, duration);
	ScaleTo(small, duration);
	co_await Engine::Wait::Seconds(duration + rainDropStayDuration);
	FadeTo(0, rainDropFadeDuration);
	co_await Engine::Wait::Seconds(rainDropFadeDuration);
	Die();
}

} // namespace Pelkan
