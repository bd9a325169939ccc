/*
 * Drives a task manager through simulated engine frames and checks when one-time and repeating
 * tasks run, complete, get replaced or are removed. The fixture owns both clocks and the scene;
 * tests register tasks whose callbacks record into local variables, advance some frames, then
 * compare the records and the captured console text. Real time decides when a pass starts, while
 * the UTC wall clock decides whether a repeating task has reached its end, so the frame helper
 * moves both together.
 */
#include "data/tasks/TaskManager.h"

#include "platform/base/Console.h"
#include "platform/base/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Pelkan::TimeTask;
using Engine::DateTime;
using Engine::DateTimeKind;

namespace {

// Members are constructed before SetUp runs, so the scene, the manual clock and the console
// capture are already in place when the manager is created.
class TaskManagerTest : public testing::Test {
protected:
	void SetUp() override {
		// The source reads utcNow at each call, so changing the field moves the wall clock. It
		// points into this fixture, which is why TearDown has to reset it before the fixture is
		// destroyed.
		Engine::WallClock::SetSource([this] { return utcNow; });
		manager = Engine::GameObject::Create("TaskManager")->AddComponent<TaskManager>();
	}
	void TearDown() override { Engine::WallClock::Reset(); }

	// One frame of the engine's loop, with the wall clock moving along with real time.
	void Frame(double dt = 0.1) {
		// Clocks move before the scene work, so callbacks see the new time. The counter rises
		// last, so everything that runs within one call records the same frame number.
		clock.Advance(dt);
		utcNow = utcNow.AddSeconds(dt);
		Engine::Time::AdvanceFrame(dt);
		scene.RunStart();
		scene.RunUpdate();
		scene.Routines().RunFrame();
		scene.RunLateUpdate();
		scene.FlushDestroyed();
		scene.Routines().RunEndOfFrame();
		++frame;
	}
	void Frames(int count) {
		for (int i = 0; i < count; ++i) {
			Frame();
		}
	}

	std::shared_ptr<TaskEntity> OneTime(std::string name, std::function<void()> action) {
		auto task = std::make_shared<TaskEntity>();
		task->Name = std::move(name);
		// The wrapper drops the task parameter; a test that needs it assigns its own Action
		// instead.
		task->Action = [action](const std::any&) { action(); };
		return task;
	}
	std::shared_ptr<TaskEntity> Repeating(std::string name, double secondsLeft, std::function<void()> action,
	                                      std::function<void()> completed = nullptr) {
		auto task = OneTime(std::move(name), std::move(action));
		task->TaskType = TaskType::MultiTimes;
		// The end is fixed from the wall clock at the moment of creation; a zero or negative
		// secondsLeft gives a task that is due or overdue at once.
		task->EndTime = utcNow.AddSeconds(secondsLeft);
		task->TaskCompleted = std::move(completed);
		return task;
	}

	Engine::Console::Capture console;
	Engine::ManualClock clock;
	Engine::Scene scene;
	DateTime utcNow = DateTime(2026, 6, 1, 12, 0, 0, 0, DateTimeKind::Utc);
	TaskManager* manager = nullptr;
	int frame = 0;
};

} // namespace

TEST_F(TaskManagerTest, OneTimeTasksRunOnePerFrameAndTasksAddedMeanwhileJoinThePass) {
	std::vector<std::pair<std::string, int>> runs;
	auto parameterTask = OneTime("P", [] {});
	parameterTask->Parameter = std::string("payload");
	// any_cast throws if the parameter does not arrive as a std::string, so this also checks that
	// the type survives the trip.
	parameterTask->Action = [&](const std::any& p) { runs.push_back({std::any_cast<std::string>(p), frame}); };
	manager->Add(OneTime("A", [&] {
		runs.push_back({"A", frame});
		manager->Add(OneTime("C", [&] { runs.push_back({"C", frame}); }));
	}));
	manager->Add(parameterTask);
	// Real time drives the passes: stopping game time changes nothing.
	Engine::Time::SetTimeScale(0);
	Frames(12);
	Engine::Time::SetTimeScale(1);

	ASSERT_EQ(runs.size(), 3u);
	EXPECT_EQ(runs[0].first, "A");
	// The payload task was queued before A ran, so it comes in the next frame; C, added while A
	// was running, waits its turn and comes one frame later still, in the same pass.
	EXPECT_EQ(runs[1], (std::pair<std::string, int>{"payload", runs[0].second + 1}));
	EXPECT_EQ(runs[2], (std::pair<std::string, int>{"C", runs[0].second + 2}));
	EXPECT_TRUE(console.Contains("[INFO][TaskManager] Running task [A]..."));
	EXPECT_TRUE(console.Contains("[INFO][TaskManager] Task [A] run completed"));
}

TEST_F(TaskManagerTest, RepeatingTaskRunsUntilItsUtcEndThenCompletesOnce) {
	int actions = 0;
	int completions = 0;
	manager->Add(Repeating(
	    "Countdown", 1.0, [&] { ++actions; }, [&] { ++completions; }));
	// Passes start every 0.5 s; the end is 1 s ahead.
	Frames(9);
	// Nine frames of 0.1 s bring the clock to 0.9 s, just short of the end at 1 s.
	int actionsBeforeEnd = actions;
	EXPECT_GE(actionsBeforeEnd, 1);
	EXPECT_EQ(completions, 0);
	Frames(20);
	EXPECT_EQ(completions, 1);
	// Twenty more frames cover several passes after the end. An unchanged count means that the
	// completing pass did not run the action as well.
	EXPECT_EQ(actions, actionsBeforeEnd);
	EXPECT_FALSE(manager->HasTask(TaskType::MultiTimes, "Countdown"));
}

