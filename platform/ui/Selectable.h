#pragma once

#include "platform/render/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace Engine {

class Graphic;

// Base of the controls a player presses: interactable (its own flag and every canvas group above),
// and a colour tint of its target graphic for the normal, pressed and disabled states.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
	struct ColorBlock {
		Color normalColor = Color::White();
		Color pressedColor{0.78f, 0.78f, 0.78f, 1};
		Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
	};

	bool interactable() const { return isInteractable; }
	void SetInteractable(bool value);
	// Its own flag and the canvas groups above.
	bool IsInteractable() const;
	Graphic* targetGraphic() const { return target.Get(); }
	void SetTargetGraphic(Graphic* graphic);
	ColorBlock colors;
	bool IsPressed() const { return isPressed; }

	void OnPointerDown(PointerEventData& data) override;
	void OnPointerUp(PointerEventData& data) override;

protected:
	void Awake() override;
	void OnDisable() override;
	void Update() override;
	void ApplyTint();

private:
	bool isInteractable = true;
	bool isPressed = false;
	Ref<Graphic> target;
	int lastState = -1;
};

} // namespace Engine
