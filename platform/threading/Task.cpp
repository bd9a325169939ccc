/*
 * Runs jobs on a small shared worker pool and tracks each task through a core that its job and its
 * handles own together. Run queues a wrapper that skips cancelled work, reports exceptions and
 * then calls Finish, which publishes the end under the core's mutex, wakes waiters and runs the
 * stored continuations on that same worker. The pool's mutex guards the queue and its counters,
 * while a core's mutex guards the end state and the continuation list of one task.
 */
#include "platform/threading/Task.h"

#include "platform/base/Console.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

namespace Engine {

namespace {

// A fixed set of workers, started on first use. At exit the queued jobs are dropped and each
// worker finishes the job in hand before it is joined.
class Pool {
public:
	Pool() {
		// hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 2
		// workers, and 16 into 8.
		const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
		for (unsigned i = 0; i < count; ++i) {
			workers.emplace_back([this] { Work(); });
		}
	}

	~Pool() {
		{
			std::lock_guard lock(mutex);
			stopping = true;
			queue.clear();
		}
		wake.notify_all();
		for (std::thread& worker : workers) {
			worker.join();
		}
	}

	void Submit(std::function<void()> job) {
		{
			std::lock_guard lock(mutex);
			if (stopping) {
				return;
			}
			queue.push_back(std::move(job));
			// Counts queued and running jobs alike, so WaitIdle keeps blocking while a worker
			// still runs a job it has taken off the queue.
			++pending;
		}
		wake.notify_one();
	}

	void WaitIdle() {
		std::unique_lock lock(mutex);
		idle.wait(lock, [&] { return pending == 0; });
	}

private:
	void Work() {
		while (true) {
			std::function<void()> job;
			{
				std::unique_lock lock(mutex);
				wake.wait(lock, [&] { return stopping || !queue.empty(); });
				if (stopping) {
					return;
				}
				job = std::move(queue.front());
				queue.pop_front();
			}
			try {
				// Runs with the pool's mutex released, so a job can submit further jobs.
				job();
			} catch (...) {
				// Jobs catch their own exceptions; this only guards the worker itself.
				Console::Error("Task pool: a job let an exception escape");
			}
			{
				std::lock_guard lock(mutex);
				--pending;
			}
			idle.notify_all();
		}
	}

	std::mutex mutex;
	std::condition_variable wake;
	std::condition_variable idle;
	std::deque<std::function<void()>> queue;
	size_t pending = 0;
	bool stopping = false;
	std::vector<std::thread> workers;
};

Pool& SharedPool() {
	static Pool pool;
	return pool;
}

} // namespace

namespace TaskDetail {

void Submit(std::function<void()> job) {
	SharedPool().Submit(std::move(job));
}

// The done check and the push happen under the lock Finish takes, so a continuation is either
// stored before Finish collects the list or submitted here; it cannot fall between the two.
void Attach(const std::shared_ptr<Core>& core, std::function<void()> continuation) {
	{
		std::lock_guard lock(core->mutex);
		if (!core->done) {
			core->continuations.push_back(std::move(continuation));
			return;
		}
	}
	Submit(std::move(continuation));
}

// Continuations run outside the lock, in the order attached, so one may call IsDone or Then on the
// same task without deadlocking. Waiters are woken first, so a return from Wait does not mean the
// continuations have run.
void Finish(Core& core, std::exception_ptr error) {
	std::vector<std::function<void()>> continuations;
	{
		std::lock_guard lock(core.mutex);
		core.error = error;
		core.done = true;
		continuations.swap(core.continuations);
	}
	core.finished.notify_all();
	for (std::function<void()>& continuation : continuations) {
		continuation();
	}
}

std::mutex& FailureHookLock() {
	static std::mutex lock;
	return lock;
}

std::function<void(std::exception_ptr)>& FailureHook() {
	static std::function<void(std::exception_ptr)> hook;
	return hook;
}

// Rethrows the error to recover its type, so it must not be null. The hook is copied under its
// lock and called after release, which lets a hook call SetFailureHook itself.
void Report(const std::string& name, std::exception_ptr error, const char* where) {
	std::string what = "unknown exception";
	try {
		std::rethrow_exception(error);
	} catch (const std::exception& exception) {
		what = exception.what();
	} catch (...) {
	}
	const std::string label = name.empty() ? std::string("Task") : "Task \"" + name + "\"";
	Console::Error(label + " failed in its " + where + ": " + what);
	std::function<void(std::exception_ptr)> hook;
	{
		std::lock_guard lock(FailureHookLock());
		hook = FailureHook();
	}
	if (hook)
		hook(error);
}

} // namespace TaskDetail

TaskHandle Task::Run(std::function<void(std::stop_token)> work, std::string name) {
	auto core = std::make_shared<TaskDetail::Core>();
	core->name = std::move(name);
	TaskDetail::Submit([core, work = std::move(work)] {
		std::exception_ptr error;
		if (!core->stop.stop_requested()) {
			try {
				work(core->stop.get_token());
			} catch (...) {
				error = std::current_exception();
				TaskDetail::Report(core->name, error, "task");
			}
		}
		TaskDetail::Finish(*core, error);
	});
	return TaskHandle(core);
}

void TaskHandle::Cancel() const {
	if (core) {
		core->stop.request_stop();
	}
}

bool TaskHandle::IsDone() const {
	if (!core) {
		return true;
	}
	std::lock_guard lock(core->mutex);
	return core->done;
}

void TaskHandle::Wait() const {
	if (core) {
		std::unique_lock lock(core->mutex);
		core->finished.wait(lock, [&] { return core->done; });
	}
}

const TaskHandle& TaskHandle::Then(std::function<void(std::exception_ptr)> continuation) const {
	if (!core) {
		return *this;
	}
	// The lambda owns the core, so the handle may go away first. While stored it forms a cycle
	// with that core, which Finish breaks by swapping the list out.
	TaskDetail::Attach(core, [core = core, continuation = std::move(continuation)] {
		try {
			continuation(core->error);
		} catch (...) {
			TaskDetail::Report(core->name, std::current_exception(), "continuation");
		}
	});
	return *this;
}

void Task::SetFailureHook(std::function<void(std::exception_ptr)> hook) {
	std::lock_guard lock(TaskDetail::FailureHookLock());
	TaskDetail::FailureHook() = std::move(hook);
}

void Task::WaitAllForTests() {
	// Continuations are covered too: Finish runs them inside a job still counted as pending, and
	// Attach submits late ones as jobs of their own.
	SharedPool().WaitIdle();
}

} // namespace Engine
