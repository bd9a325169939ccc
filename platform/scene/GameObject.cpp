/*
 * Maintains the tree of objects and turns changes in it into component hooks. Each parent owns its
 * children and each object its components, while the links upwards are plain pointers. SetActive
 * and SetParent finish with RefreshActivity, which compares the wanted state with
 * activeInHierarchy and lets Activate or Deactivate carry a difference down the tree. Hooks can
 * change the tree in mid-walk, so loops that call them run over copies, and state flags are set
 * before the hook they belong to.
 */
#include "platform/scene/GameObject.h"

#include "platform/base/Console.h"
#include "platform/scene/HookCall.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace Engine {

namespace {

// A raw pointer could dangle once a hook has led to a component's removal; each Ref is asked again
// just before use.
std::vector<Ref<Component>> Refs(const std::vector<std::unique_ptr<Component>>& components) {
	std::vector<Ref<Component>> refs;
	refs.reserve(components.size());
	for (const auto& component : components) {
		refs.emplace_back(component.get());
	}
	return refs;
}

} // namespace

GameObject::GameObject(Scene* scene, std::string name)
    : scene(scene), name(std::move(name)), transform(std::make_unique<Transform>(this)) {}

GameObject::~GameObject() {
	// Components first: their destructors may still look at the object and its transform.
	components.clear();
	// Clearing in the body keeps the life token valid meanwhile; as the last member it would
	// otherwise be destroyed first.
	children.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
	Scene* scene = parent ? parent->scene : Scene::Active();
	if (!scene) {
		Console::Error("GameObject: no active scene to create \"" + name + "\" in.");
		return nullptr;
	}
	return Attach(std::unique_ptr<GameObject>(new GameObject(scene, std::move(name))), parent);
}

GameObject* GameObject::Attach(std::unique_ptr<GameObject> object, GameObject* parent) {
	GameObject* node = parent ? parent : object->scene->RootNode();
	object->parent = node;
	GameObject* raw = object.get();
	node->children.push_back(std::move(object));
	// Set directly rather than through Activate: an object fresh from Create has no components or
	// children to notify.
	raw->activeInHierarchy = raw->activeSelf && node->activeInHierarchy;
	raw->scene->TreeChanged();
	return raw;
}

GameObject* GameObject::Parent() const {
	return parent && parent != scene->RootNode() ? parent : nullptr;
}

void GameObject::SetActive(bool value) {
	if (activeSelf == value) {
		return;
	}
	activeSelf = value;
	RefreshActivity();
}

void GameObject::RefreshActivity() {
	// Only a node without a parent goes by its own flag alone. A child with activeSelf false stays
	// inactive when its parent wakes, and the equal states end the descent there.
	const bool should = activeSelf && (!parent || parent->activeInHierarchy);
	if (should == activeInHierarchy) {
		return;
	}
	if (should) {
		Activate();
	} else {
		Deactivate();
	}
}

void GameObject::Activate() {
	activeInHierarchy = true;
	scene->TreeChanged();
	// Hooks may add, remove or deactivate things; walk copies and re-check before every call.
	for (const Ref<Component>& ref : Refs(components)) {
		Component* component = ref.Get();
		if (!component || !activeInHierarchy) {
			continue;
		}
		if (!component->awoken) {
			component->awoken = true;
			SceneDetail::CallHook(component, "Awake", [component] { component->Awake(); });
		}
		// Awake may already have led to OnEnable, for instance by SetEnabled(false) and then
		// SetEnabled(true), since awoken was set beforehand; live prevents a second call.
		if (component->enabled && !component->live && activeInHierarchy) {
			component->live = true;
			scene->TreeChanged();
			SceneDetail::CallHook(component, "OnEnable", [component] { component->OnEnable(); });
		}
	}
	for (GameObject* child : Children()) {
		// A hook may have moved the child elsewhere; SetParent has then refreshed it.
		if (child->parent == this) {
			child->RefreshActivity();
		}
	}
}

void GameObject::Deactivate() {
	activeInHierarchy = false;
	scene->TreeChanged();
	for (const Ref<Component>& ref : Refs(components)) {
		Component* component = ref.Get();
		if (!component) {
			continue;
		}
		// The object already counts as inactive, so a frame destructor that calls StartCoroutine
		// on this component is refused.
		scene->Routines().StopOwnedBy(component);
		if (component->live && !activeInHierarchy) {
			component->live = false;
			scene->TreeChanged();
			SceneDetail::CallHook(component, "OnDisable", [component] { component->OnDisable(); });
		}
	}
	for (GameObject* child : Children()) {
		if (child->parent == this) {
			child->RefreshActivity();
		}
	}
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
	GameObject* node = newParent ? newParent : scene->RootNode();
	if (node == parent) {
		return;
	}
	if (node->scene != scene) {
		Console::Warning("GameObject: \"" + name + "\" cannot move to a parent in another scene.");
		return;
	}
	// IsChildOf counts the node itself, so this also refuses node == this. A cycle would cut the
	// branch off from the root and make it own itself.
	if (node->IsChildOf(this)) {
		Console::Warning("GameObject: \"" + name + "\" cannot become a child of itself or of its own descendant.");
		return;
	}
	const Vector3 worldPosition = transform->Position();
	const float worldRotation = transform->Rotation();
	const Vector3 worldScale = transform->LossyScale();

	auto& siblings = parent->children;
	auto found = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
	std::unique_ptr<GameObject> self = std::move(*found);
	siblings.erase(found);
	node->children.push_back(std::move(self));
	parent = node;
	scene->TreeChanged();

	if (worldPositionStays) {
		transform->SetRotation(worldRotation);
		if (Transform* above = transform->Parent()) {
			const Vector3 s = above->LossyScale();
			// World scale 6 under a parent scale of 2 gives local 3. On an axis where the parent
			// is 0 no local value can restore the world one, so the old local stays.
			auto divide = [](float world, float by, float keep) { return by != 0 ? world / by : keep; };
			const Vector3 local = transform->LocalScale();
			transform->SetLocalScale({divide(worldScale.x, s.x, local.x), divide(worldScale.y, s.y, local.y),
			                          divide(worldScale.z, s.z, local.z)});
		} else {
			transform->SetLocalScale(worldScale);
		}
		transform->SetPosition(worldPosition);
	}
	transform->ParentChanged();
	// Last, so that hooks see the finished hierarchy and transform.
	RefreshActivity();
}

