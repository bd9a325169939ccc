/*
 * Runs an on/off switch whose value can be changed by button clicks, by the pointer or by a direct
 * call, all of which end in SetToggle. That stores the value, tells the listeners, and then slides
 * or places the handle. While the handle is held or sliding, Update derives the look from its
 * position; SetUI applies the look.
 */
#include "core/controls/ToggleSlider.h"

#include "core/anim/UIAnimation.h"
#include "core/framework/Log.h"
#include "platform/base/Delegate.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Pelkan {

void ToggleSlider::Start() {
	for (Engine::Button* button : {backgroundButton.Get(), handleButton.Get()}) {
		if (button) {
			button->onClick.Add(Engine::MakeDelegate(this, &ToggleSlider::ChangeStatus));
		}
	}
}

// The buttons may outlive the switch; they must not call it afterwards.
void ToggleSlider::OnDestroy() {
	for (Engine::Button* button : {backgroundButton.Get(), handleButton.Get()}) {
		if (button) {
			button->onClick.Remove(Engine::MakeDelegate(this, &ToggleSlider::ChangeStatus));
		}
	}
}

float ToggleSlider::Width() const {
	return handleSlideArea ? handleSlideArea->rect().width : 0.0f;
}

void ToggleSlider::Update() {
	if (!(isHandleMoving || isHandleAnimating) || !handle) {
		return;
	}
	const float width = Width();
	// Maps -W/2..W/2 to 0..1: with a width of 100, x = -50 gives 0, x = 0 gives 0.5 and x = 50
	// gives 1.
	SetUI(width > 0 ? (handle->anchoredPosition().x + width / 2) / width : 0.0f);
}

void ToggleSlider::SetUI(float t) {
	if (!handleBackground && handle && handle->gameObject()->ChildCount() > 0) {
		handleBackground = handle->gameObject()->GetChild(0)->GetComponent<Engine::Image>();
	}
	// The match is exact, so a handle at 0.99 still has the off look. SetToggle passes exactly 1
	// or 0 to settle it.
	const bool on = t == 1.0f;
	if (Engine::GameObject* shown = handleOnBackground.Get()) {
		shown->SetActive(on);
	}
	if (Engine::GameObject* shown = handleOffBackground.Get()) {
		shown->SetActive(!on);
	}
	if (Engine::Image* track = backgroundImage.Get()) {
		track->SetColor(on ? onColor : offColor);
	}
}

void ToggleSlider::OnPointerDown(Engine::PointerEventData& data) {
	isHandleMoving = true;
	PositionStep(data.position, false);
}

void ToggleSlider::OnDrag(Engine::PointerEventData& data) {
	PositionStep(data.position, false);
}

void ToggleSlider::OnPointerUp(Engine::PointerEventData& data) {
	isHandleMoving = false;
	PositionStep(data.position, true);
}

void ToggleSlider::PositionStep(Engine::Vector2 screenPoint, bool released) {
	Engine::Vector2 local;
	if (!handleSlideArea || !handleSlideArea->ScreenPointToLocalPoint(screenPoint, local)) {
		return;
	}
	const float half = Width() / 2;
	const float x = std::clamp(local.x, -half, half);
	// While held, a following handle only moves and the value waits for the release. Without
	// following, the press or drag falls through and sets the value by side straight away.
	if (!released && handleFollowsMouse) {
		if (handle) {
			handle->SetAnchoredPosition({x, 0});
		}
		return;
	}
	// The centre counts as off. Comparing with isOn keeps a drag that stays on one side from
	// calling the listeners again on each event.
	if (x > 0 && !isOn) {
		SetToggle(true, true);
	} else if (x <= 0 && isOn) {
		SetToggle(false, true);
	}
}

void ToggleSlider::ChangeStatus() {
	// Logged before the change, hence the negated value.
	Log::Info(TypeName(), Engine::Format::Fill("状态变为:{0}", !isOn));
	SetToggle(!isOn, true);
}

void ToggleSlider::SetToggle(bool on, bool animate) {
	isOn = on;
	// isOn is already stored here, so a listener that reads IsOn() gets the new value.
	OnValueChanged.Invoke(on);
	const float target = on ? Width() / 2 : -Width() / 2;
	const float look = on ? 1.0f : 0.0f;
	if (!handle) {
		SetUI(look);
		return;
	}
	if (animate && handleAnimSpeed > 0) {
		UIAnimation* slide = UIAnimation::PositionX(handle, target, handleAnimSpeed);
		// Without an animation object the code falls through and places the handle directly.
		if (slide) {
			slide->style = UIAnimation::Style::EaseOut;
			slide->destroyOnFinish = true;
			// The callback checks this reference before use, as the switch may be gone when the
			// slide ends.
			Engine::Ref<ToggleSlider> self(this);
			slide->OnAnimationFinished = [self, look](Engine::GameObject*) {
				if (ToggleSlider* toggle = self.Get()) {
					toggle->isHandleAnimating = false;
					toggle->SetUI(look);
				}
			};
			// Set before Play, so a slide that finished inside Play would not leave the flag set
			// afterwards.
			isHandleAnimating = true;
			slide->Play();
			return;
		}
	}
	handle->SetAnchoredPosition({target, 0});
	SetUI(look);
}

} // namespace Pelkan
