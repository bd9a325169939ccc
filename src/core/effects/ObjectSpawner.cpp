#include "core/effects/ObjectSpawner.h"

#include "core/effects/SpawnObject.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace Pelkan {

void ObjectSpawner::Start() {
	spawnObjectPool = std::make_unique<ObjPool>(spawnObjectPrefab, 0, transform(), ObjPool::PoolBehaviour::CanvasGroup);
}

void ObjectSpawner::Update() {
	timer -= static_cast<float>(Engine::Time::deltaTime());
	if (timer <= 0) {
		timer = spawnRate;
		SpawnObject();
	}
}

void ObjectSpawner::SpawnObject() {
	if (!spawnObjectPool) {
		return;
	}
	// A range set the wrong way round spawns the smaller count rather than failing.
	std::uniform_int_distribution<int> count(std::min(minCount, maxCount), maxCount < minCount ? minCount : maxCount);
	for (int n = count(random); n > 0; --n) {
		if (auto* spawned = spawnObjectPool->GetObject<Pelkan::SpawnObject>()) {
			spawned->Spawned();
		}
	}
}

} // namespace Pelkan
