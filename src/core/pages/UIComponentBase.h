#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/scene/Ref.h"

namespace Engine {
class CanvasGroup;
class RectTransform;
class Text;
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

	// Ready-made animations on the component tweens; each new Shake, Pulse or Twist replaces a running one.
	// Shakes trans sideways by 10 units, numShakes steps of 0.05 s, the last one back to where it began.
	void ShakeContainer(Engine::RectTransform* trans, int numShakes);
	// Left and right of origX by shakeForce, shakeAmount times, then back to origX.
	void Shake(float origX, int shakeAmount, float shakeForce, float shakeAnimDuration);
	// Scales to origScale x pulseForce and back, pulseAmount times.
	void Pulse(float origScale, int pulseAmount, float pulseForce, float pulseAnimDuration);
	// Rocks about z between -twistForce and +twistForce, twistAmount times, then back to 0.
	void Twist(int twistAmount, float twistForce, float twistAnimDuration);
	// Counts the number shown in text (0 when it shows none) to newNumber, a value every 0.2 s.
	void NumberChangeAnimation(Engine::Text* text, int newNumber);

	Engine::RoutineHandle shakeRoutine;
	Engine::RoutineHandle pulseRoutine;
	Engine::RoutineHandle twistRoutine;

private:
	Engine::Ref<Engine::CanvasGroup> canvasGroup;
};

} // namespace Pelkan
