/*
 * Spawned starts a real-time clock, and the copy returns to ObjPool through Die or through Update
 * when the clock runs out.
 */
#include "core/effects/SpawnObject.h"

#include "core/framework/ObjPool.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"

namespace Pelkan {

void SpawnObject::Spawned() {
	_BeginTime = Engine::Time::realtimeSinceStartup();
}

void SpawnObject::Die() {
	ObjPool::ReturnObjectToPool(gameObject());
}

Engine::RectTransform* SpawnObject::ParentRectT() const {
	return transform() ? dynamic_cast<Engine::RectTransform*>(transform()->Parent()) : nullptr;
}

void SpawnObject::Update() {
	const double now = Engine::Time::realtimeSinceStartup();
	if (now - _BeginTime >= destroyThreshold) {
		// Restarting the clock keeps an expired copy from being returned again on every following
		// frame.
		_BeginTime = now;
		ObjPool::ReturnObjectToPool(gameObject());
	}
}

} // namespace Pelkan
