/*
 * Checks on which frame each kind of wait ends, how a child's end or failure reaches the routine
 * awaiting it, what stopping does, and how futures and pool tasks wake a routine. The fixture's
 * Frame steps the manual clock and the static Time, then runs the scheduler. Its "frame N" marker
 * goes into the log between the two phases, and many routines write to that same log, so comparing
 * its lines shows both what ran and in which phase.
 */
#include "platform/base/Console.h"
#include "platform/routine/Future.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/threading/Task.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Engine;

namespace {

// Drives the two routine phases the way the App's frame does, on a manual clock.
class RoutineTest : public testing::Test {
protected:
	void Frame(double dt = 0.1) {
		clock.Advance(dt);
		Time::AdvanceFrame(dt);
		scheduler.RunFrame();
		log.push_back("frame " + std::to_string(Time::frameCount()));
		scheduler.RunEndOfFrame();
	}

	// The frame in which the routine got past its wait, or -1.
	int64_t FrameReached(const std::function<Routine(int64_t&)>& make, int frames, double dt = 0.1) {
		// Stays -1 until the routine gets past its wait. A routine that finishes inside Start sets
		// it to 0 here, and the loop then runs no frame.
		int64_t reached = -1;
		scheduler.Start(make(reached));
		for (int i = 0; i < frames && reached < 0; ++i) {
			Frame(dt);
		}
		return reached;
	}

	ManualClock clock;
	RoutineScheduler scheduler;
	std::vector<std::string> log;
};

struct WaitCase {
	const char* name;
	std::function<Routine(int64_t&)> make;
	double timeScale;
	int64_t expectedFrame;
};

Routine AfterSeconds(double s, int64_t& reached) {
	co_await Wait::Seconds(s);
	reached = Time::frameCount();
}

Routine AfterRealSeconds(double s, int64_t& reached) {
	co_await Wait::SecondsRealtime(s);
	reached = Time::frameCount();
}

Routine AfterNextFrame(int64_t& reached) {
	co_await Wait::NextFrame();
	reached = Time::frameCount();
}

Routine AfterUntil(int64_t& reached) {
	co_await Wait::Until([] { return Time::frameCount() >= 4; });
	reached = Time::frameCount();
}

Routine AfterWhile(int64_t& reached) {
	// The wait ends on the first frame whose predicate is false: 5 < 6 still waits, 6 < 6 goes on.
	co_await Wait::While([] { return Time::frameCount() < 6; });
	reached = Time::frameCount();
}

Routine AfterSatisfiedUntil(int64_t& reached) {
	co_await Wait::Until([] { return true; });
	reached = Time::frameCount();
}

Routine Child(std::vector<std::string>& log) {
	log.push_back("child begins");
	co_await Wait::Seconds(0.2);
	log.push_back("child ends");
}

Routine Parent(std::vector<std::string>& log) {
	log.push_back("parent begins");
	co_await Child(log);
	log.push_back("parent goes on");
}

// Waits first, so that the exception comes out of a frame and not out of Start.
Routine Throws() {
	co_await Wait::NextFrame();
	throw std::runtime_error("broken step");
}

Routine CatchesChild(std::vector<std::string>& log) {
	try {
		co_await Throws();
	} catch (const std::runtime_error& error) {
		log.push_back(std::string("caught ") + error.what());
	}
}

// Lives in the coroutine frame of an endless routine, so its destructor tells when that frame is
// destroyed.
struct Guard {
	bool* destroyed;
	~Guard() { *destroyed = true; }
};

Routine Guarded(bool* destroyed) {
	Guard guard{destroyed};
	for (;;) {
		co_await Wait::NextFrame();
	}
}

} // namespace

