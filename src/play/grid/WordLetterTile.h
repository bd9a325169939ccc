#pragma once

#include "platform/routine/RoutineScheduler.h"
#include "play/grid/LetterTile.h"

#include <functional>

namespace Engine {
class RectTransform;
}

namespace Gridwell {

class KvImage;

// One letter slot of a target word in the word list: blank until the word is found, shown, or shown as a
// hint when the letters-hint tool reveals it. A revealed letter stays visible when its effects are put
// down. The background is a themed control that follows theme changes by itself. Main thread only.
class WordLetterTile : public LetterTile {
public:
	// Parts, set by the template.
	Engine::Ref<Engine::GameObject> blankTileObj;
	Engine::Ref<Engine::GameObject> hintLetterParticle;
	Engine::Ref<Engine::GameObject> hintLetterToolMoveParticle;
	Engine::Ref<KvImage> _BkgImage;

	// Tunables, set by the template.
	float fadeAnimDuration = 0;
	float startDelay = 0;
	float hintAnimDuration = 0;
	float hintPulseScale = 1;

	bool shownAsHint = false;

	// Look.
	void Setup(char16_t letter) override;
	void Initial() override;
	void SetBlank() override;
	void SetShown() override;
	void ChangeSkin(bool playAnim) override;
	// Marks the letter revealed at once; with a tool rectangle the glow flies from it first.
	void ShowAsHint(bool animate, Engine::RectTransform* hintToolRect);
	void HideHint();
	// Reveals the slot after startDelay x index.
	void Show(int index);
	void FadeIn(Engine::GameObject* object, float duration, float delay, std::function<void()> finished);

private:
	Engine::Routine HintReveal();
	void ShowLetterAndBackground();

	Engine::RoutineHandle hintRoutine;
};

} // namespace Gridwell
