#pragma once

#include "platform/ui/ScrollRect.h"

namespace Pelkan {

// A scroll view inside another one that scrolls on the other axis: a drag that starts mainly along this
// view's own axis scrolls it, any other drag goes to the outer view, for the whole drag. Ties go to the
// outer view.
class VHScrollRect : public Engine::ScrollRect {
public:
	// Set on the component.
	Engine::ScrollRect* parentScroll = nullptr;
	// The current drag belongs to this view.
	bool isSelf = true;

	void OnBeginDrag(Engine::PointerEventData& data) override;
	void OnDrag(Engine::PointerEventData& data) override;
	void OnEndDrag(Engine::PointerEventData& data) override;
};

} // namespace Pelkan
