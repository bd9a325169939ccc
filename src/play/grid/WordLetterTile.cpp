/*
 * Switches a word-list slot between blank, shown and revealed by a hint. Show fades the background
 * in and brings up the letter afterwards, while ShowAsHint may first fly a particle from the tool
 * and then runs HintReveal or shows the letter directly. The two paths share shownAsHint, which
 * tells Show that the letter is already visible and must not be hidden again. Setup resets that
 * flag for reuse.
 */
#include "play/grid/WordLetterTile.h"

#include "core/anim/UIAnimation.h"
#include "core/themes/KvImage.h"
#include "core/themes/ThemeManager.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Gridwell {

namespace {

constexpr double HINT_FLIGHT_SECONDS = 0.4;
constexpr double HINT_GLOW_SECONDS = 0.3;

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool on) {
	if (object) {
		object->SetActive(on);
	}
}

} // namespace

void WordLetterTile::Setup(char16_t letter) {
	LetterTile::Setup(letter);
	shownAsHint = false;
	if (backgroundImage) {
		backgroundImage->gameObject()->SetActive(true);
	}
}

void WordLetterTile::Initial() {
	if (backgroundImage) {
		// Fetched before the base Initial, which calls ChangeSkin; without the control that call
		// would return early and the first skin would be missed.
		_BkgImage = backgroundImage->gameObject()->GetComponent<KvImage>();
	}
	LetterTile::Initial();
}

void WordLetterTile::ChangeSkin(bool playAnim) {
	ThemeManager* themes = ThemeManager::Instance();
	if (!themes || !_BkgImage || _BkgImage->skinId.empty()) {
		return;
	}
	if (std::shared_ptr<SkinElement> skin = themes->GetSkin(_BkgImage->skinId)) {
		// Unlike the grid tile, this one keeps no sprites of its own and passes the skin element
		// to the control.
		_BkgImage->ChangeSkin(skin, playAnim);
	}
}

void WordLetterTile::SetBlank() {
	LetterTile::SetBlank();
	// The placeholder is the opposite of the body, so a slot shows one or the other; SetShown
	// reverses both.
	SetActive(blankTileObj, true);
}

void WordLetterTile::SetShown() {
	LetterTile::SetShown();
	SetActive(blankTileObj, false);
}

void WordLetterTile::ShowAsHint(bool animate, Engine::RectTransform* hintToolRect) {
	// Set before the flight, so a Show that comes while the particle is under way leaves the
	// letter visible.
	shownAsHint = true;
	if (hintToolRect && hintLetterToolMoveParticle) {
		Engine::Transform* flying = hintLetterToolMoveParticle->GetTransform();
		flying->SetPosition(hintToolRect->Position());
		SetActive(hintLetterToolMoveParticle, true);
		Engine::Ref<WordLetterTile> self(this);
		auto tween = Engine::TransformTweens::Move(flying, transform()->Position(), HINT_FLIGHT_SECONDS);
		tween->SetEase(Engine::Ease::Linear);
		tween->OnComplete([self, animate] {
			if (!self) {
				return;
			}
			if (animate) {
				// A repeated hint restarts the reveal instead of running two on the same label.
				self->StopRoutine(self->hintRoutine);
				self->hintRoutine = self->StartCoroutine(self->HintReveal());
			} else {
				self->ShowLetterAndBackground();
			}
			self->hintLetterToolMoveParticle->GetTransform()->SetPosition(self->transform()->Position());
		});
		return;
	}
	if (animate) {
		StopRoutine(hintRoutine);
		hintRoutine = StartCoroutine(HintReveal());
	} else {
		ShowLetterAndBackground();
	}
}

// With hintAnimDuration 0.5 the glow stands alone for 0.3 seconds, the letter fades in and swells
// until 0.55, and it is back at scale 1 by 0.8. The effects go off at 0.55, as the shrinking
// starts.
Engine::Routine WordLetterTile::HintReveal() {
	SetActive(hintLetterParticle, true);
	co_await Engine::Wait::Seconds(HINT_GLOW_SECONDS);
	ShowLetterAndBackground();
	float half = hintAnimDuration * 0.5f;
	if (letterText) {
		// Show may have left the label inactive, and a fade alone would not bring it back.
		letterText->gameObject()->SetActive(true);
		FadeIn(letterText->gameObject(), half, 0, nullptr);
		Pelkan::UIAnimation::ScaleX(letterText->transform(), hintPulseScale, half)->Play();
		Pelkan::UIAnimation::ScaleY(letterText->transform(), hintPulseScale, half)->Play();
	}
	co_await Engine::Wait::Seconds(half);
	if (letterText) {
		Pelkan::UIAnimation::ScaleX(letterText->transform(), 1, half)->Play();
		Pelkan::UIAnimation::ScaleY(letterText->transform(), 1, half)->Play();
	}
	SetActive(hintLetterParticle, false);
	SetActive(hintLetterToolMoveParticle, false);
	hintRoutine = {};
}

void WordLetterTile::HideHint() {
	shownAsHint = false;
	SetActive(hintLetterParticle, false);
	SetActive(hintLetterToolMoveParticle, false);
}

void WordLetterTile::Show(int index) {
	ShowLetterAndBackground();
	if (letterText) {
		letterText->gameObject()->SetActive(shownAsHint);
	}
	if (!backgroundImage) {
		return;
	}
	Engine::Ref<WordLetterTile> self(this);
	// Slots appear one after another: with startDelay 0.05 and a fade of 0.2, index 3 starts at
	// 0.15 and its letter comes on at about 0.35. A hinted letter is visible throughout.
	FadeIn(backgroundImage->gameObject(), fadeAnimDuration, startDelay * static_cast<float>(index), [self] {
		if (self && self->letterText) {
			self->letterText->gameObject()->SetActive(true);
		}
	});
}

void WordLetterTile::FadeIn(Engine::GameObject* object, float duration, float delay, std::function<void()> finished) {
	Pelkan::UIAnimation* fade = Pelkan::UIAnimation::Alpha(object, 0, 1, duration);
	fade->startDelay = delay;
	fade->startOnFirstFrame = true;
	fade->OnAnimationFinished = nullptr;
	// The wrapper drops the object argument and is set just for a real callback, so passing
	// nullptr, as HintReveal does, means no notice at the end.
	if (finished) {
		fade->OnAnimationFinished = [finished = std::move(finished)](Engine::GameObject*) { finished(); };
	}
	fade->Play();
}

// Leaves the label's own active state alone, because Show and HintReveal set it at different
// moments.
void WordLetterTile::ShowLetterAndBackground() {
	SetActive(letterTileObj, true);
	if (backgroundImage) {
		backgroundImage->gameObject()->SetActive(true);
	}
}

} // namespace Gridwell
