/*
 * Shows a message by setting the text, restarting the countdown in time and fading one canvas
 * group in; the fixed step counts down and fades it out. Awake must have run first, because each
 * fade works on the group it finds or adds.
 */
#include "core/pages/Toast.h"

#include "core/framework/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Pelkan {

namespace {

constexpr double FADE_SECONDS = 0.3;

} // namespace

void Toast::Awake() {
	if (!contianer) {
		BuildView();
	}
	rectCanvasGroup = contianer->gameObject()->GetComponent<Engine::CanvasGroup>();
	if (!rectCanvasGroup) {
		rectCanvasGroup = contianer->gameObject()->AddComponent<Engine::CanvasGroup>();
	}
	// Keeps the panel unseen until the first message.
	rectCanvasGroup->alpha = 0;
}

void Toast::BuildView() {
	Engine::GameObject* panel = Engine::RectTransform::Create("ToastPanel", gameObject());
	contianer = Engine::RectTransform::Of(panel);
	contianer->SetSizeDelta({900, 140});
	Engine::Image* background = panel->AddComponent<Engine::Image>();
	background->SetColor(Engine::Color{0, 0, 0, 0.75f});
	// Touches pass through the panel to what lies under it.
	background->SetRaycastTarget(false);
	Engine::GameObject* label = Engine::RectTransform::Create("Text", panel);
	Engine::RectTransform::Of(label)->Stretch();
	displayText = label->AddComponent<Engine::Text>();
	displayText->SetFontSize(48);
	displayText->SetAlignment(Engine::TextAnchor::MiddleCenter);
	displayText->SetColor(Engine::Color::White());
	displayText->SetRaycastTarget(false);
}

void Toast::Show(const std::string& msg) {
	Log::Info(_LogTag, "Toast Message:" + msg);
	if (msg.empty()) {
		return;
	}
	// A message that arrives while another is up replaces its text and gets the full time again.
	time = DisplaySeconds;
	// A panel set from outside may come without a text, as only BuildView makes one.
	if (displayText) {
		displayText->SetText(msg);
	}
	FadeTo(1);
}

void Toast::Hide(bool showAnim) {
	if (showAnim) {
		FadeTo(0);
		return;
	}
	// A fade still running would overwrite the 0 on its next update.
	Engine::Tweens::Kill(rectCanvasGroup);
	rectCanvasGroup->alpha = 0;
}

void Toast::FadeTo(float alpha) {
	// Only the latest fade drives the panel; an older one would fight it frame by frame.
	Engine::Tweens::Kill(rectCanvasGroup);
	Engine::UiTweens::Fade(rectCanvasGroup, alpha, FADE_SECONDS)->SetEase(Engine::Ease::Linear);
}

void Toast::FixedUpdate() {
	time -= static_cast<float>(Engine::Time::fixedDeltaTime());
	// With DisplaySeconds at 2, the fade-out starts about 1.7 s after the fade-in ends. Resetting
	// time keeps the following steps from restarting the fade.
	if (time <= 0) {
		Hide(true);
		time = DisplaySeconds;
	}
}

} // namespace Pelkan
