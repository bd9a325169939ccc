#include "platform/threading/Task.h"

#include "platform/base/Console.h"

#include <algorithm>
#include <deque>
#include <thread>

namespace Engine {

namespace {

// A fixed set of workers, started on first use. At exit the queued jobs are dropped and each
// worker finishes the job in hand before it is joined.
class Pool {
public:
	Pool() {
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
}

} // namespace TaskDetail

TaskHandle<void> Task::Run(std::function<void(std::stop_token)> work, std::string name) {
	auto state = std::make_shared<TaskDetail::State<TaskDetail::Empty>>();
	state->name = std::move(name);
	TaskDetail::Submit([state, work = std::move(work)] {
		std::optional<TaskDetail::Empty> result;
		std::exception_ptr error;
		if (!state->stop.stop_requested()) {
			try {
				work(state->stop.get_token());
				result.emplace();
			} catch (...) {
				error = std::current_exception();
				TaskDetail::Report(state->name, error, "task");
			}
		}
		Finish(*state, std::move(result), error);
	});
	return TaskHandle<void>(state);
}

void Task::WaitAllForTests() {
	SharedPool().WaitIdle();
}

} // namespace Engine
