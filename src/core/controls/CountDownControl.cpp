/*
 * Shows the time left until an end time. SetValue draws once and registers a repeating task, whose
 * passes reach Draw through RenewTimer. Draw works out the remainder from the clock each time
 * instead of counting down, so a late or skipped pass leaves no lasting error.
 */
#include "core/controls/CountDownControl.h"

#include "core/framework/Log.h"
#include "core/hooks/CoreHooks.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

#include <string>

namespace Pelkan {

namespace {

constexpr std::string_view TAG = "CountDownControl";

// Pads but does not cut: 7 becomes "07", while 123 hours stay "123".
std::string TwoDigits(int value) {
	std::string text = std::to_string(value);
	return text.size() < 2 ? "0" + text : text;
}

// A field that is unset or gone is skipped, which is what makes the optional fields work.
void Write(const Engine::Ref<Engine::Text>& field, const std::string& text) {
	if (Engine::Text* target = field.Get()) {
		target->SetText(text);
	}
}

} // namespace

bool CountDownControl::SetValue(const std::string& timerId, Engine::DateTime endTime, std::function<void()> done) {
	_TimerId = timerId;
	const Engine::DateTime now = Engine::DateTime::UtcNow();
	// An end time equal to now counts as over, and no task is registered for it.
	if (endTime <= now) {
		Draw(endTime);
		if (done) {
			done();
		}
		return false;
	}
	if (TimedTaskHook::AddRepeating) {
		// The task may outlive the control; a destroyed control is not drawn.
		Engine::Ref<CountDownControl> self(this);
		TimedTaskHook::AddRepeating(
		    timerId, now, endTime,
		    [self](const std::any& parameter) {
			    if (CountDownControl* control = self.Get()) {
				    control->RenewTimer(parameter);
			    }
		    },
		    std::any(endTime), std::move(done));
	} else {
		Log::Warn(TAG, "No timed-task service is set up: the countdown \"" + timerId + "\" will not tick.");
	}
	// Fills the fields now, so they do not wait for the task's first pass.
	Draw(endTime);
	return true;
}

void CountDownControl::RenewTimer(const std::any& endTime) {
	if (const auto* end = std::any_cast<Engine::DateTime>(&endTime)) {
		Draw(*end);
	} else {
		Log::Error(TAG, "The countdown's task gave no end time; the display is left as it is.");
	}
}

void CountDownControl::Draw(Engine::DateTime endTime) {
	const Engine::TimeSpan span = endTime - Engine::DateTime::UtcNow();
	if (span.TotalSeconds() <= 0) {
		SetDefaultValue();
		return;
	}
	if (dayText) {
		Write(dayText, std::to_string(static_cast<int>(span.TotalDays())));
		Write(hourText, std::to_string(span.Hours()));
		Write(minuteText, std::to_string(span.Minutes()));
		Write(secondText, std::to_string(span.Seconds()));
	} else {
		// Total hours take in the days: 1 day 02:03:04 shows as 26, 03, 04 here, but as 1, 2, 3, 4
		// with a day field.
		Write(hourText, TwoDigits(static_cast<int>(span.TotalHours())));
		Write(minuteText, TwoDigits(span.Minutes()));
		Write(secondText, TwoDigits(span.Seconds()));
	}
}

void CountDownControl::SetDefaultValue() {
	const std::string zero = dayText ? "0" : "00";
	Write(dayText, zero);
	Write(hourText, zero);
	Write(minuteText, zero);
	Write(secondText, zero);
}

void CountDownControl::SetActive(bool active) {
	Engine::GameObject* object = gameObject();
	if (active) {
		object->SetActive(true);
		return;
	}
	// Hiding an object that is already inactive returns early and leaves the task alone.
	if (!object->ActiveSelf()) {
		return;
	}
	object->SetActive(false);
	if (!_TimerId.empty() && TimedTaskHook::Remove) {
		TimedTaskHook::Remove(_TimerId);
	}
}

} // namespace Pelkan