TEST_F(TaskManagerTest, AnEndEqualToNowStillRunsTheAction) {
	int actions = 0;
	int completions = 0;
	manager->Add(Repeating(
	    "Edge", 0, [&] { ++actions; }, [&] { ++completions; }));
	// The wall clock stands still on the end time while the frames pass.
	DateTime frozen = utcNow;
	// Frame() still advances utcNow, but this source returns the captured copy, so now equals
	// EndTime at every pass. The task may complete only when now is later than its end.
	Engine::WallClock::SetSource([frozen] { return frozen; });
	Frames(8);
	EXPECT_GE(actions, 1);
	EXPECT_EQ(completions, 0);
}

TEST_F(TaskManagerTest, AddingUnderAnExistingNameReplacesTheTask) {
	std::vector<std::string> calls;
	manager->Add(Repeating(
	    "Timer", 60, [&] { calls.push_back("old"); }, [&] { calls.push_back("old done"); }));
	// The replacement has no completion callback, so any "old done" entry could only come from the
	// replaced task.
	manager->Add(Repeating("Timer", 60, [&] { calls.push_back("new"); }));
	Frames(8);
	ASSERT_FALSE(calls.empty());
	for (const std::string& call : calls) {
		EXPECT_EQ(call, "new");
	}
}

TEST_F(TaskManagerTest, RemoveTakesOutOnlyRegisteredRepeatingTasks) {
	int actions = 0;
	manager->Add(Repeating("Timer", 60, [&] { ++actions; }));
	manager->Add(OneTime("Once", [] {}));
	EXPECT_TRUE(manager->HasTask(TaskType::OntTime, "Once"));
	// Remove looks at repeating tasks only, so it answers false for a one-time task and leaves it
	// queued. The last check finds it gone because it has run by then.
	EXPECT_FALSE(manager->Remove("Once"));
	EXPECT_FALSE(manager->Remove("Nobody"));
	EXPECT_TRUE(console.Contains("[INFO][TaskManager] Remove task [Nobody]"));
	EXPECT_TRUE(manager->Remove("Timer"));
	Frames(8);
	EXPECT_EQ(actions, 0);
	EXPECT_FALSE(manager->HasTask(TaskType::OntTime, "Once"));
}

TEST_F(TaskManagerTest, ATaskThatRegistersItsSuccessorWhenItEndsKeepsTheSuccessor) {
	int rounds = 0;
	// The callback refers to itself and to rounds by reference, so both must outlive the frames
	// below. Rounds 1 and 2 register a successor that renews again; round 3 registers one without
	// a callback, so the count stops at 3.
	std::function<void()> renew = [&] {
		++rounds;
		manager->Add(Repeating(
		    "Daily", 1.0, [] {}, rounds < 3 ? renew : nullptr));
	};
	manager->Add(Repeating(
	    "Daily", 0.2, [] {}, renew));
	Frames(15);
	EXPECT_GE(rounds, 1);
	// The successor takes the same name from inside the completion callback, so the finished task
	// must not be removed by name after that callback returns.
	EXPECT_TRUE(manager->HasTask(TaskType::MultiTimes, "Daily"));
	// Six more seconds leave room for the remaining one-second rounds, and for a fourth if one
	// were wrongly started.
	Frames(60);
	EXPECT_EQ(rounds, 3);
}

TEST_F(TaskManagerTest, ThrowingCallbacksAreReportedAndTheServiceGoesOn) {
	std::vector<std::string> calls;
	manager->Add(OneTime("Bad", [] { throw std::runtime_error("callback broke"); }));
	manager->Add(OneTime("Good", [&] { calls.push_back("good"); }));
	// Each throwing task is registered ahead of a working one of its kind, so an exception that
	// ended the pass would keep the later task from running.
	manager->Add(Repeating("BadRepeat", 60, [] { throw std::runtime_error("repeat broke"); }));
	manager->Add(Repeating("Later", 60, [&] { calls.push_back("later"); }));
	Frames(20);
	EXPECT_EQ(calls.front(), "good");
	EXPECT_GE(std::count(calls.begin(), calls.end(), "later"), 2);
	EXPECT_TRUE(
	    console.Contains("[ERROR][TaskManager] Task [Bad] raised exception,std::runtime_error: callback broke"));
	EXPECT_TRUE(console.Contains("repeat broke"));
}

TEST_F(TaskManagerTest, AfterStopNothingRuns) {
	bool hasRun = false;
	manager->Stop();
	manager->Add(OneTime("Once", [&] { hasRun = true; }));
	// The end is already one second past, so a running manager would complete this task at its
	// first pass; both callbacks set the flag to catch either path.
	auto repeating = Repeating(
	    "Timer", -1, [&] { hasRun = true; }, [&] { hasRun = true; });
	manager->Add(repeating);
	Frames(10);
	EXPECT_FALSE(hasRun);
	// Stop halts the passes but not registration: the task is accepted and stays queued.
	EXPECT_TRUE(manager->HasTask(TaskType::OntTime, "Once"));
	EXPECT_TRUE(console.Contains("[INFO][TaskManager] Stop all task"));
}

TEST_F(TaskManagerTest, OneTimeTasksNeverComplete) {
	bool isCompleted = false;
	auto task = OneTime("Once", [] {});
	task->TaskCompleted = [&] { isCompleted = true; };
	// An overdue end together with a callback would complete a repeating task; for a one-time task
	// both are ignored.
	task->EndTime = utcNow.AddSeconds(-10);
	manager->Add(task);
	Frames(10);
	EXPECT_FALSE(isCompleted);
}
