#pragma once

#include "core/themes/SkinWidget.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerEvents.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
class CanvasGroup;
class Image;
class RectTransform;
} // namespace Engine

namespace Gridwell {

class KvText;

// The button of the whole game: ordered click listeners (a click sound and a press animation first),
// a pressed skin swapped in by a long press, and an animated show and hide. Derived buttons override
// Initial or SetActive. Set its fields before the object is first activated.
class KvButton : public SkinWidget,
                 public Engine::IPointerClickHandler,
                 public Engine::IPointerDownHandler,
                 public Engine::IPointerUpHandler {
public:
	enum class AnimType : int32_t { None = 0, Zoom = 1 };

	static constexpr const char* DefaultId = "btn-click";

	bool interactable = true;
	// False makes the button ignore theme changes.
	bool acceptChangeSkin = true;
	// The long-press skin, or null.
	std::shared_ptr<SkinElement> pressedSkin;
	std::string soundId = DefaultId;
	AnimType animType = AnimType::Zoom;
	// The press scale, and the seconds of each half of the press animation.
	float ratio = 1.2f;
	float duration = 0.1f;
	// The image showing the skin's sprite; the one on the same object when not set.
	Engine::Ref<Engine::Image> backgroundImage;
	Engine::Ref<KvText> buttonText;
	std::vector<std::function<void()>> _ActionList;
	bool _NeedChangeSkin = false;
	bool _SkinHasChangedWhenPointDown = false;
	Engine::Ref<Engine::GameObject> instantiatedObj;

	// Properties.
	KvText* Text() const { return buttonText.Get(); }
	bool Interactable() const { return interactable; }
	void SetInteractable(bool value) { interactable = value; }
	AnimType AnimationType() const { return animType; }
	void SetAnimationType(AnimType value) { animType = value; }
	Engine::RectTransform* RectT() const;
	// The object exists, is active itself and in the hierarchy.
	bool ActiveSelf() const;
	// Looked up once; null when the object has none.
	Engine::CanvasGroup* CG();

	// Listeners; a null callback is ignored.
	void AddListener(std::function<void()> callback);
	// Leaves only the default listener.
	void RemoveAllListeners();
	// Runs the listeners exactly as a click does.
	void InvokeClick();
	void SetCanvas(float alpha);

	// Pointer.
	void OnPointerClick(Engine::PointerEventData& data) override;
	void OnPointerDown(Engine::PointerEventData& data) override;
	void OnPointerUp(Engine::PointerEventData& data) override;

	// Hooks for derived buttons.
	virtual void Initial() {}
	// Fades run 0.2 s on real time; a fade still running is stopped first, so the last call wins.
	virtual void SetActive(bool show, bool playAnim);

	void RenewBySprite(std::shared_ptr<const Engine::Sprite> sprite, bool playAnim) override;
	void RenewByPrefab(const Engine::ObjectTemplate& prefab) override;
	void RenewByColor(const std::shared_ptr<SkinElement>& element, bool playAnim) override;
	void ThemeChanged(bool playAnim) override;

protected:
	void Awake() override;

private:
	void DefaultListener();
	Engine::Routine LongPress();
	bool HasUsablePressedSkin() const;

	Engine::Ref<Engine::CanvasGroup> _CG;
	bool canvasGroupLookedUp = false;
};

} // namespace Gridwell
