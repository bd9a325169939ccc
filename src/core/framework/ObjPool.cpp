/*
 * Recycles copies of a template by marking them free or in use instead of destroying them. Each
 * copy carries a PoolObject marker that links it to its pool, so the static ReturnObjectToPool can
 * find the way back from the object alone. CreateObject and ReturnToPool put copies in the free
 * state and Show takes them out of it; these keep isInPool and freeCount in step. PruneDead
 * recounts from the markers, which corrects the count after copies are destroyed elsewhere.
 */
#include "core/framework/ObjPool.h"

#include "platform/base/Console.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

namespace Pelkan {

ObjPool::ObjPool(Engine::ObjectTemplate objectPrefab, int initialSize, Engine::Transform* parent,
                 PoolBehaviour poolBehaviour)
    : objectPrefab(std::move(objectPrefab)), parent(parent ? parent->gameObject() : nullptr),
      poolBehaviour(poolBehaviour) {
	for (int i = 0; i < initialSize; ++i) {
		CreateObject();
	}
}

ObjPool::~ObjPool() {
	// Copies may outlive the pool; their markers must not point at it any more.
	for (const auto& marker : poolObjects) {
		if (marker) {
			marker->pool = nullptr;
		}
	}
}

Engine::Transform* ObjPool::CreatePoolContainer(Engine::Transform* containerParent, std::string name) {
	Engine::GameObject* container =
	    Engine::GameObject::Create(std::move(name), containerParent ? containerParent->gameObject() : nullptr);
	if (!container) {
		return nullptr;
	}
	container->SetActive(false);
	return container->GetTransform();
}

ObjPool::PoolObject* ObjPool::CreateObject() {
	Engine::GameObject* copy = objectPrefab ? objectPrefab(nullptr) : nullptr;
	if (!copy) {
		Engine::Console::Error("[ObjectPool] CreateObject: the object template made nothing.");
		return nullptr;
	}
	auto* marker = copy->AddComponent<PoolObject>();
	marker->pool = this;
	if (poolBehaviour == PoolBehaviour::CanvasGroup) {
		Engine::CanvasGroup* group = copy->GetComponent<Engine::CanvasGroup>();
		marker->canvasGroup = group ? group : copy->AddComponent<Engine::CanvasGroup>();
	}
	poolObjects.emplace_back(marker);
	// A fresh copy goes through the normal return path, which hides it and counts it as free; an
	// initialSize of 5 thus gives a freeCount of 5 if the template makes every copy. GetObject
	// then shows it like a reused one.
	ReturnToPool(marker);
	return marker;
}

void ObjPool::ReturnToPool(PoolObject* marker) {
	Engine::GameObject* object = marker->gameObject();
	// If the container is gone, the copy keeps its current parent but is still hidden and marked
	// free.
	if (Engine::GameObject* container = parent.Get()) {
		object->SetParent(container, false);
	}
	if (poolBehaviour == PoolBehaviour::CanvasGroup) {
		if (Engine::CanvasGroup* group = marker->canvasGroup.Get()) {
			group->alpha = 0;
			group->interactable = false;
			group->blocksRaycasts = false;
		}
	} else {
		object->SetActive(false);
	}
	// Counted only on the change from in use to free, so returning the same copy twice does not
	// raise freeCount twice.
	if (!marker->isInPool) {
		++freeCount;
	}
	marker->isInPool = true;
}

void ObjPool::Show(PoolObject* marker) {
	if (poolBehaviour == PoolBehaviour::CanvasGroup) {
		if (Engine::CanvasGroup* group = marker->canvasGroup.Get()) {
			group->alpha = 1;
			group->interactable = true;
			group->blocksRaycasts = true;
		}
	} else {
		marker->gameObject()->SetActive(true);
	}
	if (marker->isInPool && freeCount > 0) {
		--freeCount;
	}
	marker->isInPool = false;
}

namespace {

// The empty reference is tested first because the other two checks go through the marker.
bool IsDead(const Engine::Ref<ObjPool::PoolObject>& marker) {
	return !marker || marker->IsDestroyed() || marker->gameObject()->IsDestroyed();
}

} // namespace

void ObjPool::PruneDead() {
	// A copy destroyed from outside would otherwise stay first in line and force a new copy every time.
	std::erase_if(poolObjects, IsDead);
	prunedSize = poolObjects.size();
	// Destroyed copies may still be counted as free. With 10 copies, 4 of them free, and one free
	// copy destroyed, the pool becomes 9 and this recount gives 3.
	freeCount = static_cast<size_t>(std::count_if(poolObjects.begin(), poolObjects.end(),
	                                              [](const Engine::Ref<PoolObject>& marker) { return marker->isInPool; }));
}

Engine::GameObject* ObjPool::GetObject(Engine::Transform* target, bool* instantiated) {
	// Pruning on every call made handing out n copies cost n squared; dead copies are pruned when the pool
	// has doubled, and always before a free copy is looked for.
	if (freeCount > 0 || poolObjects.size() >= 2 * std::max<size_t>(prunedSize, 8)) {
		PruneDead();
	}
	PoolObject* marker = nullptr;
	// Tested again because the prune may have lowered the count to zero, in which case a new copy
	// is made.
	if (freeCount > 0) {
		auto free = std::find_if(poolObjects.begin(), poolObjects.end(),
		                         [](const Engine::Ref<PoolObject>& marker) { return marker->isInPool; });
		marker = free != poolObjects.end() ? free->Get() : nullptr;
	}
	const bool made = marker == nullptr;
	if (made) {
		marker = CreateObject();
	}
	// Also set to true when the template made nothing and the call returns null.
	if (instantiated) {
		*instantiated = made;
	}
	if (!marker) {
		return nullptr;
	}
	Show(marker);
	if (target) {
		marker->gameObject()->SetParent(target->gameObject(), false);
	}
	return marker->gameObject();
}

void ObjPool::ReturnObjectToPool(Engine::GameObject* object) {
	PoolObject* marker = object ? object->GetComponent<PoolObject>() : nullptr;
	if (!marker || !marker->pool) {
		Engine::Console::Warning(std::string("[ObjectPool] ReturnToPool: ") + (object ? object->Name() : "null") +
		                         " belongs to no pool.");
		return;
	}
	marker->pool->ReturnToPool(marker);
}

void ObjPool::ReturnAllObjectsToPool() {
	// ReturnToPool goes straight to the marker's object, so dead entries must be gone before the
	// loop.
	PruneDead();
	for (const auto& marker : poolObjects) {
		ReturnToPool(marker.Get());
	}
}

void ObjPool::DestroyAllObjects() {
	for (const auto& marker : poolObjects) {
		if (PoolObject* live = marker.Get()) {
			// Cleared before the marker is destroyed, so a marker that can still be found on the
			// copy no longer leads back here.
			live->pool = nullptr;
			Engine::Component::Destroy(live);
		}
	}
	// freeCount may stay above zero here; the next GetObject then prunes and recounts before it
	// searches.
	poolObjects.clear();
}

} // namespace Pelkan
