#pragma once

#include "platform/base/Args.h"
#include "platform/routine/RoutineScheduler.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class GameObject;
class Scene;
class Transform;

// Behaviour attached to a GameObject, which owns it. The scene calls the hooks in the engine's order:
// Awake then OnEnable when the component first finds its object active, Start before its first Update,
// then Update / LateUpdate / FixedUpdate each frame while it is active and enabled; OnDisable when its
// object leaves the active hierarchy or it is disabled; OnDestroy at the end of the frame it was
// destroyed in. A routine it starts ends when its object is deactivated or destroyed. Main thread only.
class Component {
public:
	Component() = default;
	virtual ~Component() = default;
	Component(const Component&) = delete;
	Component& operator=(const Component&) = delete;

	// Place.
	GameObject* gameObject() const { return owner; }
	Transform* transform() const;

	// State.
	bool Enabled() const { return enabled; }
	void SetEnabled(bool value);
	bool IsActiveAndEnabled() const;
	// Destroy was called (its removal may still be pending until the end of the frame).
	bool IsDestroyed() const { return destroyRequested; }

	// Routines. Starting on an object that is not active in the hierarchy is refused with a warning.
	RoutineHandle StartCoroutine(Routine routine);
	void StopCoroutine(const RoutineHandle& handle);
	void StopAllCoroutines();

	// Deferred to the end of the frame.
	static void Destroy(Component* component);

	std::weak_ptr<const void> LifeToken() const { return life; }

	// The class name without namespaces, for log lines.
	std::string TypeName() const;

protected:
	virtual void Awake() {}
	virtual void OnEnable() {}
	virtual void Start() {}
	virtual void Update() {}
	virtual void LateUpdate() {}
	virtual void FixedUpdate() {}
	virtual void OnApplicationPause(bool paused) {}
	virtual void OnDisable() {}
	virtual void OnDestroy() {}
	// A named message sent to the object; components that do not know the name ignore it.
	virtual void OnMessage(std::string_view name, const Args& args) {}

private:
	friend class GameObject;
	friend class Scene;

	Scene* HostScene() const;

	GameObject* owner = nullptr;
	bool enabled = true;
	bool awoken = false;
	bool started = false;
	// Between an OnEnable and its OnDisable.
	bool live = false;
	bool destroyRequested = false;
	std::shared_ptr<const int> life = std::make_shared<const int>(0);
};

} // namespace Engine
