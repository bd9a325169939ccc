/*
 * Decides at the start of a drag whether this view or the outer one handles it, and keeps to that
 * through the drag's later events.
 */
#include "core/lists/VHScrollRect.h"

#include "platform/ui/Input.h"

#include <cmath>

namespace Pelkan {

void VHScrollRect::OnBeginDrag(Engine::PointerEventData& data) {
	const Engine::Vector2 move =
	    Engine::Input::touchCount() > 0 ? Engine::Input::GetTouch(0).deltaPosition : data.delta;
	const float dx = std::fabs(move.x);
	const float dy = std::fabs(move.y);
	// A vertical view keeps a move of (3, 8), since 3 < 8, and passes on (8, 3).
	isSelf = vertical ? dx < dy : dx > dy;
	if (isSelf || !parentScroll) {
		isSelf = true;
		ScrollRect::OnBeginDrag(data);
	} else {
		parentScroll->OnBeginDrag(data);
	}
}

void VHScrollRect::OnDrag(Engine::PointerEventData& data) {
	if (isSelf || !parentScroll) {
		ScrollRect::OnDrag(data);
	} else {
		parentScroll->OnDrag(data);
	}
}

void VHScrollRect::OnEndDrag(Engine::PointerEventData& data) {
	if (isSelf || !parentScroll) {
		ScrollRect::OnEndDrag(data);
	} else {
		parentScroll->OnEndDrag(data);
	}
	isSelf = true;
}

} // namespace Pelkan
