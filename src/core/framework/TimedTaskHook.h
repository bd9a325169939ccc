#pragma once

#include "platform/base/DateTime.h"

#include <any>
#include <functional>
#include <string>
#include <string_view>

namespace Pelkan {

// The timed-task service belongs to the data layer, above core; core's controls reach it through these
// calls, which the layer that owns the service sets at start-up (TaskManager's Add with a repeating task,
// and Remove). While unset, a countdown draws once and does not tick, and says so in the log.
struct TimedTaskHook {
	// Adds a repeating task under name, replacing one of that name: action(parameter) at every pass until
	// the UTC end time has passed, then completed once.
	static inline std::function<void(const std::string& name, Engine::DateTime begin, Engine::DateTime end,
	                                 std::function<void(const std::any&)> action, std::any parameter,
	                                 std::function<void()> completed)>
	    AddRepeating;
	// Takes the repeating task out without running its completion; false when there was none.
	static inline std::function<bool(std::string_view name)> Remove;
};

} // namespace Pelkan
