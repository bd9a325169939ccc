/*
 * Keeps a record for each finger, from the frame its touch first appears until it ends or is
 * cancelled. Process takes a touch through press, move and release in that order, and all three
 * can happen in one call. The press decides which objects own the gesture; later steps read those
 * refs again instead of searching anew, so a drag stays with its object when the finger leaves it.
 * The raycast under the finger is still renewed at each step, as the release needs it to decide on
 * a click.
 */
#include "platform/ui/EventSystem.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace Engine {

EventSystem& EventSystem::Current() {
	static EventSystem system;
	return system;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 point) {
	std::vector<Graphic*> hits;
	UISystem::ForEachGraphic([&](const UISystem::Visit& v) {
		if (!v.blocksRaycasts || !v.graphic->raycastTarget()) {
			return;
		}
		// A negative clip width means no clip applies. The edges count as inside: a clip at x 10
		// with width 20 accepts both 10 and 30.
		if (v.clip.width >= 0 && (point.x < v.clip.x || point.x > v.clip.x + v.clip.width || point.y < v.clip.y ||
		                          point.y > v.clip.y + v.clip.height)) {
			return;
		}
		if (v.graphic->Raycast(point)) {
			hits.push_back(v.graphic);
		}
	});
	// Graphics are visited back to front, so the last hit is the topmost one.
	std::reverse(hits.begin(), hits.end());
	return hits;
}

GameObject* EventSystem::RaycastTop(Vector2 point) {
	const std::vector<Graphic*> hits = RaycastAll(point);
	return hits.empty() ? nullptr : hits.front()->gameObject();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
	selected = object;
}

bool EventSystem::IsPointerOverGameObject() const {
	return Input::touchCount() > 0 && RaycastTop(Input::GetTouch(0).position) != nullptr;
}

// Sends no up or end-drag events and leaves the selection alone. A finger still down gets a new
// press at the next Process.
void EventSystem::Reset() {
	pointers.clear();
}

void EventSystem::Process() {
	for (int i = 0; i < Input::touchCount(); ++i) {
		const Input::Touch touch = Input::GetTouch(i);
		Pointer& pointer = pointers[touch.fingerId];
		// The press is placed where the touch was before this frame's movement: a touch at (50,
		// 40) with delta (5, 0) is pressed at (45, 40), and the move below then reports the 5.
		if (!pointer.pressed) {
			// A touch that began and ended within one frame is still a press and a release.
			PressPointer(pointer, touch.fingerId, touch.position - touch.deltaPosition);
		}
		if (touch.deltaPosition.x != 0 || touch.deltaPosition.y != 0) {
			MovePointer(pointer, touch.position);
		}
		if (touch.phase == Input::TouchPhase::Ended || touch.phase == Input::TouchPhase::Canceled) {
			ReleasePointer(pointer, touch.position);
			// Forgetting the finger lets a later touch with the same id start as a new press.
			pointers.erase(touch.fingerId);
		}
	}
}

