#pragma once

#include "core/anim/UIAnimation.h"
#include "core/pages/PageBase.h"
#include "platform/base/Event.h"

#include <functional>

namespace Pelkan {

// A full-screen page with a show and a hide transition. Show activates the screen and then runs its
// show transition; Hide runs the hide transition and deactivates the screen when it ends (at once when
// it is not animated or immediate), so an animated hide stays visible while it plays. Every transition
// first kills the transition tweens still running on the screen, so a late end never undoes a newer one.
// Main thread only.
class Screen : public PageBase {
public:
	// Invoked at the end of every transition that uses its record.
	using OnTransitionEvent = Engine::Event<>;

	struct TransitionInfo {
		enum class Type { Fade = 0, Swipe = 1, Zoom = 2, None = 3 };

		// False: the screen shows or vanishes at once.
		bool animate = false;
		Type animationType = Type::None;
		// Seconds of a Fade or Swipe, and of the Zoom show.
		float animationDuration = 0.5f;
		UIAnimation::Style animationStyle = UIAnimation::Style::EaseOut;
		// Used when the style is Custom.
		std::function<float(float)> animationCurve;
		OnTransitionEvent onTransition;
	};

	TransitionInfo showTransition;
	TransitionInfo hideTransition;

	// The show transition's type.
	TransitionInfo::Type AnimationType() const { return showTransition.animationType; }
	void SetAnimationType(TransitionInfo::Type value) { showTransition.animationType = value; }

	// Transitions.
	virtual void Show(bool back, bool immediate);
	virtual void Hide(bool back, bool immediate);
	// The hide transition only; the object stays active.
	void SetScreenInvisible(bool back, bool immediate);

	PageType GetPageType() const override { return PageType(Id()); }

private:
	void Transition(TransitionInfo& info, bool show, bool back, bool immediate, bool deactivateAtEnd);
	void KillTransitionTweens();
	// Alpha, interactable and pointer input of the page's alpha group together.
	void SetVisible(bool visible);
	void EndHide(bool deactivate);
};

} // namespace Pelkan
