#pragma once

#include "platform/base/Event.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"

namespace Engine {

class Graphic;

// An on/off control: a tap flips it once, its check graphic shows only when on, and onValueChanged
// reports every change (also of SetIsOn; SetIsOnWithoutNotify stays quiet).
class Toggle : public Selectable, public IPointerClickHandler {
public:
	Event<bool> onValueChanged;

	bool isOn() const { return on; }
	void SetIsOn(bool value);
	void SetIsOnWithoutNotify(bool value);
	Graphic* graphic() const { return check.Get(); }
	void SetGraphic(Graphic* value);

	void OnPointerClick(PointerEventData& data) override;

private:
	void ShowCheck();

	bool on = false;
	Ref<Graphic> check;
};

} // namespace Engine
