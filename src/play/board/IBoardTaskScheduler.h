#pragma once

#include <functional>
#include <string>

namespace Gridwell {

// What board generation needs from the game around it besides the pool: the main thread, a
// monotonic clock, and a main-thread check visited regularly until it is removed. The engine's
// version is EngineBoardScheduler; tests drive their own.
class IBoardTaskScheduler {
public:
	virtual ~IBoardTaskScheduler() = default;

	// Any thread: queues the action for the main thread, in posting order.
	virtual void Post(std::function<void()> action) = 0;

	// Main thread: visits the check until Remove; a name replaces an earlier check of that name.
	virtual void AddRepeating(const std::string& name, std::function<void()> check) = 0;
	virtual void Remove(const std::string& name) = 0;

	// Seconds on a clock that never goes back.
	virtual double Now() const = 0;
};

} // namespace Gridwell
