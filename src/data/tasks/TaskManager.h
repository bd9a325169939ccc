#pragma once

#include "core/framework/SingletonComponent.h"
#include "data/tasks/TaskEntity.h"
#include "platform/routine/Routine.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Pelkan::TimeTask {

// The game's one timer service, a scene singleton. A pass starts at most every UpdateInterval
// seconds of real time (unscaled, so pausing the game does not stop timers) and runs one task per
// frame: first the waiting one-time tasks, then every repeating task once. Callbacks run on the
// main thread inside the pass and may add or remove tasks; a callback that throws is reported
// and the service goes on.
class TaskManager : public SingletonComponent<TaskManager> {
public:
	// Tasks.
	void Add(std::shared_ptr<TaskEntity> task);
	// Takes out the repeating task of that name without running it; false when there was none.
	bool Remove(std::string_view name);
	bool HasTask(TaskType taskType, std::string_view taskName) const;
	// No pass starts afterwards; a running pass finishes. Nothing starts the service again.
	void Stop();

	bool IsStart() const { return isStart; }
	bool IsBusy() const { return isBusy; }

	// Seconds of real time between the starts of two passes.
	float UpdateInterval = 0.5f;

	static constexpr std::string_view LogTag = "TaskManager";

protected:
	void Start() override;
	void Update() override;
	void OnDestroy() override;

private:
	Engine::Routine RunPass();
	void RunOneTime(const std::shared_ptr<TaskEntity>& task);
	void VisitRepeating(const std::string& name);
	void Guarded(const std::string& name, const std::function<void()>& callback);

	std::deque<std::shared_ptr<TaskEntity>> OneTimeQueue;
	std::map<std::string, std::shared_ptr<TaskEntity>, std::less<>> MultiTimesQueue;
	mutable std::mutex multiTimesLock;
	bool isStart = true;
	bool isBusy = false;
	// Real time since start-up at the start of the last pass.
	float LastUpdateTime = 0;
};

} // namespace Pelkan::TimeTask
