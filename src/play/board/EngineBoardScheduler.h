#pragma once

#include "play/board/IBoardTaskScheduler.h"

#include <cstdint>
#include <map>
#include <string>

namespace Gridwell {

// Board generation on the engine: posts through the main-thread dispatcher, reads the real-time
// clock, and registers each time-out check as a repeating timed task that never ends by the wall
// clock (the check reads the real-time clock and the task is removed by name). Without a task
// manager in the scene the checks are visited once a frame after the update phase of the App.
// Main thread, except Post.
class EngineBoardScheduler : public IBoardTaskScheduler {
public:
	~EngineBoardScheduler() override;

	void Post(std::function<void()> action) override;
	void AddRepeating(const std::string& name, std::function<void()> check) override;
	void Remove(const std::string& name) override;
	double Now() const override;

private:
	void Visit();

	std::map<std::string, std::function<void()>> checks;
	uint64_t frameHook = 0;
};

} // namespace Gridwell
