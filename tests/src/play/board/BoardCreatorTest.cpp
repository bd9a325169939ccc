/*
 * Checks that a board request ends in at most one callback, whatever order its result, time-out,
 * abort or replacement come in. The search runs on pool threads, while a manual scheduler holds
 * back posted actions and time-out checks until the test releases them. Settle waits for the pool
 * and then delivers posts; After moves the clock, visits the checks and delivers posts without
 * waiting for the pool. Choosing between these steps is how a test stages a particular race.
 */
#include "play/board/BoardCreator.h"

#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/threading/Task.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

// The main thread of the test: posted actions wait until Drain, time-out checks until Visit,
// and time is the manual clock.
class ManualScheduler : public IBoardTaskScheduler {
public:
	void Post(std::function<void()> action) override {
		// The lock guards only the posted list, which pool threads may fill while the test thread
		// drains it.
		std::lock_guard lock(mutex);
		posted.push_back(std::move(action));
	}
	void AddRepeating(const std::string& name, std::function<void()> check) override {
		// A repeated name replaces the earlier check here, while everAdded keeps both entries and
		// so reveals the clash.
		checks[name] = std::move(check);
		everAdded.push_back(name);
	}
	void Remove(const std::string& name) override { checks.erase(name); }
	double Now() const override { return Engine::Time::realtimeSinceStartup(); }

	// Runs posted actions until none are left, including those that the actions themselves post.
	// Each batch is swapped out under the lock and run outside it, because an action calling Post
	// would otherwise lock the same non-recursive mutex twice.
	void Drain() {
		for (;;) {
			std::vector<std::function<void()>> batch;
			{
				std::lock_guard lock(mutex);
				batch.swap(posted);
			}
			if (batch.empty()) {
				return;
			}
			for (auto& action : batch) {
				action();
			}
		}
	}
	void Visit() {
		// Names are copied first, since a check may add or remove entries and so invalidate a map
		// iterator.
		std::vector<std::string> names;
		for (const auto& entry : checks) {
			names.push_back(entry.first);
		}
		for (const std::string& name : names) {
			// Looking the name up again skips a check that an earlier one in this round removed.
			if (auto it = checks.find(name); it != checks.end()) {
				// The copy keeps the function alive while it runs, even if it removes its own
				// entry.
				auto check = it->second;
				check();
			}
		}
	}

	std::map<std::string, std::function<void()>> checks;
	std::vector<std::string> everAdded;

private:
	std::mutex mutex;
	std::vector<std::function<void()>> posted;
};

// What a request's callbacks reported, in order.
struct Outcome {
	std::vector<std::string> calls;
	std::shared_ptr<BoardData> board;
};

// Nineteen letters; on the 7 by 6 board used below they leave 23 of 42 cells free, so the search
// ends quickly.
const std::vector<std::string> EASY = {"GARDEN", "FLOWER", "SEED", "SUN"};
// Twenty-four words for nearly every cell of 19 rows by 8 columns: the search runs for seconds,
// far past its time-out, until it is stopped.
const std::vector<std::string> HARD = {"CQTGUDPK", "OGJUNUBC", "BHOWCCFS", "VXJRUCEL", "NXLCPWR", "AGRTBJB",
                                       "FPPENIM",  "IJVRBUF",  "AQXNPBD",  "MIVAPII",  "XCUNSW",  "SWRXJZ",
                                       "ISRRBC",   "QWETXW",   "YEFAET",   "KQVQQW",   "CSONV",   "LFYIF",
                                       "TLXCQ",    "GRHXX",    "SBTY",     "CFW",      "JCR",     "QFB"};
// 19 by 8 gives 152 cells for 143 letters, which leaves only nine free.
constexpr int HARD_ROWS = 19;
constexpr int HARD_COLS = 8;

class BoardCreatorTest : public ::testing::Test {
protected:
	void SetUp() override { BoardCreator::SetScheduler(scheduler); }
	// The order matters: the search is stopped, the pool runs out, and leftover posts are
	// delivered while this scheduler is still installed. Only then is it taken away.
	void TearDown() override {
		BoardCreator::Abort();
		Engine::Task::WaitAllForTests();
		scheduler->Drain();
		BoardCreator::SetScheduler(nullptr);
	}

