#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Ref.h"

#include <vector>

namespace Engine {
class CanvasGroup;
class Transform;
} // namespace Engine

namespace Pelkan {

// Copies of one object template, handed out and taken back instead of made and destroyed. A free copy
// waits under the pool's container, hidden by deactivation or by its canvas group. GetObject reuses the
// oldest free copy; copies that were destroyed from outside are forgotten first. The pool only grows.
// Owned by the component that makes it. Main thread only.
class ObjPool {
public:
	enum class PoolBehaviour { SceneObject = 0, CanvasGroup = 1 };

	// Added to every copy.
	class PoolObject : public BaseBehaviour {
	public:
		bool isInPool = false;
		ObjPool* pool = nullptr;
		Engine::Ref<Engine::CanvasGroup> canvasGroup;
	};

	ObjPool(Engine::ObjectTemplate objectPrefab, int initialSize, Engine::Transform* parent,
	        PoolBehaviour poolBehaviour = PoolBehaviour::SceneObject);
	~ObjPool();
	ObjPool(const ObjPool&) = delete;
	ObjPool& operator=(const ObjPool&) = delete;

	// A new, inactive object named name under containerParent; its transform.
	static Engine::Transform* CreatePoolContainer(Engine::Transform* containerParent, std::string name);

	// A free copy, shown; with a parent it moves there keeping its local values. instantiated tells
	// whether a new copy had to be made. Null when the template makes nothing.
	Engine::GameObject* GetObject(Engine::Transform* parent = nullptr, bool* instantiated = nullptr);
	template <class T>
	T* GetObject(Engine::Transform* parent = nullptr, bool* instantiated = nullptr) {
		Engine::GameObject* object = GetObject(parent, instantiated);
		return object ? object->GetComponent<T>() : nullptr;
	}

	// Gives a copy back to the pool that made it; an object of no pool only warns.
	static void ReturnObjectToPool(Engine::GameObject* object);
	void ReturnAllObjectsToPool();
	// Forgets every copy and takes their markers off; the copies themselves stay in the scene.
	void DestroyAllObjects();

	Engine::ObjectTemplate objectPrefab;
	std::vector<Engine::Ref<PoolObject>> poolObjects;
	Engine::Ref<Engine::GameObject> parent;
	PoolBehaviour poolBehaviour;

private:
	PoolObject* CreateObject();
	void ReturnToPool(PoolObject* marker);
	void Show(PoolObject* marker);
	void PruneDead();

	// Copies marked free, destroyed ones included until a scan finds them: with none, GetObject makes a copy
	// without walking the pool.
	size_t freeCount = 0;
	// The pool's size after the last prune; the next one comes when it has doubled.
	size_t prunedSize = 0;
};

} // namespace Pelkan
