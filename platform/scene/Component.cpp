/*
 * Keeps a component's enabled state and routines in line with the object that owns it. SetEnabled
 * fires OnEnable and OnDisable as pairs through the live flag, routines go to the scene's
 * scheduler with the component as their key, and Destroy only marks and queues. Without an owner
 * there is no scene, and no hook runs or routine starts.
 */
#include "platform/scene/Component.h"

#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HookCall.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeName.h"

namespace Engine {

Transform* Component::transform() const {
	return owner ? owner->GetTransform() : nullptr;
}

Scene* Component::HostScene() const {
	return owner ? owner->GetScene() : nullptr;
}

void Component::SetEnabled(bool value) {
	if (enabled == value) {
		return;
	}
	enabled = value;
	if (!owner) {
		return;
	}
	// Before Awake has run only the flag changes; GameObject::Activate reads it later. live is set
	// before the hook, so a SetEnabled(false) inside OnEnable still gets its OnDisable.
	if (value && owner->ActiveInHierarchy() && awoken && !live) {
		live = true;
		owner->scene->TreeChanged();
		SceneDetail::CallHook(this, "OnEnable", [this] { OnEnable(); });
	} else if (!value && live) {
		live = false;
		owner->scene->TreeChanged();
		SceneDetail::CallHook(this, "OnDisable", [this] { OnDisable(); });
	}
}

bool Component::IsActiveAndEnabled() const {
	return live;
}

RoutineHandle Component::StartCoroutine(Routine routine) {
	Scene* scene = HostScene();
	// A scene implies an owner, so owner is read only after the scene check. A disabled component
	// may still start routines.
	if (!scene || !owner->ActiveInHierarchy()) {
		Console::Warning("Routine not started: " + TypeName() + " is on \"" + (owner ? owner->Name() : std::string()) +
		                 "\", which is not active.");
		return {};
	}
	return scene->Routines().Start(std::move(routine), this);
}

void Component::StopCoroutine(const RoutineHandle& handle) {
	if (Scene* scene = HostScene()) {
		scene->Routines().Stop(handle, this);
	}
}

void Component::StopAllCoroutines() {
	if (Scene* scene = HostScene()) {
		scene->Routines().StopOwnedBy(this);
	}
}

void Component::Destroy(Component* component) {
	if (!component || component->destroyRequested) {
		return;
	}
	component->destroyRequested = true;
	if (Scene* scene = component->HostScene()) {
		scene->QueueDestroy(component);
	}
}

std::string Component::TypeName() const {
	return TypeNameOf(typeid(*this));
}

} // namespace Engine
