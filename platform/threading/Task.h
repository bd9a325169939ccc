#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

namespace TaskDetail {

// What a task and its handles share.
struct Core {
	std::mutex mutex;
	std::condition_variable finished;
	bool done = false;
	std::exception_ptr error;
	std::vector<std::function<void()>> continuations;
	std::stop_source stop;
	std::string name;
};

template <class R>
struct ValueCore : Core {
	std::optional<R> result;
};

// Hands a job to the shared pool of worker threads (first in, first out).
void Submit(std::function<void()> job);
// Logs a caught exception with the task's name.
void Report(const std::string& name, std::exception_ptr error, const char* where);
// Runs a continuation now (on a worker) if the task has ended, else when it ends.
void Attach(const std::shared_ptr<Core>& core, std::function<void()> continuation);
// Marks the task ended and runs its continuations.
void Finish(Core& core, std::exception_ptr error);

} // namespace TaskDetail

// A handle on a pool task. Cancel asks the task to stop through its std::stop_token; a task
// cancelled before it starts does not run and ends with no exception (and no value).
// Continuations run on a worker after the task ends, also when added after the end; the game
// hands results to the main thread through its dispatcher, not here. Copies share the task.
class TaskHandle {
public:
	TaskHandle() = default;
	explicit TaskHandle(std::shared_ptr<TaskDetail::Core> core) : core(std::move(core)) {}

	void Cancel() const;
	// An empty handle counts as done.
	bool IsDone() const;
	void Wait() const;
	// Gets the task's exception, if any. An exception from a continuation is caught and logged.
	const TaskHandle& Then(std::function<void(std::exception_ptr)> continuation) const;

protected:
	std::shared_ptr<TaskDetail::Core> core;
};

// A handle on a task that makes a value; it converts to a plain TaskHandle.
template <class R>
class TaskHandleOf : public TaskHandle {
public:
	TaskHandleOf() = default;
	explicit TaskHandleOf(std::shared_ptr<TaskDetail::ValueCore<R>> core) : TaskHandle(core) {}

	// Gets the value (none when the task threw or was cancelled) and the exception, if any.
	const TaskHandleOf& Then(std::function<void(std::optional<R>, std::exception_ptr)> continuation) const {
		if (!core) {
			return *this;
		}
		auto value = std::static_pointer_cast<TaskDetail::ValueCore<R>>(core);
		TaskDetail::Attach(core, [value, continuation = std::move(continuation)] {
			try {
				continuation(value->result, value->error);
			} catch (...) {
				TaskDetail::Report(value->name, std::current_exception(), "continuation");
			}
		});
		return *this;
	}
};

// Work on the shared pool of worker threads. Every exception of a task is caught, logged to the
// console error channel (with the task's name when given) and handed to its continuations.
class Task {
public:
	static TaskHandle Run(std::function<void(std::stop_token)> work, std::string name = {});

	template <class R>
	static TaskHandleOf<R> Run(std::function<R(std::stop_token)> work, std::string name = {}) {
		auto core = std::make_shared<TaskDetail::ValueCore<R>>();
		core->name = std::move(name);
		TaskDetail::Submit([core, work = std::move(work)] {
			std::exception_ptr error;
			if (!core->stop.stop_requested()) {
				try {
					// Written before Finish publishes the end under the lock.
					core->result.emplace(work(core->stop.get_token()));
				} catch (...) {
					error = std::current_exception();
					TaskDetail::Report(core->name, error, "task");
				}
			}
			TaskDetail::Finish(*core, error);
		});
		return TaskHandleOf<R>(core);
	}

	// Called, on the failing thread, with every exception a task or a continuation let escape, after the
	// console line. Set once at start-up; empty: the console line only.
	static void SetFailureHook(std::function<void(std::exception_ptr)> hook);

	// Blocks until no task or continuation is queued or running. For tests.
	static void WaitAllForTests();
};

} // namespace Engine