TEST_F(RoutineTest, EachWaitEndsOnTheFrameItsConditionIsMet) {
	// At half speed a 0.1 s frame adds 0.05 game seconds, so one second takes 20 frames, while
	// real time still needs 10.
	const WaitCase cases[] = {
	    {"one game second at 0.1 s frames", [](int64_t& r) { return AfterSeconds(1.0, r); }, 1, 10},
	    {"game seconds stretch at half speed", [](int64_t& r) { return AfterSeconds(1.0, r); }, 0.5, 20},
	    {"zero seconds still yields a frame", [](int64_t& r) { return AfterSeconds(0, r); }, 1, 1},
	    {"real seconds ignore the time scale", [](int64_t& r) { return AfterRealSeconds(1.0, r); }, 0.5, 10},
	    {"real seconds run while game time is paused", [](int64_t& r) { return AfterRealSeconds(0.3, r); }, 0, 3},
	    {"next frame", [](int64_t& r) { return AfterNextFrame(r); }, 1, 1},
	    {"until a predicate holds", [](int64_t& r) { return AfterUntil(r); }, 1, 4},
	    {"while a predicate holds", [](int64_t& r) { return AfterWhile(r); }, 1, 6},
	    {"until already satisfied goes on at once", [](int64_t& r) { return AfterSatisfiedUntil(r); }, 1, 0},
	};
	for (const WaitCase& c : cases) {
		SCOPED_TRACE(c.name);
		// The cases share one fixture, so the frame count must restart for expectedFrame to hold.
		Time::Reset();
		Time::SetTimeScale(c.timeScale);
		EXPECT_EQ(FrameReached(c.make, 40), c.expectedFrame);
	}
	Time::SetTimeScale(1);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterTheFramesUpdateAndThenOncePerFrame) {
	// The log is a parameter and not a capture: a coroutine keeps its parameters in its own frame,
	// while captures stay in the lambda object and can die before it.
	auto routine = [](std::vector<std::string>& log) -> Routine {
		for (int i = 0; i < 2; ++i) {
			co_await Wait::EndOfFrame();
			log.push_back("end of frame " + std::to_string(Time::frameCount()));
		}
	};
	Frame();
	scheduler.Start(routine(log));
	Frame();
	Frame();
	Frame();
	// Frame 1 passes before the start, and the loop ends after two waits, so frames 1 and 4 have
	// no line after them.
	EXPECT_EQ(log, (std::vector<std::string>{"frame 1", "frame 2", "end of frame 2", "frame 3", "end of frame 3",
	                                         "frame 4"}));
}

TEST_F(RoutineTest, AwaitedRoutineRunsToItsEndBeforeTheAwaitingOneGoesOn) {
	RoutineHandle handle = scheduler.Start(Parent(log));
	// Start has already run both routines up to the child's wait; their opening lines are dropped
	// here.
	log.clear();
	Frame();
	EXPECT_TRUE(handle.IsRunning());
	Frame();
	EXPECT_EQ(log, (std::vector<std::string>{"frame 1", "child ends", "parent goes on", "frame 2"}));
	EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, FailureOfAnAwaitedRoutineReachesTheAwaitingOne) {
	Console::Capture capture;
	scheduler.Start(CatchesChild(log));
	Frame();
	EXPECT_EQ(log.front(), "caught broken step");
	EXPECT_FALSE(capture.Contains("broken step"));
}

TEST_F(RoutineTest, UncaughtFailureIsLoggedAndEndsOnlyThatRoutine) {
	Console::Capture capture;
	int64_t reached = -1;
	RoutineHandle failing = scheduler.Start(Throws());
	// Needs two frames, so it can finish only if the scheduler goes on after the failure in frame
	// 1.
	scheduler.Start(AfterSeconds(0.2, reached));
	Frame();
	EXPECT_FALSE(failing.IsRunning());
	EXPECT_TRUE(capture.Contains("broken step"));
	Frame();
	EXPECT_EQ(reached, 2);
}

