/*
 * Checks the game controller against the real singletons: its counters with their log lines and
 * bus events, the coin display, level lookups, start-up parsing on workers and on the main thread,
 * and the handing out of records. The fixture gives each test an empty folder, a new controller
 * and a headless app whose frames the test steps by hand. The singletons outlive a test, so SetUp
 * resets or copies the state that tests change and TearDown puts it back. BusRecorder turns bus
 * traffic into text, while the fixture gathers logged events in a list of its own.
 */
#include "app/GameController.h"

#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/base/WallClock.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/threading/Task.h"
#include "play/sources/CrushGameNormalHandler.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Gridwell {
namespace {

using Json = nlohmann::ordered_json;

// What the bus carried, as text: "id:arg,arg".
class BusRecorder {
public:
	// Registers one handler for each id, and tokens[i] belongs to ids[i]. The ids are kept as
	// views, so their text must outlive the recorder; the tests pass literals. The handlers hold
	// this, so a recorder must stay where it was built.
	explicit BusRecorder(std::vector<std::string_view> ids) : ids(std::move(ids)) {
		// The parameter of the same name has been moved from by now, so the loop has to read the
		// member.
		for (std::string_view id : this->ids) {
			tokens.push_back(Pelkan::EventManager::Instance().RegisterEventHandler(
			    id, [this, id](const Engine::Args& args) { seen.push_back(Text(id, args)); }));
		}
	}
	// Unregistering here keeps the bus from calling a handler whose recorder is gone.
	~BusRecorder() {
		for (size_t i = 0; i < ids.size(); ++i) {
			Pelkan::EventManager::Instance().UnRegisterEventHandler(ids[i], tokens[i]);
		}
	}
	std::vector<std::string> seen;

private:
	// Tries int, then string, then date, so the pair "Shuffle" and 2 gives
	// "FreeHitTimesChanged:Shuffle,2". An argument of another type adds just its comma and shows
	// up as a gap.
	static std::string Text(std::string_view id, const Engine::Args& args) {
		std::string text(id);
		text += ":";
		for (size_t i = 0; i < args.size(); ++i) {
			text += i ? "," : "";
			if (const auto* number = Engine::ArgAt<int>(args, i)) {
				text += std::to_string(*number);
			} else if (const auto* word = Engine::ArgAt<std::string>(args, i)) {
				text += *word;
			} else if (const auto* time = Engine::ArgAt<Engine::DateTime>(args, i)) {
				text += Engine::Format::DateTimeText(*time);
			} else if (!args[i].has_value()) {
				text += "none";
			}
		}
		return text;
	}
	std::vector<std::string_view> ids;
	std::vector<uint64_t> tokens;
};

class GameControllerTest : public testing::Test {
protected:
	// The folder, the data path and the resource variable are in place before the controller is
	// created, so what it looks up from then on comes from this test's folder. The folder is
	// removed first because a run that broke off may have left files in it.
	void SetUp() override {
		root = QuillTest::TestFolderFor("quill-controller-");
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root / "resources" / "LevelFiles");
		Engine::Device::SetPersistentDataPath(root / "data");
		const char* resources = std::getenv("QUILLMOOR_RESOURCES");
		// Copied into a string because the setenv below may invalidate the pointer from getenv. An
		// empty optional records that the variable was unset, which is not the same as empty.
		previousResources = resources ? std::optional<std::string>(resources) : std::nullopt;
		::setenv("QUILLMOOR_RESOURCES", (root / "resources").c_str(), 1);
		Pelkan::SaveManager::Instance().ResetForTests();
		// Taken before a test can change the profile, so Restore has the values from before the
		// test.
		profile = std::make_unique<Saved>(UserInfo::Instance());
		CrushGameNormalHandler::Instance().ResetForTests();
		Pelkan::InvokeOnMainThread::Instance();
		controller = Engine::GameObject::Create("GameController")->AddComponent<GameController>();
		// Joins three fields as "sub|third|remark", the form the start-up test searches for.
		eventToken = Pelkan::EventLog::Instance().OnEvent.Add([this](std::shared_ptr<Pelkan::EventEntity> entity) {
			events.push_back(entity->SubCategory + "|" + entity->ThirdCategory + "|" + entity->Remark);
		});
	}
	// The order matters. The listener goes first because it writes into this fixture. The
	// controller is then destroyed, a frame is stepped and pool tasks are waited for, so no task
	// is still running when the hooks, the sources and the folder are cleared.
	void TearDown() override {
		Pelkan::EventLog::Instance().OnEvent.RemoveToken(eventToken);
		Engine::GameObject::Destroy(controller->gameObject());
		app.Step(0.016);
		Engine::Task::WaitAllForTests();
		GameController::Hooks = {};
		ConfigHelper::Instance().NetTimeUrl.clear();
		CrushGameNormalHandler::Instance().ResetForTests();
		profile->Restore(UserInfo::Instance());
		// Both branches are cast to void because just the side effect counts. A variable that was
		// unset before is removed again, not left empty.
		previousResources ? (void)::setenv("QUILLMOOR_RESOURCES", previousResources->c_str(), 1)
		                  : (void)::unsetenv("QUILLMOOR_RESOURCES");
		// With an error code the removal reports failure without throwing, so a leftover file does
		// not fail the test.
		std::error_code ignored;
		std::filesystem::remove_all(root, ignored);
	}

