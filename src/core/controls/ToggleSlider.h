#pragma once

#include "core/framework/BaseBehaviour.h"
#include "core/pages/UIComponentBase.h"
#include "platform/base/Event.h"
#include "platform/render/Color.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Vector.h"
#include "platform/ui/PointerEvents.h"

namespace Engine {
class Button;
class Graphic;
class Image;
class RectTransform;
class Text;
} // namespace Engine

namespace Pelkan {

// A sliding on/off switch, tapped or dragged. The handle's anchored x runs from -W/2 (off) to +W/2 (on)
// over the slide area of width W; the on look shows only with the handle at the right end. Listeners
// hear every SetToggle, a repeated value included, before the handle moves.
class ToggleSlider : public UIComponentBase,
                     public Engine::IPointerDownHandler,
                     public Engine::IDragHandler,
                     public Engine::IPointerUpHandler {
public:
	// Parts of the switch's own tree, which live as long as it does.
	Engine::RectTransform* handle = nullptr;
	Engine::RectTransform* handleSlideArea = nullptr;
	// A click on either flips the switch.
	Engine::Ref<Engine::Button> backgroundButton;
	Engine::Ref<Engine::Button> handleButton;
	Engine::Ref<Engine::GameObject> handleOnBackground;
	Engine::Ref<Engine::GameObject> handleOffBackground;
	// The track, coloured onColor or offColor.
	Engine::Ref<Engine::Image> backgroundImage;
	Engine::Color onColor{0.1563f, 0.7266f, 0.5508f, 1};
	Engine::Color offColor{0.5117f, 0.5117f, 0.5117f, 1};
	// Not consulted.
	Engine::Ref<Engine::Text> onText;
	Engine::Ref<Engine::Text> offText;
	Engine::Ref<Engine::Graphic> handleColorGraphic;
	// Seconds of the handle's slide; 0 moves it at once.
	float handleAnimSpeed = 0;
	// The handle follows the finger while pressed or dragged.
	bool handleFollowsMouse = false;
	// The handle's image; taken from the handle's first child when not set.
	Engine::Ref<Engine::Image> handleBackground;

	bool isHandleMoving = false;
	bool isHandleAnimating = false;
	Engine::Event<bool> OnValueChanged;

	bool IsOn() const { return isOn; }
	void SetToggle(bool on, bool animate);
	// Flips the value (the buttons' click).
	void ChangeStatus();
	// t is the handle's place along the area, 0 to 1.
	void SetUI(float t);

	void OnPointerDown(Engine::PointerEventData& data) override;
	void OnDrag(Engine::PointerEventData& data) override;
	void OnPointerUp(Engine::PointerEventData& data) override;

protected:
	void Start() override;
	void Update() override;
	void OnDestroy() override;

private:
	float Width() const;
	void PositionStep(Engine::Vector2 screenPoint, bool released);

	bool isOn = false;
};

// Sits on the handle and takes its drag events, so they do not reach a scroll view behind the switch.
class ToggleSliderHandle : public BaseBehaviour,
                           public Engine::IBeginDragHandler,
                           public Engine::IDragHandler,
                           public Engine::IEndDragHandler {
public:
	void OnBeginDrag(Engine::PointerEventData&) override {}
	void OnDrag(Engine::PointerEventData&) override {}
	void OnEndDrag(Engine::PointerEventData&) override {}
};

} // namespace Pelkan
