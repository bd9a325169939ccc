#pragma once

#include "core/themes/KvButton.h"
#include "platform/scene/Ref.h"

namespace Engine {
class CanvasGroup;
class GameObject;
class Text;
} // namespace Engine

namespace Gridwell {

// A tool button of the game views (shuffle, letters hint, search, watch-ad, bonus words): it shows how many
// free uses are left or what one use costs, and can be locked, masked behind a tip layer or lit by a
// rotating light. Every Initial sets the whole display again; only the lock is kept. The badge parts are
// set by whoever builds the button; the texts and the canvas group are looked up at start when unset.
// Main thread only.
class ToolButtonUI : public KvButton {
public:
	// Parts.
	Engine::Ref<Engine::GameObject> lockObj;
	Engine::Ref<Engine::GameObject> coinContainer;
	Engine::Ref<Engine::Text> coinText;
	Engine::Ref<Engine::GameObject> numberContainer;
	Engine::Ref<Engine::Text> numberText;
	Engine::Ref<Engine::GameObject> maskLayer;
	Engine::Ref<Engine::GameObject> rotateLight;
	Engine::Ref<Engine::GameObject> rotateLightBg;
	Engine::Ref<Engine::CanvasGroup> canvasGroup;

	bool IsLock() const { return isLock; }
	void SetIsLock(bool value) { isLock = value; }

	// Display.
	using KvButton::Initial;
	void InitialControl();
	// A free count above 0 wins over the price; a price of 0 shows no badge. A lock blocks touches unless
	// clickableWhenLock.
	void Initial(int coin, int number, bool isLock, bool clickableWhenLock);
	void ShowMask(bool showMask, bool interactable);
	// The light turns once every 4 s for as long as it is shown; showing it again keeps the one running.
	void ShowRotateLightAnim(bool show);

protected:
	void Start() override;

private:
	bool isLock = false;
};

} // namespace Gridwell
