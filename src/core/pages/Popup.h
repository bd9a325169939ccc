#pragma once

#include "core/pages/PageBase.h"
#include "platform/tween/Ease.h"

#include <functional>

namespace Engine {
class GameObject;
class RectTransform;
} // namespace Engine

namespace Pelkan {

// A page drawn over the current screen, opened only through PopupManager. It has an entrance and an
// exit animation, an optional dimming layer and close button, and answers whoever opened it through the
// closed callback, once per show: a second close while the exit animation runs is ignored. A new show
// kills the tweens of an exit still running, so its end cannot deactivate the popup again. The close
// button is wired at creation and again at registration, for popups that build it in Initialize.
// Main thread only.
class Popup : public PageBase {
public:
	enum class AnimType { None = 0, Fade = 1, Zoom = 2, Fall = 3, slide = 4 };

	// Cancelled is true for a dismissal (the close button); outData is the answer, as a rule empty.
	using PopupClosed = std::function<void(bool cancelled, const Engine::Args& outData)>;

	// Animation values, seconds and scales.
	float animDuration = 0.2f;
	float maxRatio = 1.05f;
	float minRatio = 0.3f;
	float animIn1 = 0.25f;
	float animIn2 = 0.2f;
	float animOut1 = 0.25f;
	float animOut2 = 0.2f;
	Engine::Ease zoomInEase = Engine::Ease::OutCirc;
	Engine::Ease settleEase = Engine::Ease::InOutQuad;
	// Fall works only as an entrance and slide only as an exit; otherwise they act as None.
	AnimType animType = AnimType::Zoom;
	AnimType animOutType = AnimType::Zoom;

	// Parts.
	Engine::RectTransform* animContainer = nullptr;
	Engine::GameObject* maskLayer = nullptr;
	Engine::GameObject* closeButton = nullptr;

	// The closed callback of the current show, kept after it was called; AfterHide is the manager's.
	PopupClosed callback;
	std::function<void()> AfterHide;

	// Behaviour in the queue.
	virtual bool HideActiveScreen() const { return true; }
	virtual bool BlockInQueue() const { return true; }
	virtual bool EnableRepeatInQueue() const { return false; }
	// A show request found this popup open; parameters is that request's input.
	virtual void ProcessWhenFailedDisplay(const Engine::Args& parameters) {}
	virtual void CloseButtonClick();

	// Showing and closing. Show is the manager's; Hide is how a popup closes itself.
	void Show(const Engine::Args& inData, PopupClosed callback);
	void Hide(bool cancelled, const Engine::Args& outData);
	// Deactivates the popup and its mask layer.
	void HideUI();
	// A fade of the popup's alpha; onFinish may be empty.
	void DoFadeAnim(float from, float to, float animTime, std::function<void()> onFinish);

	void Initialize() override;
	void BeforeHide() override;
	PageType GetPageType() const override { return PageType(Id()); }

protected:
	void Awake() override;

private:
	void BindCloseButton();
	void PlayEntrance();
	void PlayExit();
	void KillAnimations();

	bool closeButtonBound = false;
};

} // namespace Pelkan
