/*
 * Scales the object up and back when its button is clicked. Start finds the button and subscribes
 * PlayAnim, OnDestroy removes an equal delegate, and PlayAnim chains two tweens.
 */
#include "core/anim/ButtonAnim.h"

#include "platform/base/Delegate.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Button.h"

namespace Pelkan {

void ButtonAnim::Start() {
	button = gameObject()->GetComponent<Engine::Button>();
	if (Engine::Button* target = button.Get()) {
		target->onClick.Add(Engine::MakeDelegate(this, &ButtonAnim::PlayAnim));
	}
	const Engine::Vector3 scale = transform()->LocalScale();
	if (scale.x != 0 || scale.y != 0 || scale.z != 0) {
		_InitialScale = scale;
	}
}

// The button may outlive this component; it must not call it afterwards.
void ButtonAnim::OnDestroy() {
	if (Engine::Button* target = button.Get()) {
		target->onClick.Remove(Engine::MakeDelegate(this, &ButtonAnim::PlayAnim));
	}
}

void ButtonAnim::PlayAnim() {
	if (!gameObject()->ActiveSelf()) {
		return;
	}
	Engine::Transform* target = transform();
	const double half = duration;
	if (auto grow = Engine::TransformTweens::Scale(target, ratio, half)) {
		// The way back starts only when the growth has finished and always ends at scale 1. With
		// the defaults that is up to 1.2 in 0.1 s, then down in another 0.1 s.
		grow->OnComplete([target, half] { Engine::TransformTweens::Scale(target, 1.0f, half); });
	}
}

} // namespace Pelkan