TEST_F(RoutineTest, StoppingDestroysTheRoutinesFrame) {
	bool destroyed = false;
	RoutineHandle handle = scheduler.Start(Guarded(&destroyed));
	Frame();
	scheduler.Stop(handle);
	// Destruction happens inside Stop; no further frame is needed.
	EXPECT_TRUE(destroyed);
	EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, RoutineMayStopItself) {
	RoutineHandle self;
	auto routine = [](RoutineScheduler& scheduler, RoutineHandle& self, std::vector<std::string>& log) -> Routine {
		// The first wait lets Start return and fill self before the routine uses it.
		co_await Wait::NextFrame();
		// Stopping from inside does not cut the body short: it runs on to the next co_await and is
		// not resumed from there.
		scheduler.Stop(self);
		log.push_back("still runs to its next wait");
		co_await Wait::NextFrame();
		log.push_back("never");
	};
	self = scheduler.Start(routine(scheduler, self, log));
	Frame();
	Frame();
	EXPECT_EQ(log, (std::vector<std::string>{"still runs to its next wait", "frame 1", "frame 2"}));
	EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, StopOwnedByEndsOnlyThatOwnersRoutines) {
	bool first = false, second = false, other = false;
	int ownerA = 0, ownerB = 0;
	scheduler.Start(Guarded(&first), &ownerA);
	scheduler.Start(Guarded(&second), &ownerA);
	scheduler.Start(Guarded(&other), &ownerB);
	scheduler.StopOwnedBy(&ownerA);
	EXPECT_TRUE(first && second);
	EXPECT_FALSE(other);
	EXPECT_TRUE(scheduler.IsRunningFor(&ownerB));
	EXPECT_FALSE(scheduler.IsRunningFor(&ownerA));
}

TEST_F(RoutineTest, AwaitedFutureYieldsItsValueOrItsFailure) {
	Promise<int> value;
	Promise<int> failing;
	auto abandoned = std::make_unique<Promise<std::string>>();
	auto routine = [](Future<int> v, Future<int> f, Future<std::string> a, std::vector<std::string>& log) -> Routine {
		log.push_back("got " + std::to_string(co_await v));
		try {
			co_await f;
		} catch (const std::exception& error) {
			log.push_back(std::string("failed ") + error.what());
		}
		try {
			co_await a;
		} catch (const std::exception&) {
			log.push_back("abandoned");
		}
	};
	scheduler.Start(routine(value.GetFuture(), failing.GetFuture(), abandoned->GetFuture(), log));
	Frame();
	value.SetValue(7);
	failing.SetException(std::make_exception_ptr(std::runtime_error("no reply")));
	// Destroying a promise that was never settled makes its future fail, so the awaiting routine
	// is not left hanging.
	abandoned.reset();
	// The three futures are settled by now, so one RunFrame takes the routine through all its
	// awaits, ahead of the marker.
	Frame();
	EXPECT_EQ(log, (std::vector<std::string>{"frame 1", "got 7", "failed no reply", "abandoned", "frame 2"}));
}

TEST_F(RoutineTest, AwaitedPoolTaskAndItsResultResumeTheRoutine) {
	// Keeps the pool task busy, so frame 1 is sure to find it unfinished.
	std::atomic<bool> release = false;
	TaskHandle task = Task::Run([&release](std::stop_token) {
		while (!release.load()) {
			std::this_thread::yield();
		}
	});
	Promise<int> result;
	Task::Run<int>([](std::stop_token) { return 42; }).Then([&result](std::optional<int> value, std::exception_ptr) {
		result.SetValue(value.value_or(-1));
	});
	auto routine = [](TaskHandle task, Future<int> result, std::vector<std::string>& log) -> Routine {
		co_await task;
		log.push_back("task done");
		log.push_back("result " + std::to_string(co_await result));
	};
	scheduler.Start(routine(task, result.GetFuture(), log));
	Frame();
	EXPECT_EQ(log, std::vector<std::string>{"frame 1"});
	release = true;
	task.Wait();
	// Wait covers only the first task; this also covers the second one and its continuation, so
	// result is set before frame 2 awaits it.
	Task::WaitAllForTests();
	Frame();
	EXPECT_EQ(log, (std::vector<std::string>{"frame 1", "task done", "result 42", "frame 2"}));
}
