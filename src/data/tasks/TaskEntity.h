#pragma once

#include "platform/base/DateTime.h"

#include <any>
#include <cstdint>
#include <functional>
#include <string>

namespace Pelkan::TimeTask {

enum class TaskType : int32_t {
	// Runs once, at the next pass.
	OntTime = 0,
	// Runs at every pass until its UTC end time has passed, then completes once.
	MultiTimes = 1,
};

// One timed task. The task manager owns it from Add until it ends or is removed.
struct TaskEntity {
	TaskEntity() : BeginTime(Engine::DateTime::UtcNow()) {}

	TimeTask::TaskType TaskType = TimeTask::TaskType::OntTime;
	// The key of a repeating task.
	std::string Name;
	// Kept for callers; the manager does not read it.
	int32_t Interval = 0;
	// UTC; the manager does not read it.
	Engine::DateTime BeginTime;
	// UTC; compared with the raw UTC now, without zone conversion.
	Engine::DateTime EndTime;
	std::function<void(const std::any&)> Action;
	std::any Parameter;
	// Repeating tasks only, once at the end.
	std::function<void()> TaskCompleted;
};

} // namespace Pelkan::TimeTask
