/*
 * Runs one popup through a show and its close. Show stores the closed callback, activates the
 * object, lets BeforeShow set IsActive and starts the entrance; Hide clears IsActive, starts the
 * exit, then calls the callback and AfterHide. The opener is thus answered while an animated exit
 * is still running, and HideUI deactivates the object only when that exit ends.
 */
#include "core/pages/Popup.h"

#include "core/anim/UIAnimation.h"
#include "core/framework/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace Pelkan {

namespace {

constexpr float FALL_LIFT_Y = 20000;
constexpr double FALL_LIFT_SECONDS = 0.1;
constexpr double FALL_DROP_SECONDS = 1;
constexpr float SLIDE_OUT_Y = 200;
constexpr double SLIDE_OUT_SECONDS = 0.3;
constexpr double SLIDE_BACK_SECONDS = 0.01;

} // namespace

void Popup::Awake() {
	BindCloseButton();
}

void Popup::Initialize() {
	PageBase::Initialize();
	BindCloseButton();
}

// Runs from both Awake and Initialize. The flag keeps a second call from adding a second listener,
// and it stays false after a failed attempt, so a button assigned later can still be wired.
void Popup::BindCloseButton() {
	if (closeButtonBound || !closeButton) {
		return;
	}
	closeButtonBound = AddClickListener(closeButton, [this] { CloseButtonClick(); });
}

void Popup::CloseButtonClick() {
	Hide(true, {});
}

void Popup::BeforeHide() {
	PageBase::BeforeHide();
}

void Popup::Show(const Engine::Args& inData, PopupClosed closed) {
	KillAnimations();
	callback = std::move(closed);
	if (maskLayer) {
		maskLayer->SetActive(true);
	}
	gameObject()->SetActive(true);
	BeforeShow(inData);
	PlayEntrance();
}

void Popup::Hide(bool cancelled, const Engine::Args& outData) {
	if (!IsActive) {
		// The close of this show was already reported; a second tap must not pay out twice.
		Log::Warn("Popup", "[" + Id() + "] is not showing; the close is ignored");
		return;
	}
	// Clearing IsActive comes first, so a Hide called again from the callback is ignored. The
	// callback must precede AfterHide: for a queued popup it takes the finished request out of the
	// queue, and AfterHide then lets the manager start the next one.
	BeforeHide();
	PlayExit();
	if (callback) {
		callback(cancelled, outData);
	}
	if (AfterHide) {
		AfterHide();
	}
}

// Touches only the objects. It neither clears IsActive nor reports a close, so it is no substitute
// for Hide.
void Popup::HideUI() {
	gameObject()->SetActive(false);
	if (maskLayer) {
		maskLayer->SetActive(false);
	}
}

void Popup::DoFadeAnim(float from, float to, float animTime, std::function<void()> onFinish) {
	UIAnimation* fade = UIAnimation::Alpha(gameObject(), from, to, animTime);
	fade->startOnFirstFrame = true;
	fade->OnAnimationFinished = nullptr;
	if (onFinish) {
		fade->OnAnimationFinished = [onFinish](Engine::GameObject*) { onFinish(); };
	}
	fade->Play();
}

void Popup::PlayEntrance() {
	Engine::Transform* target = transform();
	switch (animType) {
	case AnimType::Fall: {
		Engine::Vector3 start = target->Position();
		Engine::TransformTweens::Move(target, {start.x, FALL_LIFT_Y, start.z}, FALL_LIFT_SECONDS);
		Engine::TransformTweens::Move(target, start, FALL_DROP_SECONDS);
		break;
	}
	case AnimType::Zoom: {
		Engine::Ease settle = settleEase;
		float settleSeconds = animIn2;
		// With the default values the scale grows from 0.3 to 1.05 in 0.25 s, then settles to 1 in
		// 0.2 s. The settle values are copied beforehand, so the completion does not need the
		// popup itself.
		auto grow = Engine::TransformTweens::Scale(target, maxRatio, animIn1);
		grow->From(Engine::Vector3::One() * minRatio);
		grow->SetUnscaled().SetEase(zoomInEase).OnComplete([target, settle, settleSeconds] {
			Engine::TransformTweens::Scale(target, 1.0f, settleSeconds)->SetEase(settle);
		});
		CanvasGroup()->alpha = 0;
		Engine::UiTweens::Fade(CanvasGroup(), 1.0f, animDuration);
		break;
	}
	case AnimType::Fade:
		Engine::UiTweens::Fade(CanvasGroup(), 1.0f, animIn1)->SetEase(Engine::Ease::Linear);
		break;
	case AnimType::None:
	case AnimType::slide:
		break;
	}
}

void Popup::PlayExit() {
	Engine::Transform* target = transform();
	switch (animOutType) {
	case AnimType::Fade:
		Engine::UiTweens::Fade(CanvasGroup(), 0.0f, animOut1)->OnComplete([this] { HideUI(); });
		break;
	case AnimType::Zoom:
		Engine::UiTweens::Fade(CanvasGroup(), 0.0f, animOut2)->SetEase(Engine::Ease::OutCirc);
		// The scale tween decides the end. By default it takes 0.25 s against 0.2 s for the fade;
		// an animOut1 shorter than animOut2 would deactivate the popup before it has faded out.
		Engine::TransformTweens::Scale(target, 0.0f, animOut1)->SetEase(Engine::Ease::OutCirc).OnComplete([this] {
			HideUI();
		});
		break;
	case AnimType::slide: {
		Engine::RectTransform* rect = RectT();
		if (!rect) {
			HideUI();
			break;
		}
		Engine::UiTweens::AnchorPosY(rect, SLIDE_OUT_Y, SLIDE_OUT_SECONDS)->OnComplete([this, rect] {
			HideUI();
			// Puts the popup back at anchored y 0, its assumed resting place, after it is hidden;
			// otherwise the next show would find it at 200.
			Engine::UiTweens::AnchorPosY(rect, 0.0f, SLIDE_BACK_SECONDS);
		});
		break;
	}
	case AnimType::None:
	case AnimType::Fall:
		HideUI();
		break;
	}
}

void Popup::KillAnimations() {
	Engine::Tweens::Kill(transform());
	Engine::Tweens::Kill(CanvasGroup());
}

} // namespace Pelkan
