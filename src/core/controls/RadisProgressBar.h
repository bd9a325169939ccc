#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Image;
class Text;
} // namespace Engine

namespace Pelkan {

// A round bar whose fill moves to each new value in 0.15 s of wall-clock time; changes queue up and
// play one after another. Set while hidden, the fill jumps.
class RadisProgressBar : public BaseBehaviour {
public:
	Engine::Ref<Engine::Image> progressHandle;
	Engine::Ref<Engine::Text> progressValue;
	bool isRunning = false;

	void Initial() { isRunning = false; }
	// At most 1; the text shows the percentage up to seven significant digits.
	void SetValue(float value);
	float CurrentProgressValue() const { return currentProgressValue; }
	void SetCurrentProgressValue(float value) { currentProgressValue = value; }

protected:
	// Hiding stops the running fill; without this the queue would wait for it for ever.
	void OnDisable() override { isRunning = false; }

private:
	Engine::Routine QueuedFill(float from, float to);
	void Fill(float value);

	float currentProgressValue = 0;
};

} // namespace Pelkan
