#pragma once

#include "platform/base/Args.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class Scene;

// A node of the scene tree: a name, its own active flag, a transform, ordered children and owned
// components. The scene tree owns every object; Create hands out a non-owning pointer that stays valid
// until the end of the frame in which the object is destroyed (hold a Ref across frames).
// Main thread only.
class GameObject {
public:
	// Creation. Without a parent the object goes to the top of the active scene.
	static GameObject* Create(std::string name, GameObject* parent = nullptr);
	// With a transform of a derived kind (a UI rectangle), made from the new object.
	template <class TransformT>
	static GameObject* CreateWith(std::string name, GameObject* parent = nullptr);

	~GameObject();
	GameObject(const GameObject&) = delete;
	GameObject& operator=(const GameObject&) = delete;

	// Identity.
	const std::string& Name() const { return name; }
	void SetName(std::string value) { name = std::move(value); }
	Scene* GetScene() const { return scene; }
	Transform* GetTransform() const { return transform.get(); }
	std::weak_ptr<const void> LifeToken() const { return life; }

	// Activity.
	void SetActive(bool value);
	bool ActiveSelf() const { return activeSelf; }
	bool ActiveInHierarchy() const { return activeInHierarchy; }

	// Hierarchy. A null parent means the top of the scene.
	GameObject* Parent() const;
	// Keeps the world position, rotation and scale when worldPositionStays, else the local ones.
	void SetParent(GameObject* parent, bool worldPositionStays = true);
	size_t ChildCount() const { return children.size(); }
	GameObject* GetChild(size_t index) const;
	std::vector<GameObject*> Children() const;
	size_t SiblingIndex() const;
	void SetSiblingIndex(size_t index);
	void SetAsFirstSibling() { SetSiblingIndex(0); }
	void SetAsLastSibling();
	// A child by name, or a descendant by a path of names "a/b/c"; null when absent.
	GameObject* Find(std::string_view path) const;
	bool IsChildOf(const GameObject* ancestor) const;

	// Components.
	template <class T, class... A>
	T* AddComponent(A&&... args);
	template <class T>
	T* GetComponent() const;
	template <class T>
	std::vector<T*> GetComponents() const;
	// This object first, then its descendants depth-first in sibling order.
	template <class T>
	T* GetComponentInChildren(bool includeInactive = false) const;
	// This object first, then its ancestors.
	template <class T>
	T* GetComponentInParent(bool includeInactive = false) const;
	const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
	// Deferred to the end of the frame, like Component::Destroy.
	void RemoveComponent(Component* component);

	// Destruction, deferred to the end of the frame; children go with their parent.
	static void Destroy(GameObject* object);
	// Destroy was called (its removal may still be pending until the end of the frame).
	bool IsDestroyed() const { return destroyRequested; }

	// Calls OnMessage on every component of this object, when it is active in the hierarchy.
	void SendMessage(std::string_view message, const Args& args = {});

private:
	friend class Scene;
	friend class Component;

	GameObject(Scene* scene, std::string name);
	static GameObject* Attach(std::unique_ptr<GameObject> object, GameObject* parent);
	Component* AddComponentObject(std::unique_ptr<Component> component);
	void RefreshActivity();
	void Activate();
	void Deactivate();
	void CallDisableHooks();
	void CallDestroyHooks();

	Scene* scene;
	std::string name;
	std::unique_ptr<Transform> transform;
	GameObject* parent = nullptr;
	std::vector<std::unique_ptr<GameObject>> children;
	std::vector<std::unique_ptr<Component>> components;
	bool activeSelf = true;
	bool activeInHierarchy = false;
	bool destroyRequested = false;
	std::shared_ptr<const int> life = std::make_shared<const int>(0);
};

template <class TransformT>
GameObject* GameObject::CreateWith(std::string name, GameObject* parent) {
	GameObject* object = Create(std::move(name), parent);
	if (object) {
		object->transform = std::make_unique<TransformT>(object);
	}
	return object;
}

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
	auto component = std::make_unique<T>(std::forward<A>(args)...);
	T* raw = component.get();
	AddComponentObject(std::move(component));
	return raw;
}

template <class T>
T* GameObject::GetComponent() const {
	for (const auto& component : components) {
		if (T* typed = dynamic_cast<T*>(component.get())) {
			return typed;
		}
	}
	return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
	std::vector<T*> found;
	for (const auto& component : components) {
		if (T* typed = dynamic_cast<T*>(component.get())) {
			found.push_back(typed);
		}
	}
	return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
	if (!includeInactive && !activeInHierarchy) {
		return nullptr;
	}
	if (T* own = GetComponent<T>()) {
		return own;
	}
	for (const auto& child : children) {
		if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
			return found;
		}
	}
	return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
	for (const GameObject* object = this; object; object = object->Parent()) {
		if (includeInactive || object->activeInHierarchy) {
			if (T* found = object->GetComponent<T>()) {
				return found;
			}
		}
	}
	return nullptr;
}

} // namespace Engine