	// Steps frames until the condition holds; work on pool threads takes real time.
	bool StepUntil(const std::function<bool()>& done) {
		// Sleeps a millisecond for each frame, so a condition that never holds gives up after 5000
		// frames, at least five seconds. The condition is called many times and once more at the
		// end, so it must not change anything.
		for (int frame = 0; frame < 5000 && !done(); ++frame) {
			app.Step(0.016);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return done();
	}

	// Holds the profile values the tests change. A test that changes another one has to add it
	// here, or the change leaks into the tests that follow.
	struct Saved {
		explicit Saved(const UserInfo& user)
		    : coins(user.Coins()), score(user.GameScore()), passed(user.PassedLevel()), tools(user.FreeToolsTimes()),
		      netDate(user.NetDate) {}
		void Restore(UserInfo& user) const {
			user.SetCoins(coins);
			user.SetGameScore(score);
			user.SetPassedLevel(passed);
			user.SetFreeToolsTimes(tools);
			user.NetDate = netDate;
		}
		int coins, score, passed;
		nlohmann::ordered_map<std::string, int> tools;
		std::optional<Engine::DateTime> netDate;
	};

	// Declared first, so it exists before SetUp runs and is destroyed after the members below it.
	Engine::App app{Engine::App::Options{.headless = true, .windowWidth = 32, .windowHeight = 32}};
	std::filesystem::path root;
	// Owned by its game object; TearDown destroys that object and never this pointer.
	GameController* controller = nullptr;
	std::vector<std::string> events;

private:
	std::optional<std::string> previousResources;
	std::unique_ptr<Saved> profile;
	uint64_t eventToken = 0;
};

TEST_F(GameControllerTest, CounterSettersLogEachChangeAndRaiseTheirEvents) {
	// stored is the value after any limit: coins of -5 and a search count of -1 become 0, while a
	// score of -2 stays. The log line shows the stored value too, hence "10-->0". An empty bus
	// list means none of the three watched events may be raised.
	struct Case {
		const char* name;
		std::function<void(GameController&)> set;
		std::function<int(const GameController&)> read;
		int stored;
		std::string line;
		std::vector<std::string> bus;
	};
	const std::vector<Case> cases = {
	    {"coins",
	     [](GameController& c) { c.SetCoins(50); },
	     [](const GameController& c) { return c.Coins(); },
	     50,
	     "Coin changed,10-->50",
	     {}},
	    {"same coins",
	     [](GameController& c) { c.SetCoins(10); },
	     [](const GameController& c) { return c.Coins(); },
	     10,
	     "Coin changed,10-->10",
	     {}},
	    {"debt",
	     [](GameController& c) { c.SetCoins(-5); },
	     [](const GameController& c) { return c.Coins(); },
	     0,
	     "Coin changed,10-->0",
	     {}},
	    {"score",
	     [](GameController& c) { c.SetGameScore(7); },
	     [](const GameController& c) { return c.GameScore(); },
	     7,
	     "Score changed,3-->7",
	     {"ScoreChanged:7"}},
	    {"negative score",
	     [](GameController& c) { c.SetGameScore(-2); },
	     [](const GameController& c) { return c.GameScore(); },
	     -2,
	     "Score changed,3-->-2",
	     {"ScoreChanged:-2"}},
	    {"passed",
	     [](GameController& c) { c.SetPassedLevel(4); },
	     [](const GameController& c) { return c.PassedLevel(); },
	     4,
	     "Passed level changed,3-->4",
	     {}},
	    {"shuffle",
	     [](GameController& c) { c.SetFreeShuffleTimes(2); },
	     [](const GameController& c) { return c.FreeShuffleTimes(); },
	     2,
	     "Free Shuffle times changed,0-->2",
	     {"FreeHitTimesChanged:Shuffle,2"}},
	    {"search below zero",
	     [](GameController& c) { c.SetFreeSearchTimes(-1); },
	     [](const GameController& c) { return c.FreeSearchTimes(); },
	     0,
	     "Free Search times changed,1-->0",
	     {"FreeHitTimesChanged:Search,0"}},
	    {"letters hint",
	     [](GameController& c) { c.SetFreeLettersHintTimes(4); },
	     [](const GameController& c) { return c.FreeLettersHintTimes(); },
	     4,
	     "Free LettersHint times changed,1-->4",
	     {"FreeHitTimesChanged:LettersHint,4"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		UserInfo& user = UserInfo::Instance();
		// Each case starts from the same values, set before the recorder and the capture exist so
		// that the reset is not recorded. Shuffle is left out of the tools, and its case expects
		// it to start at 0.
		user.SetCoins(10);
		user.SetGameScore(3);
		user.SetPassedLevel(3);
		user.SetFreeToolsTimes({{"Search", 1}, {"LettersHint", 1}});
		// GainScore is watched as well, so a plain score setter that announced a gain would fail
		// the comparison.
		BusRecorder bus({"ScoreChanged", "FreeHitTimesChanged", "GainScore"});
		Engine::Console::Capture capture;
		c.set(*controller);
		EXPECT_EQ(c.read(*controller), c.stored);
		EXPECT_TRUE(capture.Contains("[INFO][GameController] " + c.line));
		EXPECT_EQ(bus.seen, c.bus);
	}
}

TEST_F(GameControllerTest, UnchangedPassedLevelWritesNothing) {
	// Set on the profile directly, so the controller is handed the value already there. Coins
	// behave differently: setting 10 over 10 is still logged.
	UserInfo::Instance().SetPassedLevel(6);
	Engine::Console::Capture capture;
	controller->SetPassedLevel(6);
	EXPECT_FALSE(capture.Contains("Passed level changed"));
}

TEST_F(GameControllerTest, OnlyPositiveScoreGainsAreAnnounced) {
	struct Case {
		int amount;
		std::vector<std::string> bus;
	};
	// Starting from 5, adding 0 still raises ScoreChanged:5, and -2 lowers the score to 3 without
	// a gain. Adding 3 raises ScoreChanged:8 and then GainScore:3: the first carries the new
	// total, the second the amount, in that order.
	for (const Case& c :
	     {Case{0, {"ScoreChanged:5"}}, Case{-2, {"ScoreChanged:3"}}, Case{3, {"ScoreChanged:8", "GainScore:3"}}}) {
		SCOPED_TRACE(c.amount);
		UserInfo::Instance().SetGameScore(5);
		BusRecorder bus({"ScoreChanged", "GainScore"});
		controller->AddScore(c.amount);
		EXPECT_EQ(bus.seen, c.bus);
	}
}

TEST_F(GameControllerTest, GivenCoinsReachTheCounterOnlyWhenAsked) {
	std::vector<std::string> shown;
	GameController::Hooks.SetCoinsText = [&shown](int coins, bool animate) {
		shown.push_back(std::to_string(coins) + (animate ? " animated" : ""));
	};
	UserInfo::Instance().SetCoins(100);
	// The first flag decides whether the counter is told. From 100 the first call reaches 110
	// unseen, the second shows 90, and the third stops at 0. The hook gets animate as true in both
	// shown calls, though the last flag differs.
	controller->GiveCoins(10, false, true);
	controller->GiveCoins(-20, true, true);
	controller->GiveCoins(-500, true, false);
	EXPECT_EQ(UserInfo::Instance().Coins(), 0);
	EXPECT_EQ(shown, (std::vector<std::string>{"90 animated", "0 animated"}));
}

TEST_F(GameControllerTest, LevelLookupsStayWithinTheCatalogue) {
	// The stream is a temporary, closed at the end of the statement, so the whole text is on disk
	// before the source reads it.
	std::ofstream(root / "resources" / "LevelFiles" / "Word_1.json")
	    << R"([{"a":"A","l":[{"m":1,"q":"Q","r":["AB"]},{"m":2,"q":"Q","r":["CD"]},{"m":3,"q":"Q","r":["EF"]}]}])";
	CrushGameNormalHandler& source = CrushGameNormalHandler::Instance();
	ASSERT_TRUE(source.LoadLevelData(*source.ReadLevelFiles()));
	app.Step(0.016);
	struct Case {
		int asked;
		int found;
	};
	// Numbers past the last level give the last one, so 4 and 100 both find 3. Numbers below 1
	// find no level, written here as 0.
	for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{4, 3}, Case{100, 3}, Case{0, 0}, Case{-1, 0}}) {
		SCOPED_TRACE(c.asked);
		std::shared_ptr<LevelData> level = controller->GetLevelDataByLevelNum(c.asked);
		EXPECT_EQ(level ? level->GameLevelNumber : 0, c.found);
	}
	// The current level is the passed one plus one, held at the last level: 2 gives 3, and so do 3
	// and 50.
	for (const auto& [passed, current] : std::vector<std::pair<int, int>>{{0, 1}, {2, 3}, {3, 3}, {50, 3}}) {
		UserInfo::Instance().SetPassedLevel(passed);
		EXPECT_EQ(controller->GetCurrentLevel(), current);
	}
}

// A source whose first parse fails, so the retry on the main thread shows.
class FlakySource : public CrushGameNormalHandler {
public:
	// Gives the fakes the label Connect-Normal in messages, apart from the real source's
	// Crush-Normal.
	GameCategory Category() const override { return GameCategory::Connect; }
	// Without files the source has nothing to parse, and start-up must not call LoadLevelData on
	// it.
	std::optional<LevelFiles> ReadLevelFiles() override {
		return hasFiles ? std::optional<LevelFiles>(LevelFiles{{"x", "[]"}}) : std::nullopt;
	}
	// Called on a worker first, so the record is handed over under a lock.
	bool LoadLevelData(const LevelFiles&) override {
		std::lock_guard guard(lock);
		calls.push_back(std::this_thread::get_id());
		// The current call is already counted. With failures at 1 the first call fails and the
		// second succeeds; with 2 both fail.
		return calls.size() > failures;
	}
	// Returns a copy made under the lock, so the test can look at it while a worker adds to the
	// original.
	std::vector<std::thread::id> Calls() const {
		std::lock_guard guard(lock);
		return calls;
	}
	bool hasFiles = true;
	size_t failures = 1;

private:
	mutable std::mutex lock;
	std::vector<std::thread::id> calls;
};

TEST_F(GameControllerTest, StartUpParsesOnWorkersAndRetriesAFailureOnTheMainThread) {
	std::ofstream(root / "resources" / "LevelFiles" / "Word_1.json")
	    << R"([{"a":"A","l":[{"m":1,"q":"Q","r":["AB"]},{"m":2,"q":"Q","r":["CD"]}]},)"
	    << R"({"a":"B","l":[{"m":3,"q":"Q","r":["EF"]},{"m":4,"q":"Q","r":["GH"]}]}])";
	// With two levels passed the next is 3, the first level of the second chapter, so the check at
	// the end needs that chapter parsed.
	UserInfo::Instance().SetPassedLevel(2);
	FlakySource recovers;
	FlakySource fails;
	fails.failures = 2;
	FlakySource empty;
	empty.hasFiles = false;
	CrushGameNormalHandler& normal = CrushGameNormalHandler::Instance();
	controller->Games = {&normal, &recovers, &fails, &empty};
	bool uiDone = false;
	// Finishes a frame later, so uiDone turns true only if start-up carries the routine past its
	// first wait.
	GameController::Hooks.UIInitial = [&uiDone]() -> Engine::Routine {
		co_await Engine::Wait::NextFrame();
		uiDone = true;
	};

	Engine::Console::Capture capture;
	Engine::RoutineHandle startUp = controller->Initial();
	// No frame has run yet, so both lines must be logged during the call to Initial.
	EXPECT_TRUE(capture.Contains("[ERROR][GameController] 读取[Connect-Normal]关卡数据失败"));
	EXPECT_TRUE(capture.Contains("正在加载[Crush-Normal]关卡数据..."));
	ASSERT_TRUE(
	    StepUntil([&] { return normal.LoadLevelsCompleted() && fails.Calls().size() == 2 && !startUp.IsRunning(); }));
	// The wait above does not cover the source that recovers, so the remaining pool work is
	// finished and one more frame is run before its calls are read.
	Engine::Task::WaitAllForTests();
	app.Step(0.016);

	EXPECT_TRUE(uiDone);
	const std::vector<std::thread::id> recovered = recovers.Calls();
	ASSERT_EQ(recovered.size(), 2u);
	// The first parse ran on another thread and the retry on this one, the thread that steps the
	// app.
	EXPECT_NE(recovered[0], std::this_thread::get_id());
	EXPECT_EQ(recovered[1], std::this_thread::get_id());
	EXPECT_TRUE(empty.Calls().empty());
	// The fakes share a label, so the event name and its remark tell them apart: one says the main
	// thread succeeded after the worker failed, the other that both failed.
	EXPECT_NE(std::find(events.begin(), events.end(),
	                    "LoadLevelDataSuccess|Connect-Normal|非UI线程加载数据失败但是UI线程加载成功"),
	          events.end());
	EXPECT_NE(
	    std::find(events.begin(), events.end(), "LoadLevelDataFailed|Connect-Normal|非UI线程及UI线程加载数据均失败"),
	    events.end());
	// The chapter holding the next level was parsed, so the next level is ready.
	ASSERT_NE(normal.CurrentActiveLevel(), nullptr);
	EXPECT_EQ(normal.CurrentActiveLevel()->CurrentLevelNumber(), 3);
}

TEST_F(GameControllerTest, PlayerRecordAnswerReachesTheCloudCheck) {
	std::vector<std::shared_ptr<Pelkan::FirebaseEntity>> checked;
	GameController::Hooks.CheckUserData = [&checked](std::shared_ptr<Pelkan::FirebaseEntity> entity) {
		checked.push_back(entity);
	};
	controller->Initial();
	auto record = std::make_shared<Pelkan::FirebaseEntity>();
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::CheckMyInfo(), Engine::MakeArgs(record));
	// An answer without a record, or with something of another type such as 7, still reaches the
	// hook, as null. No frame is stepped, so each answer must be passed on while it is being sent.
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::CheckMyInfo(), {});
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::CheckMyInfo(), Engine::MakeArgs(7));
	EXPECT_EQ(checked, (std::vector<std::shared_ptr<Pelkan::FirebaseEntity>>{record, nullptr, nullptr}));
}

// A source that notes the save record it was given.
class RecordingSource : public FlakySource {
public:
	bool LoadData(const Json& record) override {
		given.push_back(record);
		return true;
	}
	std::vector<Json> given;
};

TEST_F(GameControllerTest, EverySourceGetsTheGameRecordOrNone) {
	controller->AfterAwake();
	// The order counts as well as the number: GameScreenTest replaces the daily source by its
	// index, 1.
	ASSERT_EQ(controller->Games.size(), 3u);
	EXPECT_EQ(controller->Games[0]->Mode(), PlayMode::Normal);
	EXPECT_EQ(controller->Games[1]->Mode(), PlayMode::DailyChallenge);
	EXPECT_EQ(controller->Games[2]->Category(), GameCategory::Quotes);

	RecordingSource first;
	RecordingSource second;
	controller->Games = {&first, &second};
	// The folder holds no save, so each source must be called exactly once, with a null record.
	controller->LoadData();
	EXPECT_EQ(first.given, (std::vector<Json>{Json()}));
	EXPECT_EQ(second.given, (std::vector<Json>{Json()}));
}

} // namespace
} // namespace Gridwell
