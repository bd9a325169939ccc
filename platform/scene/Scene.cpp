/*
 * Runs the component tree through its frame phases and removes what was destroyed. A phase walks a
 * snapshot of weak handles and checks a component again just before its hook, since an earlier
 * hook may have disabled it. The snapshot is cached against treeVersion, so a tree change that
 * skips TreeChanged leaves the phases on a stale list. Destruction is queued until FlushDestroyed,
 * which runs the last hooks and frees the memory. RunStart has to come before the update phases,
 * as they pass over components not yet started.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/HookCall.h"

#include <algorithm>

namespace Engine {

namespace {

// Returns a reference so callers can assign through it; the static inside is ready even for a
// scene built during static initialisation.
Scene*& ActiveScene() {
	static Scene* scene = nullptr;
	return scene;
}

// Visits an object's own components before its children's. An inactive object cuts off its whole
// subtree but returns true, so its siblings are still visited; false means the visitor has stopped
// and is handed up through every level. The visitor must not add or remove components or children,
// because the lists are walked in place.
template <class Visit>
bool Walk(const GameObject* object, bool includeInactive, Visit&& visit) {
	if (!includeInactive && !object->ActiveInHierarchy()) {
		return true;
	}
	for (const auto& component : object->Components()) {
		if (!visit(component.get())) {
			return false;
		}
	}
	for (size_t i = 0; i < object->ChildCount(); ++i) {
		if (!Walk(object->GetChild(i), includeInactive, visit)) {
			return false;
		}
	}
	return true;
}

} // namespace

Scene::Scene() : root(new GameObject(this, std::string())) {
	// The root has no parent to take its activity from. Left false, a walk over active objects
	// would end right here.
	root->activeInHierarchy = true;
	if (!ActiveScene()) {
		ActiveScene() = this;
	}
}

Scene::~Scene() {
	// Routines first: their frames may point at components that are about to go.
	routines.StopAll();
	// The whole tree gets its disable hooks before the first destroy hook, so OnDestroy code still
	// finds the other objects in place.
	for (GameObject* object : RootObjects()) {
		object->CallDisableHooks();
	}
	for (GameObject* object : RootObjects()) {
		object->CallDestroyHooks();
	}
	// The hooks above may have started new routines, which must end before their components are
	// freed.
	routines.StopAll();
	root.reset();
	if (ActiveScene() == this) {
		ActiveScene() = nullptr;
	}
}

Scene* Scene::Active() {
	return ActiveScene();
}

void Scene::SetActive(Scene* scene) {
	ActiveScene() = scene;
}

std::vector<GameObject*> Scene::RootObjects() const {
	return root->Children();
}

GameObject* Scene::Find(std::string_view path) const {
	return root->Find(path);
}

void Scene::ForEachComponent(const std::function<bool(Component*)>& visit, bool includeInactive) const {
	Walk(root.get(), includeInactive, visit);
}

// The versions start at 1 and 0, so the first call builds a list. Later calls share it until
// TreeChanged raises treeVersion.
std::shared_ptr<const std::vector<Ref<Component>>> Scene::Snapshot() const {
	if (snapshot && snapshotVersion == treeVersion) {
		return snapshot;
	}
	// A new list, not the old one refilled: a phase still walking the old one keeps it.
	auto list = std::make_shared<std::vector<Ref<Component>>>();
	if (snapshot) {
		list->reserve(snapshot->size());
	}
	Walk(root.get(), false, [&list](Component* component) {
		if (component->live) {
			list->emplace_back(component);
		}
		return true;
	});
	snapshot = std::move(list);
	snapshotVersion = treeVersion;
	return snapshot;
}

void Scene::RunStart() {
	const auto list = Snapshot();
	for (const Ref<Component>& ref : *list) {
		Component* component = ref.Get();
		if (component && component->live && !component->started) {
			// Set before the call: CallHook swallows exceptions, and a Start that throws must not
			// run again next frame. A component added by a Start hook is not in this list and
			// waits for the next RunStart.
			component->started = true;
			SceneDetail::CallHook(component, "Start", [component] { component->Start(); });
		}
	}
}

void Scene::RunFixedUpdate() {
	const auto list = Snapshot();
	for (const Ref<Component>& ref : *list) {
		Component* component = ref.Get();
		if (component && component->live && component->started) {
			SceneDetail::CallHook(component, "FixedUpdate", [component] { component->FixedUpdate(); });
		}
	}
}

void Scene::RunUpdate() {
	const auto list = Snapshot();
	for (const Ref<Component>& ref : *list) {
		Component* component = ref.Get();
		if (component && component->live && component->started) {
			SceneDetail::CallHook(component, "Update", [component] { component->Update(); });
		}
	}
}

void Scene::RunLateUpdate() {
	const auto list = Snapshot();
	for (const Ref<Component>& ref : *list) {
		Component* component = ref.Get();
		if (component && component->live && component->started) {
			SceneDetail::CallHook(component, "LateUpdate", [component] { component->LateUpdate(); });
		}
	}
}

void Scene::RunApplicationPause(bool paused) {
	const auto list = Snapshot();
	for (const Ref<Component>& ref : *list) {
		Component* component = ref.Get();
		// Unlike the update phases this does not ask for started, so a pause can reach a component
		// before its Start.
		if (component && component->live) {
			SceneDetail::CallHook(component, "OnApplicationPause",
			                      [component, paused] { component->OnApplicationPause(paused); });
		}
	}
}

void Scene::QueueDestroy(GameObject* object) {
	// Held as a Ref, so an object queued twice, or freed along with its parent, reads as null in
	// the flush and is skipped.
	pendingObjects.emplace_back(object);
}

void Scene::QueueDestroy(Component* component) {
	pendingComponents.emplace_back(component);
}

void Scene::FlushDestroyed() {
	// OnDestroy hooks may destroy more; those go in the same flush.
	while (!pendingObjects.empty() || !pendingComponents.empty()) {
		// The batch is moved out first, because hooks may push to the pending lists and would
		// otherwise disturb the vector being walked.
		std::vector<Ref<Component>> components = std::move(pendingComponents);
		pendingComponents.clear();
		for (const Ref<Component>& ref : components) {
			if (Component* component = ref.Get()) {
				DestroyNow(component);
			}
		}
		std::vector<Ref<GameObject>> objects = std::move(pendingObjects);
		pendingObjects.clear();
		for (const Ref<GameObject>& ref : objects) {
			if (GameObject* object = ref.Get()) {
				DestroyNow(object);
			}
		}
	}
}

void Scene::DestroyNow(GameObject* object) {
	object->CallDisableHooks();
	object->CallDestroyHooks();
	// The list is searched after the hooks, which may have added siblings and moved its storage.
	// The object must have a parent; top-level objects hang under the scene's root.
	auto& siblings = object->parent->children;
	auto found =
	    std::find_if(siblings.begin(), siblings.end(), [object](const auto& child) { return child.get() == object; });
	if (found != siblings.end()) {
		// Ownership is taken before the erase, so the destructor runs at the end of this block,
		// when the list and treeVersion are already up to date.
		std::unique_ptr<GameObject> doomed = std::move(*found);
		siblings.erase(found);
		TreeChanged();
	}
}

void Scene::DestroyNow(Component* component) {
	GameObject* owner = component->owner;
	routines.StopOwnedBy(component);
	if (component->live) {
		component->live = false;
		TreeChanged();
		SceneDetail::CallHook(component, "OnDisable", [component] { component->OnDisable(); });
	}
	if (component->awoken) {
		SceneDetail::CallHook(component, "OnDestroy", [component] { component->OnDestroy(); });
	}
	// Stopped a second time because OnDisable or OnDestroy may have started routines that would
	// outlive their component.
	routines.StopOwnedBy(component);
	auto& list = owner->components;
	auto found =
	    std::find_if(list.begin(), list.end(), [component](const auto& owned) { return owned.get() == component; });
	if (found != list.end()) {
		std::unique_ptr<Component> doomed = std::move(*found);
		list.erase(found);
		TreeChanged();
	}
}

} // namespace Engine
