/*
 * Checks how values, exceptions and stop requests pass between a task's body, its handle and its
 * continuations. The work is handed to Task::Run, so the tests wait for it before they judge
 * results, through a std::promise filled by the continuation, through Wait on the handle or
 * through WaitAllForTests. Console::Capture collects what failures write.
 */
#include "platform/threading/Task.h"

#include "platform/base/Console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>

namespace {

using namespace Engine;

TEST(Task, ValueReachesTheContinuation) {
	// Lets the test block until the continuation has run, on whichever thread that happens.
	std::promise<std::optional<int>> delivered;
	Task::Run<int>([](std::stop_token) { return 6 * 7; }).Then([&](std::optional<int> value, std::exception_ptr error) {
		EXPECT_EQ(error, nullptr);
		delivered.set_value(value);
	});
	EXPECT_EQ(delivered.get_future().get(), 42);
}

TEST(Task, ExceptionIsCaughtLoggedWithTheNameAndHandedOn) {
	Console::Capture capture;
	std::promise<std::string> delivered;
	TaskHandleOf<int> handle =
	    Task::Run<int>([](std::stop_token) -> int { throw std::runtime_error("disk gone"); }, "load dictionary");
	handle.Then([&](std::optional<int> value, std::exception_ptr error) {
		EXPECT_FALSE(value);
		try {
			std::rethrow_exception(error);
		} catch (const std::runtime_error& e) {
			delivered.set_value(e.what());
		}
	});
	EXPECT_EQ(delivered.get_future().get(), "disk gone");
	const TaskHandle plain = handle;
	plain.Wait();
	EXPECT_TRUE(plain.IsDone());
	EXPECT_TRUE(capture.Contains("Task \"load dictionary\" failed in its task: disk gone"));

	// An int is thrown here, not a std::exception, so there is no text to log and the message says
	// "unknown exception".
	Task::Run([](std::stop_token) { throw 7; }).Then([](std::exception_ptr error) { EXPECT_NE(error, nullptr); });
	Task::WaitAllForTests();
	EXPECT_TRUE(capture.Contains("unknown exception"));
}

TEST(Task, CancelRequestsStopThroughTheToken) {
	std::atomic<bool> started{false};
	TaskHandle handle = Task::Run([&](std::stop_token token) {
		started = true;
		while (!token.stop_requested()) {
			std::this_thread::yield();
		}
	});
	// Waits until the body is running; it can end only on a stop request, so IsDone must still be
	// false before Cancel.
	while (!started) {
		std::this_thread::yield();
	}
	EXPECT_FALSE(handle.IsDone());
	handle.Cancel();
	handle.Wait();
	EXPECT_TRUE(handle.IsDone());
}

TEST(Task, ContinuationAddedAfterTheEndStillRunsAndItsExceptionIsCaught) {
	TaskHandleOf<std::string> handle = Task::Run<std::string>([](std::stop_token) { return std::string("done"); });
	// Makes sure the task has ended before a continuation is added.
	handle.Wait();
	Console::Capture capture;
	std::promise<std::string> delivered;
	handle.Then([&](std::optional<std::string> value, std::exception_ptr) { delivered.set_value(*value); });
	handle.Then([](std::optional<std::string>, std::exception_ptr) { throw std::logic_error("bad continuation"); });
	EXPECT_EQ(delivered.get_future().get(), "done");
	Task::WaitAllForTests();
	EXPECT_TRUE(capture.Contains("failed in its continuation: bad continuation"));
}

TEST(Task, ManyTasksFromManyThreadsAllRunOnce) {
	std::atomic<int> sum{0};
	std::vector<std::thread> submitters;
	for (int t = 0; t < 4; ++t) {
		submitters.emplace_back([&] {
			for (int i = 1; i <= 100; ++i) {
				// i is captured by value because the loop moves on before the task may run. Each
				// thread adds 1 + 2 + ... + 100 = 5050, so a lost or repeated task would change
				// the sum.
				Task::Run([&sum, i](std::stop_token) { sum += i; });
			}
		});
	}
	for (std::thread& submitter : submitters) {
		submitter.join();
	}
	// Comes after the joins, when the last task has been submitted, and before sum goes out of
	// scope.
	Task::WaitAllForTests();
	EXPECT_EQ(sum.load(), 4 * 5050);
}

TEST(TaskHandle, EmptyHandleIsDone) {
	// Refers to no task, so it counts as done, Wait returns and Cancel has no effect.
	TaskHandleOf<int> empty;
	EXPECT_TRUE(empty.IsDone());
	empty.Wait();
	empty.Cancel();
}

} // namespace
