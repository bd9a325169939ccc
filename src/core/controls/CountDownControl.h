#pragma once

#include "core/framework/BaseBehaviour.h"
#include "platform/base/DateTime.h"
#include "platform/scene/Ref.h"

#include <any>
#include <functional>
#include <string>

namespace Engine {
class Text;
}

namespace Pelkan {

// Days, hours, minutes and seconds left until a UTC end time, redrawn by a repeating timed task at each
// of its passes, not every frame. With a day field the numbers are plain; without one the hours run
// past 23 and every field has two digits.
class CountDownControl : public BaseBehaviour {
public:
	// Optional; its presence selects the format.
	Engine::Ref<Engine::Text> dayText;
	Engine::Ref<Engine::Text> hourText;
	Engine::Ref<Engine::Text> minuteText;
	// Optional.
	Engine::Ref<Engine::Text> secondText;
	std::string _TimerId;

	// Starts the countdown under the timer id (replacing a task of that name); false, with zeros shown
	// and done run at once, when the end time has already come.
	bool SetValue(const std::string& timerId, Engine::DateTime endTime, std::function<void()> done);
	// The timed task's callback; the parameter is the end time.
	void RenewTimer(const std::any& endTime);
	void SetDefaultValue();
	// Hiding a shown control removes its task; its completion does not run.
	void SetActive(bool active);

private:
	void Draw(Engine::DateTime endTime);
};

} // namespace Pelkan
