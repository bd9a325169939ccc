#pragma once

#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine {

// The tree of objects the App runs, with the routines of its components. One scene per App; the first
// scene made becomes the active one (Scene::Active) until it is destroyed or another is set. The frame
// phases are called by the App in its order (tests without an App call them directly). Main thread only.
class Scene {
public:
	Scene();
	~Scene();
	Scene(const Scene&) = delete;
	Scene& operator=(const Scene&) = delete;

	static Scene* Active();
	static void SetActive(Scene* scene);

	// Objects.
	std::vector<GameObject*> RootObjects() const;
	// A top-level object by name, or a path "a/b/c" starting at one.
	GameObject* Find(std::string_view path) const;
	// Components on objects active in the hierarchy, depth-first in sibling order.
	template <class T>
	T* FindObjectOfType() const;
	template <class T>
	std::vector<T*> FindObjectsOfType() const;
	// Visits components depth-first until the visitor returns false.
	void ForEachComponent(const std::function<bool(Component*)>& visit, bool includeInactive = false) const;

	// Frame phases.
	void RunStart();
	void RunFixedUpdate();
	void RunUpdate();
	void RunLateUpdate();
	void RunApplicationPause(bool paused);
	// Ends whatever was destroyed during the frame: OnDisable, OnDestroy, then removal.
	void FlushDestroyed();

	RoutineScheduler& Routines() { return routines; }

private:
	friend class GameObject;
	friend class Component;

	GameObject* RootNode() const { return root.get(); }
	void QueueDestroy(GameObject* object);
	void QueueDestroy(Component* component);
	void DestroyNow(GameObject* object);
	void DestroyNow(Component* component);
	// Active-and-enabled components in tree order, taken before a phase so the phase may change the tree.
	// Kept until the tree changes: most frames change nothing, and most objects are hidden popups.
	std::shared_ptr<const std::vector<Ref<Component>>> Snapshot() const;
	// Called on every change Snapshot depends on: children, components, activity, enabled state.
	void TreeChanged() { ++treeVersion; }

	RoutineScheduler routines;
	std::unique_ptr<GameObject> root;
	std::vector<Ref<GameObject>> pendingObjects;
	std::vector<Ref<Component>> pendingComponents;
	uint64_t treeVersion = 1;
	mutable uint64_t snapshotVersion = 0;
	mutable std::shared_ptr<const std::vector<Ref<Component>>> snapshot;
};

template <class T>
T* Scene::FindObjectOfType() const {
	T* found = nullptr;
	ForEachComponent([&found](Component* component) {
		found = dynamic_cast<T*>(component);
		return found == nullptr;
	});
	return found;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType() const {
	std::vector<T*> found;
	ForEachComponent([&found](Component* component) {
		if (T* typed = dynamic_cast<T*>(component)) {
			found.push_back(typed);
		}
		return true;
	});
	return found;
}

} // namespace Engine