	std::shared_ptr<CreateBoardEntity> Request(const std::vector<std::string>& words, int rows, int cols,
	                                           std::shared_ptr<Outcome> outcome, const std::string& label) {
		auto request = std::make_shared<CreateBoardEntity>();
		request->LevelData = std::make_shared<LevelData>();
		request->LevelData->GameLevelNumber = 7;
		request->Words = words;
		request->Rows = rows;
		request->Cols = cols;
		request->Seed = 11;
		// The callbacks hold the outcome by shared pointer, so a late call still writes to live
		// memory and is seen by the test. The label tells requests apart when several share one
		// outcome.
		request->OnCompleted = [outcome, label](std::shared_ptr<BoardData> board, int) {
			outcome->calls.push_back(label + " completed");
			outcome->board = board;
		};
		request->OnFailed = [outcome, label](std::shared_ptr<CreateBoardEntity>) {
			outcome->calls.push_back(label + " failed");
		};
		request->OnTimeOut = [outcome, label](std::shared_ptr<CreateBoardEntity>) {
			outcome->calls.push_back(label + " timed out");
		};
		return request;
	}

	// Lets every pool task end and the main thread take what they posted.
	void Settle() {
		Engine::Task::WaitAllForTests();
		scheduler->Drain();
	}
	// The visit comes before the drain, so a time-out found now is also reported now. Pool work
	// may still be running afterwards.
	void After(double seconds) {
		clock.Advance(seconds);
		scheduler->Visit();
		scheduler->Drain();
	}

	Engine::Console::Capture log;
	Engine::Scene scene;
	Engine::ManualClock clock;
	std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
	std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
};

TEST_F(BoardCreatorTest, FinishedRequestCallsBackOnceWithItsBoard) {
	BoardCreator::CreateBoardAsync(Request(EASY, 7, 6, outcome, "a"));
	Settle();
	// Ten more seconds show that no time-out follows a completed request.
	After(10);
	EXPECT_EQ(outcome->calls, std::vector<std::string>{"a completed"});
	ASSERT_TRUE(outcome->board);
	EXPECT_TRUE(outcome->board->HasConsistentSize());
	EXPECT_EQ(BoardCreator::ActiveCreater(), nullptr);
	EXPECT_TRUE(scheduler->checks.empty());
}

TEST_F(BoardCreatorTest, ImpossibleRequestFailsOnce) {
	// Eight letters cannot lie along either side of a 5 by 5 board.
	BoardCreator::CreateBoardAsync(Request({"ELEPHANT"}, 5, 5, outcome, "a"));
	Settle();
	After(10);
	EXPECT_EQ(outcome->calls, std::vector<std::string>{"a failed"});
}

TEST_F(BoardCreatorTest, SearchOverItsTimeCallsTimeOutOnceAndNothingElse) {
	BoardCreator::CreateBoardAsync(Request(HARD, HARD_ROWS, HARD_COLS, outcome, "a"));
	After(0.5);
	// The clock now stands at exactly 1.0 s, which must not count as over time; the next half
	// second makes 1.5 s.
	After(0.5);
	EXPECT_TRUE(outcome->calls.empty()) << "the time-out ends strictly after one second";
	After(0.5);
	Settle();
	After(10);
	EXPECT_EQ(outcome->calls, std::vector<std::string>{"a timed out"});
	EXPECT_EQ(log.Count("]超时"), 1u);
}

TEST_F(BoardCreatorTest, CompletionRacingTheTimeOutGivesExactlyOneCallback) {
	// The search has finished and posted its result when the time-out check comes first.
	BoardCreator::CreateBoardAsync(Request(EASY, 7, 6, outcome, "a"));
	Engine::Task::WaitAllForTests();
	// The result is already queued, yet the visit happens before the queue is drained and settles
	// the request as timed out. The result delivered afterwards must be dropped.
	After(1.5);
	Settle();
	EXPECT_EQ(outcome->calls, std::vector<std::string>{"a timed out"});

	// The other way round: the result is taken first and the time-out finds nothing to do.
	auto second = std::make_shared<Outcome>();
	BoardCreator::CreateBoardAsync(Request(EASY, 7, 6, second, "b"));
	Settle();
	After(1.5);
	EXPECT_EQ(second->calls, std::vector<std::string>{"b completed"});
}

TEST_F(BoardCreatorTest, NewerRequestSilencesTheOlderOne) {
	auto older = std::make_shared<Outcome>();
	BoardCreator::CreateBoardAsync(Request(EASY, 7, 6, older, "old"));
	// The older result is waiting for the main thread when the newer request starts.
	Engine::Task::WaitAllForTests();
	BoardCreator::CreateBoardAsync(Request(HARD, HARD_ROWS, HARD_COLS, outcome, "new"));
	// Delivers the older result while the newer request is active: it must neither call back nor
	// clear the active creator.
	scheduler->Drain();
	EXPECT_TRUE(older->calls.empty());
	EXPECT_NE(BoardCreator::ActiveCreater(), nullptr) << "the older result cleared the newer request";
	After(1.5);
	Settle();
	EXPECT_TRUE(older->calls.empty());
	EXPECT_EQ(outcome->calls, std::vector<std::string>{"new timed out"});

	// A running request replaced by a newer one never calls back either.
	auto replaced = std::make_shared<Outcome>();
	auto latest = std::make_shared<Outcome>();
	BoardCreator::CreateBoardAsync(Request(HARD, HARD_ROWS, HARD_COLS, replaced, "replaced"));
	BoardCreator::CreateBoardAsync(Request(EASY, 7, 6, latest, "latest"));
	scene.FlushDestroyed();
	Settle();
	After(10);
	EXPECT_TRUE(replaced->calls.empty());
	EXPECT_EQ(latest->calls, std::vector<std::string>{"latest completed"});
}

