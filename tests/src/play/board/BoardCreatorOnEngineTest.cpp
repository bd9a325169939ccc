#include "core/framework/InvokeOnMainThread.h"
#include "data/tasks/TaskManager.h"
#include "platform/base/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/threading/Task.h"
#include "platform/time/Time.h"
#include "play/board/BoardCreator.h"
#include "play/board/EngineBoardScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Engine::DateTime;

// Twenty-four words for nearly every cell of 19 rows by 8 columns: the search runs for seconds,
// far past its time-out, until it is stopped.
const std::vector<std::string> HARD = {"CQTGUDPK", "OGJUNUBC", "BHOWCCFS", "VXJRUCEL", "NXLCPWR", "AGRTBJB",
                                       "FPPENIM",  "IJVRBUF",  "AQXNPBD",  "MIVAPII",  "XCUNSW",  "SWRXJZ",
                                       "ISRRBC",   "QWETXW",   "YEFAET",   "KQVQQW",   "CSONV",   "LFYIF",
                                       "TLXCQ",    "GRHXX",    "SBTY",     "CFW",      "JCR",     "QFB"};
constexpr int HARD_ROWS = 19;
constexpr int HARD_COLS = 8;

// The engine's own path: timed tasks visit the time-out, the dispatcher brings results back.
class BoardCreatorOnEngineTest : public ::testing::Test {
protected:
	void SetUp() override {
		// Wall time is read from utcNow on every query, so a test can shift it without moving the
		// manual clock.
		Engine::WallClock::SetSource([this] { return utcNow; });
		Engine::GameObject::Create("TaskManager")->AddComponent<Pelkan::TimeTask::TaskManager>();
		Pelkan::InvokeOnMainThread::Instance();
		BoardCreator::SetScheduler(nullptr);
	}
	void TearDown() override {
		// Abort comes first: waiting on a HARD search that nobody stopped would hold the test for
		// seconds. The wait must also end before the members captured by the callbacks are
		// destroyed.
		BoardCreator::Abort();
		Engine::Task::WaitAllForTests();
		// The installed source captures this fixture, so it must not outlive it.
		Engine::WallClock::Reset();
	}

	std::shared_ptr<CreateBoardEntity> Request(const std::vector<std::string>& words, int rows, int cols) {
		auto request = std::make_shared<CreateBoardEntity>();
		request->LevelData = std::make_shared<LevelData>();
		request->Words = words;
		request->Rows = rows;
		request->Cols = cols;
		request->Seed = 5;
		request->OnCompleted = [this](std::shared_ptr<BoardData>, int) { calls.push_back("completed"); };
		request->OnFailed = [this](std::shared_ptr<CreateBoardEntity>) { calls.push_back("failed"); };
		request->OnTimeOut = [this](std::shared_ptr<CreateBoardEntity>) { calls.push_back("timed out"); };
		return request;
	}

	// Frames of 0.1 s; pool work is let finish before each frame so results land in order.
	void Frames(int count) {
		for (int i = 0; i < count; ++i) {
			clock.Advance(0.1);
			utcNow = utcNow.AddSeconds(0.1);
			Engine::Time::AdvanceFrame(0.1);
			scene.RunStart();
			scene.RunUpdate();
			scene.Routines().RunFrame();
			scene.RunLateUpdate();
			scene.FlushDestroyed();
			scene.Routines().RunEndOfFrame();
		}
	}

	Engine::ManualClock clock;
	Engine::Scene scene;
	DateTime utcNow = DateTime(2026, 6, 1, 12, 0, 0, 0, Engine::DateTimeKind::Utc);
	std::vector<std::string> calls;
};

TEST_F(BoardCreatorOnEngineTest, ResultArrivesThroughTheDispatcher) {
	BoardCreator::CreateBoardAsync(Request({"GARDEN", "FLOWER", "SEED", "SUN"}, 7, 6));
	Engine::Task::WaitAllForTests();
	// Thirty frames are 3 s, so a time-out wrongly firing after the result would show up as a
	// second entry.
	Frames(30);
	EXPECT_EQ(calls, std::vector<std::string>{"completed"});
}

TEST_F(BoardCreatorOnEngineTest, TimeOutFollowsRealTimeWhateverTheWallClockDoes) {
	for (double jump : {3600.0, -3600.0}) {
		calls.clear();
		BoardCreator::CreateBoardAsync(Request(HARD, HARD_ROWS, HARD_COLS));
		// Only the wall clock jumps, an hour forwards or back; the manual clock keeps its pace.
		utcNow = utcNow.AddSeconds(jump);
		// Eight frames make 0.8 s, still inside the one-second limit; twenty more make 2.8 s, well
		// past it.
		Frames(8);
		EXPECT_TRUE(calls.empty()) << "wall clock moved by " << jump << " s";
		Frames(20);
		EXPECT_EQ(calls, std::vector<std::string>{"timed out"}) << "wall clock moved by " << jump << " s";
	}
}

TEST_F(BoardCreatorOnEngineTest, ARemovedCheckLeavesTheTaskManager) {
	EngineBoardScheduler scheduler;
	int visits = 0;
	scheduler.AddRepeating("board-1", [&visits] { ++visits; });
	Frames(12);
	// Without at least one visit, the later comparison would pass even if Remove did nothing.
	ASSERT_GT(visits, 0);
	scheduler.Remove("board-1");
	const int seen = visits;
	Frames(12);
	EXPECT_EQ(visits, seen);
	auto* manager = Pelkan::TimeTask::TaskManager::Instance();
	EXPECT_FALSE(manager->HasTask(Pelkan::TimeTask::TaskType::MultiTimes, "board-1"));
}

} // namespace
} // namespace Gridwell
