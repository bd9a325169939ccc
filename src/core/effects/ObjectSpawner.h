#pragma once

#include "core/framework/ObjPool.h"
#include "core/pages/UIComponentBase.h"
#include "platform/scene/ObjectTemplate.h"

#include <memory>
#include <random>

namespace Pelkan {

// A simple emitter: every spawnRate seconds of game time it takes between minCount and maxCount pooled
// copies of its template (both included) and calls their Spawned. The pool, kept under the spawner and
// hiding copies by canvas group, is made on the first frame.
class ObjectSpawner : public UIComponentBase {
public:
	virtual void SpawnObject();

	Engine::ObjectTemplate spawnObjectPrefab;
	float spawnRate = 1;
	int minCount = 1;
	int maxCount = 20;
	std::unique_ptr<ObjPool> spawnObjectPool;
	float timer = 0;

protected:
	void Start() override;
	void Update() override;

private:
	std::mt19937 random{std::random_device{}()};
};

} // namespace Pelkan
