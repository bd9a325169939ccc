/*
 * Carries the state every page shares: Initialize marks it ready, BeforeShow activates its object,
 * and BeforeHide only clears IsActive, so deactivating the object is left to other code. The
 * canvas group is found or added on first use.
 */
#include "core/pages/PageBase.h"

#include "core/framework/Log.h"
#include "core/themes/KvButton.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace Pelkan {

void PageBase::Initialize() {
	IsInitialized = true;
}

void PageBase::BeforeShow(const Engine::Args&) {
	gameObject()->SetActive(true);
	// The first show sets true, the second sets false, and later shows leave it false.
	// BeforeFirstShow therefore runs once, with the object already active but IsActive not yet set
	// by this show.
	if (!IsFirstShow.has_value()) {
		IsFirstShow = true;
		BeforeFirstShow();
	} else if (*IsFirstShow) {
		IsFirstShow = false;
	}
	IsActive = true;
}

void PageBase::BeforeHide() {
	IsActive = false;
}

Engine::CanvasGroup* PageBase::CanvasGroup() {
	if (!canvasGroup) {
		Engine::CanvasGroup* found = gameObject()->GetComponent<Engine::CanvasGroup>();
		canvasGroup = found ? found : gameObject()->AddComponent<Engine::CanvasGroup>();
	}
	return canvasGroup.Get();
}

Engine::RectTransform* PageBase::RectT() const {
	return gameObject() ? Engine::RectTransform::Of(gameObject()) : nullptr;
}

bool PageBase::AddClickListener(Engine::GameObject* buttonObject, std::function<void()> listener) {
	Gridwell::KvButton* button = buttonObject ? buttonObject->GetComponent<Gridwell::KvButton>() : nullptr;
	if (!button) {
		Log::Error("PageBase", "No button to listen to on " +
		                           (buttonObject ? buttonObject->Name() : std::string("a missing object")));
		return false;
	}
	button->AddListener(std::move(listener));
	return true;
}

} // namespace Pelkan
