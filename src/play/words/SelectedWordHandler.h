#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"

#include <string>

namespace Engine {
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
} // namespace Engine

namespace Gridwell {

// The preview of the letters being swiped, under the grid, driven by the game views. It is transparent
// between selections; a new selection stops a running shake or fade at once and shows the letters centred.
// Main thread only.
class SelectedWordHandler : public Pelkan::BaseBehaviour {
public:
	// Parts; the container's rectangle is what shakes.
	Engine::Ref<Engine::CanvasGroup> container;
	Engine::Ref<Engine::Text> selectedLettersText;
	Engine::Ref<Engine::GameObject> animUi;

	// Tunables, in canvas units, strokes and seconds.
	float shakeForce = 10;
	float shakeAmount = 3;
	float shakeAnimDuration = 0.5f;
	float fadeAnimDuration = 0.5f;

	Engine::Text* SelectedText() const { return selectedLettersText.Get(); }
	Engine::GameObject* AnimUi() const { return animUi.Get(); }

	// Once, before the first level is shown.
	void Initialize();
	void SetSelectedLetters(const std::string& letters);
	// Seconds; 0 fades at once on the next frame.
	void FadeOut(float duration);
	// For an invalid word: shake, then fade.
	void ShakeAndFadeOut();
	void Clear();

private:
	Engine::Routine ShakeAndFade();
	Engine::RectTransform* ContainerRect() const;
	void StopMotion();

	Engine::RoutineHandle shaking;
};

} // namespace Gridwell
