#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerEvents.h"

#include <map>
#include <vector>

namespace Engine {

class GameObject;
class Graphic;

// Turns the frame's touches into pointer events: press, the start of a drag once the pointer moved past
// the drag threshold, drag, release and click, each sent to the nearest handler of its kind above the
// topmost raycast target. A click goes to the object that got the press only when the release is over
// it and no drag took the pointer. Also keeps the selected object (the focused input field).
// Main thread only.
class EventSystem {
public:
	static EventSystem& Current();

	// Screen pixels the pointer must move before a drag starts.
	float pixelDragThreshold = 10;

	// Reads Input's touches; the App's input phase calls this.
	void Process();
	// Drops every pointer in flight (tests, scene changes).
	void Reset();

	// The topmost raycast target under a screen point, or null.
	static GameObject* RaycastTop(Vector2 screenPoint);
	// Every raycast target under the point, topmost first.
	static std::vector<Graphic*> RaycastAll(Vector2 screenPoint);

	// The nearest object from this one up with an active handler of type T, or null.
	template <class T>
	static GameObject* GetEventHandler(GameObject* object);
	// Calls the nearest handler of type T; returns its object, or null when none.
	template <class T, class Call>
	static GameObject* ExecuteHierarchy(GameObject* object, Call call);

	GameObject* currentSelectedGameObject() const { return selected.Get(); }
	void SetSelectedGameObject(GameObject* object);
	bool IsPointerOverGameObject() const;

private:
	struct Pointer {
		PointerEventData data;
		Ref<GameObject> press;
		Ref<GameObject> drag;
		bool pressed = false;
	};

	void PressPointer(Pointer& pointer, int fingerId, Vector2 position);
	void MovePointer(Pointer& pointer, Vector2 position);
	void ReleasePointer(Pointer& pointer, Vector2 position);
	template <class T>
	static T* HandlerOn(GameObject* object);

	std::map<int, Pointer> pointers;
	Ref<GameObject> selected;
};

template <class T>
T* EventSystem::HandlerOn(GameObject* object) {
	for (const auto& component : object->Components()) {
		if (T* handler = dynamic_cast<T*>(component.get()); handler && component->IsActiveAndEnabled()) {
			return handler;
		}
	}
	return nullptr;
}

template <class T>
GameObject* EventSystem::GetEventHandler(GameObject* object) {
	for (; object; object = object->Parent()) {
		if (object->ActiveInHierarchy() && HandlerOn<T>(object)) {
			return object;
		}
	}
	return nullptr;
}

template <class T, class Call>
GameObject* EventSystem::ExecuteHierarchy(GameObject* object, Call call) {
	GameObject* target = GetEventHandler<T>(object);
	if (target) {
		call(*HandlerOn<T>(target));
	}
	return target;
}

} // namespace Engine
