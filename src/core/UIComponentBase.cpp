/*
 * Gives UI views their rectangle, their canvas group and a guarded way to stop routines.
 */
#include "core/UIComponentBase.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace Pelkan {

Engine::RectTransform* UIComponentBase::RectT() const {
	return dynamic_cast<Engine::RectTransform*>(transform());
}

Engine::CanvasGroup* UIComponentBase::CG() {
	// The group is looked up again whenever the cached reference is empty, and one is added only
	// when the lookup finds none.
	if (!canvasGroup && gameObject()) {
		Engine::CanvasGroup* found = gameObject()->GetComponent<Engine::CanvasGroup>();
		canvasGroup = found ? found : gameObject()->AddComponent<Engine::CanvasGroup>();
	}
	return canvasGroup.Get();
}

void UIComponentBase::StopRoutine(const Engine::RoutineHandle& routine) {
	if (routine.IsRunning()) {
		StopCoroutine(routine);
	}
}

} // namespace Pelkan
