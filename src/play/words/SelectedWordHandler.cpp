/*
 * Shows the swiped letters by setting the container's alpha and moves its rectangle for the shake.
 * Each new selection, shake or clear first goes through StopMotion, so one motion does not work
 * against the next.
 */
#include "play/words/SelectedWordHandler.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace {

constexpr double FADE_AFTER_SHAKE_SECONDS = 0.5;

} // namespace

void SelectedWordHandler::Initialize() {
	if (container) {
		container->alpha = 0;
		container->gameObject()->SetActive(true);
	}
}

void SelectedWordHandler::SetSelectedLetters(const std::string& letters) {
	// This must come before the alpha and position are set, or a running tween would go on
	// changing them.
	StopMotion();
	if (container)
		container->alpha = 1;
	if (Engine::RectTransform* rect = ContainerRect())
		rect->SetAnchoredPosition({0, 0});
	if (selectedLettersText)
		selectedLettersText->SetText(letters);
}

void SelectedWordHandler::FadeOut(float duration) {
	if (container)
		Engine::UiTweens::Fade(container.Get(), 0.0f, duration);
}

void SelectedWordHandler::ShakeAndFadeOut() {
	StopMotion();
	if (gameObject()->ActiveInHierarchy())
		shaking = StartCoroutine(ShakeAndFade());
}

void SelectedWordHandler::Clear() {
	StopMotion();
	if (container)
		container->alpha = 0;
}

Engine::Routine SelectedWordHandler::ShakeAndFade() {
	Engine::RectTransform* rect = ContainerRect();
	if (!rect)
		co_return;
	// With 3 strokes and a force of 10 the targets are -10, 10 and -10; the extra move after the
	// loop returns to 0 before the fade begins.
	for (int i = 0; i < shakeAmount; ++i) {
		Engine::UiTweens::AnchorPosX(rect, i % 2 == 0 ? -shakeForce : shakeForce, shakeAnimDuration);
		co_await Engine::Wait::Seconds(shakeAnimDuration);
	}
	Engine::UiTweens::AnchorPosX(rect, 0.0f, shakeAnimDuration);
	co_await Engine::Wait::Seconds(shakeAnimDuration);
	FadeOut(FADE_AFTER_SHAKE_SECONDS);
}

Engine::RectTransform* SelectedWordHandler::ContainerRect() const {
	return container ? Engine::RectTransform::Of(container->gameObject()) : nullptr;
}

void SelectedWordHandler::StopMotion() {
	if (shaking.IsRunning())
		StopCoroutine(shaking);
	shaking = {};
	if (container) {
		// Stopping the coroutine does not end tweens it has already started, so the fade on the
		// group and the shift on the rectangle are killed separately.
		Engine::Tweens::Kill(container.Get());
		Engine::Tweens::Kill(ContainerRect());
	}
}

} // namespace Gridwell
