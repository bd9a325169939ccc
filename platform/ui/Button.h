#pragma once

#include "platform/base/Event.h"
#include "platform/ui/Selectable.h"

namespace Engine {

// A control that raises onClick when tapped (pressed and released over it without a drag) while
// interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
	Event<> onClick;

	void OnPointerClick(PointerEventData& data) override;
};

} // namespace Engine
