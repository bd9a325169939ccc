/*
 * Runs queued timers from the scene's update loop. Add sorts a task by type into a queue or a map
 * keyed by name, Update decides when a pass is due, and RunPass walks both collections as a
 * coroutine, handing over a frame after each task. Callbacks go through Guarded, and none is
 * called with multiTimesLock held, because a callback may call Add or Remove and std::mutex cannot
 * be locked twice by one thread.
 */
#include "data/tasks/TaskManager.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "platform/time/Time.h"

#include <vector>

namespace Pelkan::TimeTask {

namespace {

// Clears the busy flag however the pass ends, also when its routine is stopped with the object.
struct BusyGuard {
	bool& isBusy;
	~BusyGuard() { isBusy = false; }
};

} // namespace

void TaskManager::Add(std::shared_ptr<TaskEntity> task) {
	if (!task) {
		Log::Warn(LogTag, "Add called without a task; ignored");
		return;
	}
	Log::Info(LogTag, "Add task [" + task->Name + "]");
	if (task->TaskType == TaskType::MultiTimes) {
		std::lock_guard lock(multiTimesLock);
		// Adding a second task under a name replaces the first, whose TaskCompleted is then not
		// called. std::move is only a cast, so task->Name is still readable for the key; the
		// pointer empties inside the assignment.
		MultiTimesQueue[task->Name] = std::move(task);
	} else if (task->TaskType == TaskType::OntTime) {
		OneTimeQueue.push_back(std::move(task));
	}
}

bool TaskManager::Remove(std::string_view name) {
	Log::Info(LogTag, "Remove task [" + std::string(name) + "]");
	std::lock_guard lock(multiTimesLock);
	auto found = MultiTimesQueue.find(name);
	if (found == MultiTimesQueue.end()) {
		return false;
	}
	MultiTimesQueue.erase(found);
	return true;
}

// A one-time task counts as present only while it waits: RunPass pops it before its action runs. A
// repeating task is still found during its own TaskCompleted.
bool TaskManager::HasTask(TaskType taskType, std::string_view taskName) const {
	if (taskType == TaskType::MultiTimes) {
		std::lock_guard lock(multiTimesLock);
		return MultiTimesQueue.find(taskName) != MultiTimesQueue.end();
	}
	if (taskType == TaskType::OntTime) {
		for (const auto& task : OneTimeQueue) {
			if (task->Name == taskName) {
				return true;
			}
		}
	}
	return false;
}

void TaskManager::Stop() {
	Log::Info(LogTag, "Stop all task");
	isStart = false;
}

void TaskManager::Start() {
	// Makes the first pass wait a full interval: with a start at 3.0 and 0.5 between passes, it
	// comes at the first update from 3.5 on.
	LastUpdateTime = static_cast<float>(Engine::Time::realtimeSinceStartup());
}

void TaskManager::Update() {
	float now = static_cast<float>(Engine::Time::realtimeSinceStartup());
	// The interval runs from start to start. A pass that takes longer, say 0.7 s against 0.5,
	// delays the next one to the first update after it ends.
	if (!isStart || isBusy || now < LastUpdateTime + UpdateInterval) {
		return;
	}
	LastUpdateTime = now;
	StartCoroutine(RunPass());
}

void TaskManager::OnDestroy() {
	Stop();
}

// An exception let through here would end the RunPass coroutine and leave its remaining tasks
// unvisited.
void TaskManager::Guarded(const std::string& name, const std::function<void()>& callback) {
	try {
		callback();
	} catch (...) {
		EventLog::Instance().ReportException(LogTag, "Task [" + name + "] raised exception", std::current_exception());
	}
}

void TaskManager::RunOneTime(const std::shared_ptr<TaskEntity>& task) {
	Log::Info(LogTag, "Running task [" + task->Name + "]...");
	if (task->Action) {
		Guarded(task->Name, [&] { task->Action(task->Parameter); });
	}
	Log::Info(LogTag, "Task [" + task->Name + "] run completed");
}

// Looks the name up again because an earlier callback in the same pass may have removed it. The
// copied pointer keeps the task alive if its own action removes it. On the visit that finds the
// end time passed, only TaskCompleted runs, so a task added with a past end time completes without
// its action running. A successor must be a new object, since the entry is compared by pointer.
void TaskManager::VisitRepeating(const std::string& name) {
	std::shared_ptr<TaskEntity> task;
	{
		std::lock_guard lock(multiTimesLock);
		auto found = MultiTimesQueue.find(name);
		if (found == MultiTimesQueue.end()) {
			return;
		}
		task = found->second;
	}
	if (Engine::DateTime::UtcNow() > task->EndTime) {
		if (task->TaskCompleted) {
			Guarded(name, task->TaskCompleted);
		}
		Log::Info(LogTag, "Task [" + name + "] run completed");
		// Only the entry that ended: its callback may have registered a successor under the same name.
		std::lock_guard lock(multiTimesLock);
		auto found = MultiTimesQueue.find(name);
		if (found != MultiTimesQueue.end() && found->second == task) {
			MultiTimesQueue.erase(found);
		}
	} else if (task->Action) {
		Guarded(name, [&] { task->Action(task->Parameter); });
	}
}

Engine::Routine TaskManager::RunPass() {
	isBusy = true;
	BusyGuard guard{isBusy};
	// Emptiness is tested anew after each frame, so a one-time task added by a callback during
	// this loop still runs in this pass.
	while (!OneTimeQueue.empty()) {
		std::shared_ptr<TaskEntity> task = OneTimeQueue.front();
		OneTimeQueue.pop_front();
		RunOneTime(task);
		co_await Engine::Wait::NextFrame();
	}
	// The names are copied because callbacks may change the map between frames and the lock must
	// not be held across a co_await. Tasks added from here on wait for the next pass.
	std::vector<std::string> names;
	{
		std::lock_guard lock(multiTimesLock);
		for (const auto& [name, task] : MultiTimesQueue) {
			names.push_back(name);
		}
	}
	for (const std::string& name : names) {
		VisitRepeating(name);
		co_await Engine::Wait::NextFrame();
	}
}

} // namespace Pelkan::TimeTask
