/*
 * Drives the main-thread dispatcher through whole frames of a scene and records what ran, and in
 * which order, in a string log or per-thread lists. Work goes in through Action from the test's
 * own thread, from inside a running action or from worker threads, and comes out when app.Step
 * runs a frame. The dispatcher is obtained in SetUp, before a test body can start a worker. The
 * last test uses the same object as a host for a coroutine.
 */
#include "core/framework/InvokeOnMainThread.h"

#include "CoreSceneFixture.h"
#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Engine;
using Pelkan::InvokeOnMainThread;
using Log = std::vector<std::string>;

namespace {

class Updater : public Component {
public:
	explicit Updater(Log& log) : log(log) {}

protected:
	void Update() override {
		log.push_back("Update");
		// Queued in the middle of the frame, yet it runs after LateUpdate, and after the action
		// the test queued before the frame began.
		InvokeOnMainThread::Action([this] { log.push_back("action"); });
	}
	void LateUpdate() override { log.push_back("LateUpdate"); }

private:
	Log& log;
};

} // namespace

class InvokeOnMainThreadTest : public CoreSceneFixture {
protected:
	// Makes the first use of the dispatcher happen on the test's own thread, so that a worker's
	// Action is never what first asks for it.
	void SetUp() override { InvokeOnMainThread::Instance(); }
};

TEST_F(InvokeOnMainThreadTest, DispatcherLivesOnItsOwnObject) {
	InvokeOnMainThread* dispatcher = InvokeOnMainThread::Instance();
	ASSERT_NE(dispatcher, nullptr);
	EXPECT_EQ(dispatcher->gameObject()->Name(), "InvokeOnMainThread");
	EXPECT_EQ(InvokeOnMainThread::Instance(), dispatcher);
}

TEST_F(InvokeOnMainThreadTest, ActionsRunAtTheEndOfTheFrameWithTheirArguments) {
	Log log;
	GameObject::Create("updater")->AddComponent<Updater>(log);
	InvokeOnMainThread::Action([&log](std::any text) { log.push_back(std::any_cast<std::string>(text)); },
	                           std::string("queued before"));
	app.Step(0.1);
	EXPECT_EQ(log, (Log{"Update", "LateUpdate", "queued before", "action"}));
}

TEST_F(InvokeOnMainThreadTest, FollowUpActionsRunInTheSameDrainAfterThoseWaiting) {
	Log log;
	InvokeOnMainThread::Action([&log] {
		log.push_back("first");
		InvokeOnMainThread::Action([&log] { log.push_back("follow-up"); });
	});
	InvokeOnMainThread::Action([&log] { log.push_back("second"); });
	app.Step(0.1);
	EXPECT_EQ(log, (Log{"first", "second", "follow-up"}));
}

TEST_F(InvokeOnMainThreadTest, ActionMayWaitForAWorkerThatQueues) {
	Log log;
	InvokeOnMainThread::Action([&log] {
		// The worker queues while the main thread is inside an action and waiting in join. If the
		// drain held the queue's lock while running actions, both threads would wait on each other
		// for good. The new action starts after the current one returns, hence "joined" comes
		// first.
		std::thread worker([&log] { InvokeOnMainThread::Action([&log] { log.push_back("from the worker"); }); });
		worker.join();
		log.push_back("joined");
	});
	app.Step(0.1);
	EXPECT_EQ(log, (Log{"joined", "from the worker"}));
}

TEST_F(InvokeOnMainThreadTest, FailingOrEmptyActionIsLoggedAndTheNextStillRuns) {
	Console::Capture capture;
	Log log;
	InvokeOnMainThread::Action([] { throw std::runtime_error("no board"); });
	// An empty std::function throws std::bad_function_call when called. This one and the
	// one-argument form below account for the two such lines counted in the log.
	InvokeOnMainThread::Action(std::function<void()>());
	InvokeOnMainThread::Action(std::function<void(std::any)>(), 5);
	InvokeOnMainThread::Action([&log] { log.push_back("after"); });
	app.Step(0.1);
	EXPECT_EQ(log, Log{"after"});
	EXPECT_TRUE(capture.Contains("[ERROR][InvokeOnMainThread] 主线程执行出错,std::runtime_error: no board"));
	EXPECT_EQ(capture.Count("[ERROR][InvokeOnMainThread] 主线程执行出错,std::bad_function_call"), 2u);
}

TEST_F(InvokeOnMainThreadTest, ActionsFromManyThreadsKeepEachThreadsOrder) {
	constexpr int THREADS = 8;
	constexpr int EACH = 200;
	// The outer vector gets its full size before the threads start and is not resized. The inner
	// ones are filled by the queued actions on the draining thread, so they need no lock.
	std::vector<std::vector<int>> seen(THREADS);
	std::vector<std::thread> workers;
	for (int t = 0; t < THREADS; ++t) {
		workers.emplace_back([t, &seen] {
			for (int i = 0; i < EACH; ++i) {
				InvokeOnMainThread::Action([t, &seen](std::any n) { seen[t].push_back(std::any_cast<int>(n)); }, i);
			}
		});
	}
	// The main thread drains while the workers are still queuing.
	for (int frame = 0; frame < 5; ++frame) {
		app.Step(0.01);
	}
	for (std::thread& worker : workers) {
		worker.join();
	}
	// After the joins nothing more can be queued, so one further frame empties what the five
	// earlier ones left.
	app.Step(0.01);
	std::vector<int> expected(EACH);
	for (int i = 0; i < EACH; ++i) {
		expected[i] = i;
	}
	for (int t = 0; t < THREADS; ++t) {
		EXPECT_EQ(seen[t], expected) << "thread " << t;
	}
}

TEST_F(InvokeOnMainThreadTest, ActionsQueuedOneThreadAfterAnotherRunInThatOrder) {
	Log log;
	for (const char* name : {"a", "b", "c"}) {
		// Joining inside the loop means "a" is queued before the thread for "b" exists, which
		// fixes the expected order.
		std::thread([&log, name] { InvokeOnMainThread::Action([&log, name] { log.push_back(name); }); }).join();
	}
	app.Step(0.1);
	EXPECT_EQ(log, (Log{"a", "b", "c"}));
}

TEST_F(InvokeOnMainThreadTest, HostedRoutineOutlivesTheComponentThatAskedForIt) {
	int steps = 0;
	// The counter is a parameter, not a capture: a coroutine keeps its parameters in its own
	// frame, while captures stay behind in the closure object.
	auto counting = [](int& steps) -> Routine {
		for (;;) {
			co_await Wait::NextFrame();
			++steps;
		}
	};
	RoutineHandle handle = InvokeOnMainThread::Instance()->StartCoroutine(counting(steps));
	app.RunFor(0.3, 0.1);
	EXPECT_TRUE(handle.IsRunning());
	EXPECT_EQ(steps, 3);
	// The routine loops without end and refers to the local counter, so it is stopped before that
	// counter goes out of scope.
	InvokeOnMainThread::Instance()->StopCoroutine(handle);
}
