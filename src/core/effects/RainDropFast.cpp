/*
 * Spawned places the drop at a random x, gives it a random size and tweens it from h / 2 to -h /
 * 2; the tween's end calls Die, while Update stops the tween if the drop was pooled sooner.
 */
#include "core/effects/RainDropFast.h"

#include "core/anim/UIAnimation.h"
#include "core/framework/ObjPool.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace Pelkan {

float RainDropFast::Range(float from, float to) {
	// The distribution excludes its upper bound, so the bound sits one float above 1 to let the
	// end value be drawn.
	std::uniform_real_distribution<float> unit(0, std::nextafter(1.0f, 2.0f));
	return from + (to - from) * unit(random);
}

void RainDropFast::Spawned() {
	SpawnObject::Spawned();
	Engine::RectTransform* area = ParentRectT();
	Engine::RectTransform* self = RectT();
	if (!area || !self) {
		return;
	}
	const float w = area->rect().width;
	const float h = area->rect().height;
	const float size = Range(minScale, maxScale);
	self->SetLocalScale({size, size, 1});
	self->SetAnchoredPosition({Range(-w / 2, w / 2), h / 2});
	UIAnimation* tween = UIAnimation::PositionY(self, -h / 2, Range(minDuration, maxDuration));
	// The callback holds a Ref, so it does nothing once the drop is destroyed.
	Engine::Ref<RainDropFast> drop(this);
	tween->OnAnimationFinished = [drop](Engine::GameObject*) {
		if (RainDropFast* live = drop.Get()) {
			live->Die();
		}
	};
	tween->Play();
	fallTween = tween;
}

void RainDropFast::Update() {
	SpawnObject::Update();
	const auto* marker = gameObject()->GetComponent<ObjPool::PoolObject>();
	if (marker && marker->isInPool && fallTween && fallTween->IsPlaying()) {
		fallTween->Stop();
	}
}

} // namespace Pelkan