TEST_F(BoardCreatorTest, AbortSilencesEverything) {
	// Aborting with no request running must be harmless.
	BoardCreator::Abort();
	EXPECT_EQ(BoardCreator::ActiveCreater(), nullptr);

	// A finished search whose result waits for the main thread.
	BoardCreator::CreateBoardAsync(Request(EASY, 7, 6, outcome, "finished"));
	Engine::Task::WaitAllForTests();
	BoardCreator::Abort();
	Settle();
	After(10);
	// A running search.
	BoardCreator::CreateBoardAsync(Request(HARD, HARD_ROWS, HARD_COLS, outcome, "running"));
	BoardCreator::Abort();
	Settle();
	After(10);
	// A time-out already on its way to the main thread.
	BoardCreator::CreateBoardAsync(Request(HARD, HARD_ROWS, HARD_COLS, outcome, "timing out"));
	clock.Advance(1.5);
	// The check has been visited but nothing drained, so the abort falls between the time-out
	// being noticed and being reported.
	scheduler->Visit();
	BoardCreator::Abort();
	Settle();
	After(10);
	// All three requests share this outcome, so one check covers them all.
	EXPECT_TRUE(outcome->calls.empty());
	EXPECT_EQ(BoardCreator::ActiveCreater(), nullptr);
}

TEST_F(BoardCreatorTest, RetryInTheSameSecondKeepsItsOwnTimeOut) {
	auto request = Request(HARD, HARD_ROWS, HARD_COLS, outcome, "a");
	// Restarts the same request from inside its own time-out callback. The counts seen are 0, 1
	// and 2; after the third, RetryTimes becomes 3 and no new request starts.
	request->OnTimeOut = [this](std::shared_ptr<CreateBoardEntity> timedOut) {
		outcome->calls.push_back("timed out " + std::to_string(timedOut->RetryTimes));
		if (++timedOut->RetryTimes < 3) {
			timedOut->TimeOut = 2;
			BoardCreator::CreateBoardAsync(timedOut);
		}
	};
	BoardCreator::CreateBoardAsync(request);
	After(1.5);
	// The retry began at 1.5 s with a two-second limit, so another 2.5 s exceeds it.
	After(2.5);
	After(2.5);
	Settle();
	EXPECT_EQ(outcome->calls, (std::vector<std::string>{"timed out 0", "timed out 1", "timed out 2"}));
	// The set drops duplicates, so equal sizes mean that every name was different.
	std::set<std::string> names(scheduler->everAdded.begin(), scheduler->everAdded.end());
	EXPECT_EQ(names.size(), scheduler->everAdded.size()) << "two requests shared a time-out name";
}

TEST_F(BoardCreatorTest, DestroyedCreatorLeavesItsTaskSafe) {
	BoardCreator::CreateBoardAsync(Request(HARD, HARD_ROWS, HARD_COLS, outcome, "a"));
	BoardCreator* creator = BoardCreator::ActiveCreater();
	ASSERT_NE(creator, nullptr);
	// Destroys the creator's object without calling Abort, so the request is still open and must
	// report its time-out.
	Engine::GameObject::Destroy(creator->gameObject());
	scene.FlushDestroyed();
	After(1.5);
	Settle();
	EXPECT_EQ(outcome->calls, std::vector<std::string>{"a timed out"});
}

TEST_F(BoardCreatorTest, WithoutASceneTheRequestFailsOnTheMainThread) {
	// The scene is missing only during the call. It is back before the posts are delivered, so the
	// failure must come from the request itself.
	Engine::Scene::SetActive(nullptr);
	BoardCreator::CreateBoardAsync(Request(EASY, 7, 6, outcome, "a"));
	Engine::Scene::SetActive(&scene);
	EXPECT_TRUE(outcome->calls.empty()) << "the failure ran inside the request";
	Settle();
	EXPECT_EQ(outcome->calls, std::vector<std::string>{"a failed"});
}

} // namespace
} // namespace Gridwell
