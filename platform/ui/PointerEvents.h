#pragma once

#include "platform/scene/Vector.h"

namespace Engine {

class GameObject;

// One pointer's state as the handlers see it. Positions are screen pixels from the bottom left.
struct PointerEventData {
	int pointerId = 0;
	Vector2 position;
	// Movement since the previous event.
	Vector2 delta;
	Vector2 pressPosition;
	// The topmost raycast target under the pointer, or null.
	GameObject* pointerCurrentRaycast = nullptr;
	// The object that got the press (or would get the click), and the one being dragged.
	GameObject* pointerPress = nullptr;
	GameObject* pointerDrag = nullptr;
	bool dragging = false;
	bool eligibleForClick = false;
	// Set by a handler that has dealt with the event.
	bool used = false;
	void Use() { used = true; }
};

// Handlers are components that implement one of these; an event goes to the nearest object, from the
// raycast target up, that has an active handler of its kind.
class IPointerDownHandler {
public:
	virtual ~IPointerDownHandler() = default;
	virtual void OnPointerDown(PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
	virtual ~IPointerUpHandler() = default;
	virtual void OnPointerUp(PointerEventData& data) = 0;
};

class IPointerClickHandler {
public:
	virtual ~IPointerClickHandler() = default;
	virtual void OnPointerClick(PointerEventData& data) = 0;
};

class IInitializePotentialDragHandler {
public:
	virtual ~IInitializePotentialDragHandler() = default;
	virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};

class IBeginDragHandler {
public:
	virtual ~IBeginDragHandler() = default;
	virtual void OnBeginDrag(PointerEventData& data) = 0;
};

class IDragHandler {
public:
	virtual ~IDragHandler() = default;
	virtual void OnDrag(PointerEventData& data) = 0;
};

class IEndDragHandler {
public:
	virtual ~IEndDragHandler() = default;
	virtual void OnEndDrag(PointerEventData& data) = 0;
};

} // namespace Engine
