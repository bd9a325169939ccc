/*
 * Gives a button a caption, a pulsing edge light and an optional pop when shown. Start sets the
 * light fading once, if it is active and has a canvas group; SetActive runs the pop separately on
 * the button's own transform.
 */
#include "core/controls/EdgeLightButton.h"

#include "core/themes/KvText.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"

namespace Gridwell {

std::string EdgeLightButton::Text() const {
	return text ? text->Text() : std::string();
}

void EdgeLightButton::SetText(const std::string& value) {
	if (KvText* caption = text.Get()) {
		caption->SetText(value);
	}
}

void EdgeLightButton::Start() {
	Engine::GameObject* light = edgeLight.Get();
	if (!light || !light->ActiveSelf()) {
		return;
	}
	Engine::CanvasGroup* group = light->GetComponent<Engine::CanvasGroup>();
	if (!group) {
		return;
	}
	auto glow = Engine::Tweens::MakeSequence();
	glow->Append(Engine::UiTweens::Fade(group, 0.2f, 1.0)).Append(Engine::UiTweens::Fade(group, 1.0f, 1.0));
	// The count of -1 repeats without end, so the link below ties the sequence to the group's
	// life. It holds only a weak pointer and does not keep the token alive.
	glow->SetLoops(-1, Engine::LoopType::Restart);
	glow->SetTarget(group);
	std::weak_ptr<const void> life = group->LifeToken();
	glow->SetLink([life] { return !life.expired(); });
}

void EdgeLightButton::SetActive(bool show, bool playAnim) {
	Engine::GameObject* object = gameObject();
	if (!show) {
		object->SetActive(false);
		return;
	}
	// A button already shown does not pop again.
	if (object->ActiveSelf()) {
		return;
	}
	object->SetActive(true);
	if (playAnim) {
		auto pop = Engine::Tweens::MakeSequence();
		pop->Append(Engine::TransformTweens::Scale(transform(), 1.2f, 0.2))
		    .Append(Engine::TransformTweens::Scale(transform(), 1.0f, 0.2));
		pop->SetTarget(transform());
	}
}

} // namespace Gridwell
