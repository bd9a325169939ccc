#pragma once

#include "core/BaseBehaviour.h"
#include "platform/scene/Ref.h"

namespace Engine {
class CanvasGroup;
class RectTransform;
} // namespace Engine

namespace Pelkan {

// The base of views that sit on a UI rectangle: the rectangle itself and a canvas group made on demand.
class UIComponentBase : public BaseBehaviour {
public:
	// This component's transform when it is a UI rectangle, else null.
	Engine::RectTransform* RectT() const;
	// The object's canvas group, added when it has none; cached.
	Engine::CanvasGroup* CG();

	// Stops a routine of this component; an empty handle is ignored.
	void StopRoutine(const Engine::RoutineHandle& routine);

	Engine::RoutineHandle shakeRoutine;
	Engine::RoutineHandle pulseRoutine;
	Engine::RoutineHandle twistRoutine;

private:
	Engine::Ref<Engine::CanvasGroup> canvasGroup;
};

} // namespace Pelkan