GameObject* GameObject::GetChild(size_t index) const {
	return index < children.size() ? children[index].get() : nullptr;
}

std::vector<GameObject*> GameObject::Children() const {
	std::vector<GameObject*> list;
	list.reserve(children.size());
	for (const auto& child : children) {
		list.push_back(child.get());
	}
	return list;
}

size_t GameObject::SiblingIndex() const {
	if (!parent) {
		return 0;
	}
	const auto& siblings = parent->children;
	auto found = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
	return static_cast<size_t>(found - siblings.begin());
}

void GameObject::SetSiblingIndex(size_t index) {
	if (!parent) {
		return;
	}
	auto& siblings = parent->children;
	const size_t from = SiblingIndex();
	std::unique_ptr<GameObject> self = std::move(siblings[from]);
	siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
	// The limit is taken after removal, so index is the final place: in a b c d, moving b to 3
	// leaves a c d and inserts at 3, giving a c d b.
	const size_t to = std::min(index, siblings.size());
	siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(to), std::move(self));
	scene->TreeChanged();
}

void GameObject::SetAsLastSibling() {
	if (parent) {
		SetSiblingIndex(parent->children.size() - 1);
	}
}

GameObject* GameObject::Find(std::string_view path) const {
	const GameObject* at = this;
	while (at) {
		const size_t slash = path.find('/');
		// For "a/b" this is a, then b; without a slash npos takes the whole rest. An empty part,
		// as in "a//b" or "a/", matches no child, so the result is null. Of several children with
		// the same name the first is followed.
		const std::string_view part = path.substr(0, slash);
		const GameObject* next = nullptr;
		for (const auto& child : at->children) {
			if (!part.empty() && child->name == part) {
				next = child.get();
				break;
			}
		}
		if (!next || slash == std::string_view::npos) {
			return const_cast<GameObject*>(next);
		}
		at = next;
		path.remove_prefix(slash + 1);
	}
	return nullptr;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
	for (const GameObject* at = this; at; at = at->parent) {
		if (at == ancestor) {
			return true;
		}
	}
	return false;
}

Component* GameObject::AddComponentObject(std::unique_ptr<Component> component) {
	Component* raw = component.get();
	// Hooks reach the object through owner, so it is set before Awake; in the component's
	// constructor it is still null.
	raw->owner = this;
	components.push_back(std::move(component));
	scene->TreeChanged();
	if (activeInHierarchy) {
		raw->awoken = true;
		SceneDetail::CallHook(raw, "Awake", [raw] { raw->Awake(); });
		if (raw->enabled && !raw->live && activeInHierarchy) {
			raw->live = true;
			scene->TreeChanged();
			SceneDetail::CallHook(raw, "OnEnable", [raw] { raw->OnEnable(); });
		}
	}
	return raw;
}

void GameObject::RemoveComponent(Component* component) {
	if (!component || component->owner != this) {
		Console::Warning("GameObject: \"" + name + "\" was asked to remove a component it does not have.");
		return;
	}
	Component::Destroy(component);
}

void GameObject::Destroy(GameObject* object) {
	if (!object || object->destroyRequested || !object->scene) {
		return;
	}
	object->destroyRequested = true;
	object->scene->QueueDestroy(object);
}

void GameObject::SendMessage(std::string_view message, const Args& args) {
	// Checked once: components after one that deactivates the object still get the message, as do
	// disabled ones.
	if (!activeInHierarchy) {
		return;
	}
	for (const Ref<Component>& ref : Refs(components)) {
		if (Component* component = ref.Get()) {
			SceneDetail::CallHook(component, "OnMessage", [&] { component->OnMessage(message, args); });
		}
	}
}

// Ends activity for the whole branch whatever the activeSelf flags say, and leaves those flags as
// they are.
void GameObject::CallDisableHooks() {
	const bool wasActive = activeInHierarchy;
	activeInHierarchy = false;
	scene->TreeChanged();
	for (const Ref<Component>& ref : Refs(components)) {
		Component* component = ref.Get();
		if (!component) {
			continue;
		}
		scene->Routines().StopOwnedBy(component);
		if (wasActive && component->live) {
			component->live = false;
			scene->TreeChanged();
			SceneDetail::CallHook(component, "OnDisable", [component] { component->OnDisable(); });
		}
	}
	for (GameObject* child : Children()) {
		child->CallDisableHooks();
	}
}

void GameObject::CallDestroyHooks() {
	// Marks the branch, so a later Destroy on any part of it returns without queueing.
	destroyRequested = true;
	for (const Ref<Component>& ref : Refs(components)) {
		Component* component = ref.Get();
		if (!component) {
			continue;
		}
		component->destroyRequested = true;
		scene->Routines().StopOwnedBy(component);
		// A component that never had its Awake gets no OnDestroy either.
		if (component->awoken) {
			SceneDetail::CallHook(component, "OnDestroy", [component] { component->OnDestroy(); });
		}
	}
	for (GameObject* child : Children()) {
		child->CallDestroyHooks();
	}
}

} // namespace Engine