void EventSystem::PressPointer(Pointer& pointer, int fingerId, Vector2 position) {
	PointerEventData& data = pointer.data;
	data = PointerEventData{};
	// Handlers that own a gesture tell fingers apart by this id (the mouse is finger 0).
	data.pointerId = fingerId;
	data.position = data.pressPosition = position;
	data.pointerCurrentRaycast = RaycastTop(position);
	data.eligibleForClick = true;
	pointer.pressed = true;
	GameObject* over = data.pointerCurrentRaycast;
	// A press anywhere but on the selected object (a focused input field) takes the selection away.
	if (selected.Get() && (!over || (over != selected.Get() && !over->IsChildOf(selected.Get())))) {
		selected = nullptr;
	}
	// The press goes to the nearest press handler; with none, the nearest click handler is the pressed one.
	GameObject* pressed =
	    ExecuteHierarchy<IPointerDownHandler>(over, [&data](IPointerDownHandler& h) { h.OnPointerDown(data); });
	// This fallback only looks the object up and sends it nothing; it still gets the up and click
	// events at release.
	if (!pressed) {
		pressed = GetEventHandler<IPointerClickHandler>(over);
	}
	pointer.press = pressed;
	data.pointerPress = pressed;
	// Found independently of the press, so a pressed child can sit inside a draggable parent, each
	// owning its part of the gesture.
	GameObject* drag = GetEventHandler<IDragHandler>(over);
	pointer.drag = drag;
	data.pointerDrag = drag;
	if (drag) {
		ExecuteHierarchy<IInitializePotentialDragHandler>(
		    drag, [&data](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
	}
}

void EventSystem::MovePointer(Pointer& pointer, Vector2 position) {
	PointerEventData& data = pointer.data;
	// Must be taken before position is overwritten, as it is measured from the last reported
	// place.
	data.delta = position - data.position;
	data.position = position;
	data.pointerCurrentRaycast = RaycastTop(position);
	data.pointerPress = pointer.press.Get();
	data.pointerDrag = pointer.drag.Get();
	GameObject* drag = pointer.drag.Get();
	// With no drag handler the press stays eligible for a click however far the finger travels.
	if (!drag) {
		return;
	}
	if (!data.dragging) {
		// Measured from the press point, so slow movement adds up. With a threshold of 10, a move
		// from (0, 0) to (6, 7) waits and one to (6, 8) starts the drag.
		const Vector2 moved = position - data.pressPosition;
		if (std::sqrt(moved.x * moved.x + moved.y * moved.y) < pixelDragThreshold) {
			return;
		}
		data.dragging = true;
		ExecuteHierarchy<IBeginDragHandler>(drag, [&data](IBeginDragHandler& h) { h.OnBeginDrag(data); });
		// A drag takes the pointer: whatever was pressed is released without a click.
		if (GameObject* pressed = pointer.press.Get(); pressed && pressed != drag) {
			ExecuteHierarchy<IPointerUpHandler>(pressed, [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
			// Cleared so that the release does not send a second up event.
			pointer.press = nullptr;
			data.pointerPress = nullptr;
		}
		data.eligibleForClick = false;
	}
	// Read again because OnBeginDrag has just run. The move that begins a drag also delivers its
	// first OnDrag.
	if (GameObject* stillDragged = pointer.drag.Get()) {
		ExecuteHierarchy<IDragHandler>(stillDragged, [&data](IDragHandler& h) { h.OnDrag(data); });
	}
}

void EventSystem::ReleasePointer(Pointer& pointer, Vector2 position) {
	PointerEventData& data = pointer.data;
	data.delta = position - data.position;
	data.position = position;
	data.pointerCurrentRaycast = RaycastTop(position);
	data.pointerPress = pointer.press.Get();
	data.pointerDrag = pointer.drag.Get();
	if (GameObject* pressed = pointer.press.Get()) {
		ExecuteHierarchy<IPointerUpHandler>(pressed, [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
		// Searching upward from the release point lets a release on a child of the pressed object
		// count as a click. If the press went to an object with no click handler, the two differ
		// and no click is sent.
		GameObject* clickUnder = GetEventHandler<IPointerClickHandler>(data.pointerCurrentRaycast);
		if (data.eligibleForClick && clickUnder == pressed) {
			ExecuteHierarchy<IPointerClickHandler>(pressed,
			                                       [&data](IPointerClickHandler& h) { h.OnPointerClick(data); });
		}
	}
	// The end is sent only to a drag that began; a press below the threshold gets none.
	if (GameObject* drag = pointer.drag.Get(); drag && data.dragging) {
		ExecuteHierarchy<IEndDragHandler>(drag, [&data](IEndDragHandler& h) { h.OnEndDrag(data); });
	}
	data.dragging = false;
	pointer.pressed = false;
	pointer.press = nullptr;
	pointer.drag = nullptr;
}

} // namespace Engine
