/*
 * Switches the badges, lock, mask and light of a tool button on and off. Initial looks up the
 * texts and the canvas group itself, so it also works before Start has run. It decides the badge
 * first and the lock second, because a lock then hides the price again. ShowMask and
 * ShowRotateLightAnim work apart from that and leave the badges and the lock flag as they are.
 */
#include "play/view/ToolButtonUI.h"

#include "core/themes/ThemeManager.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

namespace Gridwell {

namespace {

constexpr double LIGHT_TURN_SECONDS = 4;
constexpr float LOCKED_MASK_ALPHA = 0.6f;
constexpr const char* LIGHT_SKIN_ID = "QuotesGameColor";

// Lets a button be built without some of its parts: an unset one is skipped.
void Show(const Engine::Ref<Engine::GameObject>& object, bool on) {
	if (object)
		object->SetActive(on);
}

} // namespace

void ToolButtonUI::Start() {
	KvButton::Start();
	InitialControl();
}

// coinText doubles as the mark that the lookup is done. Whoever sets it beforehand, or leaves out
// coinContainer, must set numberText and canvasGroup too, as the early return skips them.
void ToolButtonUI::InitialControl() {
	if (coinText || !coinContainer)
		return;
	coinText = coinContainer->GetComponentInChildren<Engine::Text>(true);
	if (numberContainer)
		numberText = numberContainer->GetComponentInChildren<Engine::Text>(true);
	canvasGroup = gameObject()->GetComponent<Engine::CanvasGroup>();
}

// With coin 50 and number 0 the price badge reads 50; with number 3 the count badge reads 3 and
// the price is hidden.
void ToolButtonUI::Initial(int coin, int number, bool lock, bool clickableWhenLock) {
	InitialControl();
	if (number > 0) {
		Show(numberContainer, true);
		if (numberText)
			numberText->SetText(std::to_string(number));
		Show(coinContainer, false);
	} else {
		Show(numberContainer, false);
		Show(coinContainer, coin > 0);
		if (coin > 0 && coinText)
			coinText->SetText(std::to_string(coin));
	}
	isLock = lock;
	if (lock) {
		// Set either way, so a lock that allows clicks never keeps the block of an earlier call.
		if (canvasGroup)
			canvasGroup->blocksRaycasts = clickableWhenLock;
		Show(lockObj, true);
		// Overrides the choice above for the price alone; a free count stays visible on a locked
		// button.
		Show(coinContainer, false);
	} else {
		if (canvasGroup)
			canvasGroup->blocksRaycasts = true;
		Show(lockObj, false);
	}
}

// Dims the lock through its own canvas group, not the button's. The two flags are independent, so
// a masked button can still be interactable.
void ToolButtonUI::ShowMask(bool showMask, bool isInteractable) {
	Show(maskLayer, showMask);
	if (lockObj)
		if (auto* group = lockObj->GetComponent<Engine::CanvasGroup>())
			group->alpha = showMask ? LOCKED_MASK_ALPHA : 1;
	interactable = isInteractable;
}

void ToolButtonUI::ShowRotateLightAnim(bool show) {
	if (!rotateLight || !rotateLightBg)
		return;
	Engine::Image* background = rotateLightBg->GetComponent<Engine::Image>();
	if (show) {
		// Leaving here when a light is already on keeps a second endless turn from being stacked
		// on the first.
		if (rotateLight->ActiveSelf() || rotateLightBg->ActiveSelf())
			return;
		if (background)
			if (ThemeManager* themes = ThemeManager::Instance())
				if (std::shared_ptr<SkinElement> skin = themes->GetSkin(LIGHT_SKIN_ID))
					background->SetColor(skin->beginColor);
		rotateLight->SetActive(true);
		rotateLightBg->SetActive(true);
		Engine::Transform* light = rotateLight->GetTransform();
		auto turn = Engine::TransformTweens::LocalRotate(light, 360, LIGHT_TURN_SECONDS);
		// Incremental loops each add another 360 degrees to where the last one ended, and linear
		// easing keeps the speed even across the join.
		turn->SetRelative(true).SetEase(Engine::Ease::Linear).SetLoops(-1, Engine::LoopType::Incremental);
		return;
	}
	if (!rotateLight->ActiveSelf() || !rotateLightBg->ActiveSelf())
		return;
	// The turn loops without end, so it has to be killed here; hiding the object is no substitute.
	Engine::Tweens::Kill(rotateLight->GetTransform());
	rotateLight->SetActive(false);
	rotateLightBg->SetActive(false);
	if (background)
		background->SetColor(Engine::Color::White());
}

} // namespace Gridwell
