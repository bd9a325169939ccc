/*
 * Gives a letter tile its label, its blank or shown state and its shake, pulse and twist. Setup
 * writes the label, runs the virtual Initial the first time and then picks the state, so derived
 * tiles hook in through overrides. A motion method stops the routine in its handle and starts a
 * new one, which launches short tweens and waits out their length. The rest values come from the
 * caller, so a motion cut short does not shift the next one's base.
 */
#include "play/grid/LetterTile.h"

#include "core/anim/UIAnimation.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/board/BoardData.h"

namespace Gridwell {

namespace {

using Pelkan::UIAnimation;

void Play(UIAnimation* tween) {
	if (tween) {
		tween->Play();
	}
}

// The routines hold a Ref: a tile returned to its pool and reused keeps its object, one destroyed ends them.
Engine::Routine ShakeSteps(Engine::Ref<LetterTile> tile, bool vertical, float orig, int amount, float force,
                           float duration) {
	// Even steps go up or left, odd ones down or right. With orig 100, force 12 and amount 4 the
	// tile visits 112, 88, 112, 88 vertically, then returns to 100.
	for (int i = 0; i < amount; ++i) {
		// The tile can be destroyed during a wait, so the Ref is tested again before each use.
		if (!tile) {
			co_return;
		}
		if (vertical) {
			i % 2 == 0 ? tile->ShakeUp(orig, duration, force) : tile->ShakeDown(orig, duration, force);
		} else {
			i % 2 == 0 ? tile->ShakeLeft(orig, duration, force) : tile->ShakeRight(orig, duration, force);
		}
		co_await Engine::Wait::Seconds(duration);
	}
	if (tile) {
		// This last tween is not waited for: the handle is already empty while the tile is still
		// gliding back.
		Play(vertical ? UIAnimation::PositionY(tile->transform(), orig, duration)
		              : UIAnimation::PositionX(tile->transform(), orig, duration));
		tile->shakeRoutine = {};
	}
}

Engine::Routine PulseSteps(Engine::Ref<LetterTile> tile, float scaleX, float scaleY, int amount, float force,
                           float duration) {
	// One pulse is a swell and a return of equal length. Scale 1, force 1.15 and duration 0.16
	// give 0.08 seconds up to 1.15 and 0.08 back to 1, so no closing tween is needed.
	float half = duration * 0.5f;
	for (int i = 0; i < amount; ++i) {
		if (!tile) {
			co_return;
		}
		Play(UIAnimation::ScaleX(tile->transform(), scaleX * force, half));
		Play(UIAnimation::ScaleY(tile->transform(), scaleY * force, half));
		co_await Engine::Wait::Seconds(half);
		if (!tile) {
			co_return;
		}
		Play(UIAnimation::ScaleX(tile->transform(), scaleX, half));
		Play(UIAnimation::ScaleY(tile->transform(), scaleY, half));
		co_await Engine::Wait::Seconds(half);
	}
	if (tile) {
		tile->pulseRoutine = {};
	}
}

Engine::Routine TwistSteps(Engine::Ref<LetterTile> tile, int amount, float force, float duration) {
	// Turns name their start angle, so a new twist begins at 0 wherever a stopped one left the
	// tile. Force 12 and amount 3 give 0 to -12, then 12, -12, 12 and back to 0.
	Play(UIAnimation::RotationZ(tile->transform(), 0, -force, duration));
	co_await Engine::Wait::Seconds(duration);
	float to = force;
	for (int i = 0; i < amount; ++i) {
		if (!tile) {
			co_return;
		}
		// Remembers the side of the latest swing, because the closing turn has to start from
		// there.
		to = i % 2 == 0 ? force : -force;
		Play(UIAnimation::RotationZ(tile->transform(), -to, to, duration));
		co_await Engine::Wait::Seconds(duration);
	}
	if (tile) {
		Play(UIAnimation::RotationZ(tile->transform(), to, 0, duration));
		tile->twistRoutine = {};
	}
}

} // namespace

void LetterTile::Setup(char16_t letter) {
	if (letterText) {
		letterText->SetText(BoardData::ToUtf8(std::u16string(1, letter == 0 ? u' ' : letter)));
	}
	// An override of Initial must call the base, which sets this flag; otherwise it would run
	// again on each Setup.
	if (!_HasInitialed) {
		Initial();
	}
	letter != 0 ? SetShown() : SetBlank();
}

void LetterTile::Initial() {
	_HasInitialed = true;
	// Virtual, so whatever an override of ChangeSkin reads has to be ready before the base Initial
	// is called.
	ChangeSkin(false);
}

void LetterTile::SetBlank() {
	if (letterTileObj) {
		letterTileObj->SetActive(false);
	}
}

void LetterTile::SetShown() {
	if (letterTileObj) {
		letterTileObj->SetActive(true);
	}
}

void LetterTile::ShakeX(float origX, int shakeAmount, float shakeForce, float shakeAnimDuration) {
	StopRoutine(shakeRoutine);
	shakeRoutine = StartCoroutine(
	    ShakeSteps(Engine::Ref<LetterTile>(this), false, origX, shakeAmount, shakeForce, shakeAnimDuration));
}

void LetterTile::ShakeY(float origY, int shakeAmount, float shakeForce, float shakeAnimDuration) {
	StopRoutine(shakeRoutine);
	shakeRoutine = StartCoroutine(
	    ShakeSteps(Engine::Ref<LetterTile>(this), true, origY, shakeAmount, shakeForce, shakeAnimDuration));
}

// The target is measured from origX, not from the current place, so repeated steps do not drift.
void LetterTile::ShakeLeft(float origX, float animDuration, float shakeForce) {
	Play(UIAnimation::PositionX(transform(), origX - shakeForce, animDuration));
}

void LetterTile::ShakeRight(float origX, float animDuration, float shakeForce) {
	Play(UIAnimation::PositionX(transform(), origX + shakeForce, animDuration));
}

void LetterTile::ShakeUp(float origY, float animDuration, float shakeForce) {
	Play(UIAnimation::PositionY(transform(), origY + shakeForce, animDuration));
}

void LetterTile::ShakeDown(float origY, float animDuration, float shakeForce) {
	Play(UIAnimation::PositionY(transform(), origY - shakeForce, animDuration));
}

void LetterTile::Pulse(float scaleX, float scaleY, int amount, float force, float duration) {
	StopRoutine(pulseRoutine);
	pulseRoutine = StartCoroutine(PulseSteps(Engine::Ref<LetterTile>(this), scaleX, scaleY, amount, force, duration));
}

void LetterTile::Twist(int amount, float force, float duration) {
	StopRoutine(twistRoutine);
	twistRoutine = StartCoroutine(TwistSteps(Engine::Ref<LetterTile>(this), amount, force, duration));
}

} // namespace Gridwell
