#pragma once

#include "core/pages/UIComponentBase.h"
#include "platform/scene/Ref.h"

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Gridwell {

// The base of the grid's and the word list's letter tiles: the letter label, the shown/blank switch, the
// first skin on the first Setup, and four small animations the tile runs on itself. A new shake, pulse or
// twist stops the running one of its kind where it stands (both shake axes share one routine). The tile
// belongs to the pool of the widget that shows it and keeps its set-up across reuse. Main thread only.
class LetterTile : public Pelkan::UIComponentBase {
public:
	// Parts, set by the template.
	Engine::Ref<Engine::GameObject> letterTileObj;
	Engine::Ref<Engine::Text> letterText;
	Engine::Ref<Engine::Image> backgroundImage;
	Engine::Ref<Engine::Image> backgroundMask;
	bool _HasInitialed = false;

	Engine::Text* LetterText() const { return letterText.Get(); }

	// Set-up. A null letter makes the tile blank.
	virtual void Setup(char16_t letter);
	virtual void Initial();
	virtual void SetBlank();
	virtual void SetShown();
	virtual void ChangeSkin(bool playAnim) {}

	// Animations, in canvas units, degrees and seconds.
	void ShakeX(float origX, int shakeAmount, float shakeForce, float shakeAnimDuration);
	void ShakeY(float origY, int shakeAmount, float shakeForce, float shakeAnimDuration);
	void ShakeLeft(float origX, float animDuration, float shakeForce);
	void ShakeRight(float origX, float animDuration, float shakeForce);
	void ShakeUp(float origY, float animDuration, float shakeForce);
	void ShakeDown(float origY, float animDuration, float shakeForce);
	void Pulse(float scaleX, float scaleY, int amount, float force, float duration);
	void Twist(int amount, float force, float duration);
};

} // namespace Gridwell
