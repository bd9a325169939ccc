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

// Hands a job to the shared pool of worker threads (first in, first out).
void Submit(std::function<void()> job);
// Logs a caught exception with the task's name.
void Report(const std::string& name, std::exception_ptr error, const char* where);

// What a task and its handles share.
template <class R>
struct State {
	std::mutex mutex;
	std::condition_variable finished;
	bool done = false;
	std::optional<R> result;
	std::exception_ptr error;
	std::vector<std::function<void()>> continuations;
	std::stop_source stop;
	std::string name;
};

struct Empty {};

} // namespace TaskDetail

// A handle on a pool task. Cancel asks the task to stop through its std::stop_token; a task
// cancelled before it starts does not run and ends with no value and no exception.
// Continuations (Then) run on a worker after the task ends, also when added after the end; the
// game hands results to the main thread through its dispatcher, not here.
template <class R = void>
class TaskHandle {
	using Value = std::conditional_t<std::is_void_v<R>, TaskDetail::Empty, R>;

public:
	TaskHandle() = default;
	explicit TaskHandle(std::shared_ptr<TaskDetail::State<Value>> state) : state(std::move(state)) {}

	void Cancel() const {
		if (state) {
			state->stop.request_stop();
		}
	}
	// An empty handle counts as done.
	bool IsDone() const {
		if (!state) {
			return true;
		}
		std::lock_guard lock(state->mutex);
		return state->done;
	}
	void Wait() const {
		if (state) {
			std::unique_lock lock(state->mutex);
			state->finished.wait(lock, [&] { return state->done; });
		}
	}

	// For value tasks: the value (none when it threw or was cancelled) and the exception, if any.
	// For void tasks: the exception, if any. An exception from a continuation is caught and logged.
	template <class F>
	const TaskHandle& Then(F continuation) const {
		if (!state) {
			return *this;
		}
		std::function<void()> job = [state = state, continuation = std::move(continuation)]() mutable {
			try {
				if constexpr (std::is_void_v<R>) {
					continuation(state->error);
				} else {
					continuation(state->result, state->error);
				}
			} catch (...) {
				TaskDetail::Report(state->name, std::current_exception(), "continuation");
			}
		};
		{
			std::lock_guard lock(state->mutex);
			if (!state->done) {
				state->continuations.push_back(std::move(job));
				return *this;
			}
		}
		TaskDetail::Submit(std::move(job));
		return *this;
	}

private:
	std::shared_ptr<TaskDetail::State<Value>> state;
};

// Work on the shared pool of worker threads. Every exception of a task is caught, logged to the
// console error channel (with the task's name when given) and handed to its continuations.
class Task {
public:
	static TaskHandle<void> Run(std::function<void(std::stop_token)> work, std::string name = {});

	template <class R>
	static TaskHandle<R> Run(std::function<R(std::stop_token)> work, std::string name = {}) {
		auto state = std::make_shared<TaskDetail::State<R>>();
		state->name = std::move(name);
		TaskDetail::Submit([state, work = std::move(work)] {
			std::optional<R> result;
			std::exception_ptr error;
			if (!state->stop.stop_requested()) {
				try {
					result.emplace(work(state->stop.get_token()));
				} catch (...) {
					error = std::current_exception();
					TaskDetail::Report(state->name, error, "task");
				}
			}
			Finish(*state, std::move(result), error);
		});
		return TaskHandle<R>(state);
	}

	// Blocks until no task or continuation is queued or running. For tests.
	static void WaitAllForTests();

private:
	template <class V>
	static void Finish(TaskDetail::State<V>& state, std::optional<V> result, std::exception_ptr error) {
		std::vector<std::function<void()>> continuations;
		{
			std::lock_guard lock(state.mutex);
			state.result = std::move(result);
			state.error = error;
			state.done = true;
			continuations.swap(state.continuations);
		}
		state.finished.notify_all();
		for (std::function<void()>& continuation : continuations) {
			continuation();
		}
	}
};

} // namespace Engine
