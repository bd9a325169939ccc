/*
 * Drives the daily puzzle source through its day keys, catalogue loading, backup, history and paid
 * milestones. A case writes level files into a temporary resource folder, calls InitialDate to
 * prepare a day, then asks the source for that day's level. The source and the user profile are
 * singletons, so the fixture clears their daily state before and after a case. Saving is tested as
 * a round trip: GetSaveData, a reset in place of a restart, LoadData, and then InitialDate again.
 */
#include "modes/daily/CrushGameDailyPuzzleHandler.h"

#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Console.h"
#include "play/board/BoardData.h"
#include "tests/src/play/LevelFilesFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace Gridwell {
namespace {

using Engine::DateTime;
using Json = nlohmann::ordered_json;

// Daily files in a temporary resource folder; the profile's daily history and first daily level
// are cleared around each case.
class CrushGameDailyPuzzleHandlerTest : public LevelFilesFixture {
protected:
	void SetUp() override {
		LevelFilesFixture::SetUp();
		BoardData::InstallSaveHooks();
		source.ResetForTests();
		Context().DailyPuzzleHistory().clear();
		Context().SetFirstDailypuzzleLevelNumber(0);
		UserInfo::Instance().NetDate.reset();
		// The handler captures this fixture, so the token is kept for TearDown to unregister it;
		// left registered, it would point at a destroyed object.
		token = Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::DailyPuzzleInitialSuccess(),
		                                                              [this](const Engine::Args&) { ++successes; });
	}
	void TearDown() override {
		Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::DailyPuzzleInitialSuccess(), token);
		Context().DailyPuzzleHistory().clear();
		Context().SetFirstDailypuzzleLevelNumber(0);
		UserInfo::Instance().NetDate.reset();
		source.ResetForTests();
		LevelFilesFixture::TearDown();
	}

	static UserInfo::GameContext1& Context() { return UserInfo::Instance().GameContext(); }
	// The inverse of GetKey: Day(1) is 16 April 2020 and Day(40) is 39 days later, 25 May.
	static DateTime Day(int key) { return DateTime(2020, 4, 16).AddDays(key - 1); }

	void WriteDaily(const std::string& name, const std::string& text) {
		WriteResource("LevelFiles/DailyChallenge/" + name + ".json", text);
	}
	// The shipped shape: 600 levels numbered 1 to 600 over six files.
	void WriteSixHundred() {
		for (int file = 0; file < 6; ++file) {
			// A file holds 20 * 5 = 100 levels, so file 0 starts at level 1 and file 5 covers 501
			// to 600.
			WriteDaily("Daily_" + std::to_string(file + 1), Chapter(20, 5, file * 100 + 1));
		}
	}
	// A finished day, so the first-daily copy of level 1 is out of the way.
	void MarkSomeDayDone() { Context().DailyPuzzleHistory().insert(1); }

	// A reference to the one shared instance, not a fresh object per case, which is why SetUp and
	// TearDown both reset it.
	CrushGameDailyPuzzleHandler& source = CrushGameDailyPuzzleHandler::Instance();
	uint64_t token = 0;
	int successes = 0;
};

TEST_F(CrushGameDailyPuzzleHandlerTest, DayKeysCountWholeDaysFromTheBeginDate) {
	EXPECT_EQ(CrushGameDailyPuzzleHandler::GetKey(DateTime(2020, 4, 16)), 1);
	// The time of day is dropped: one minute before midnight still belongs to key 1.
	EXPECT_EQ(CrushGameDailyPuzzleHandler::GetKey(DateTime(2020, 4, 16, 23, 59, 0)), 1);
	EXPECT_EQ(CrushGameDailyPuzzleHandler::GetKey(DateTime(2020, 4, 17)), 2);
	// 6 December 2021 is 599 days after the begin date, so it is the last day with a level number
	// of its own.
	EXPECT_EQ(CrushGameDailyPuzzleHandler::GetKey(DateTime(2021, 12, 6)), 600);
}

TEST_F(CrushGameDailyPuzzleHandlerTest, PastTheLastLevelKeysAroundTheFirstDayReachTheLevelsCyclically) {
	WriteSixHundred();
	MarkSomeDayDone();
	source.InitialDate(DateTime(2021, 12, 7)); // key 601
	ASSERT_TRUE(source.LevelDictionary.contains(601));
	// Key 601 wraps to (601 - 1) % 600 + 1 = 1. Both keys share one LevelData, whose number is
	// rewritten to the day it now stands for, so looking up key 1 also gives 601.
	EXPECT_EQ(source.LevelDictionary[601], source.LevelDictionary[1]);
	EXPECT_EQ(source.LevelDictionary[1]->GameLevelNumber, 601);
	// 502 is 99 days before key 601 and the earliest day of the range around it, so this level
	// keeps its own number.
	EXPECT_EQ(source.LevelDictionary[502]->GameLevelNumber, 502);
	EXPECT_EQ(source.GetNextLevel()->GameLevelNumber, 601);
	EXPECT_EQ(successes, 1);

	// The first half renumbered the shared levels, so the second half starts from a freshly loaded
	// catalogue.
	source.ResetForTests();
	source.InitialDate(Day(2000));
	// The range runs from 99 keys before the day to 500 after it: 1901 to 2500 for key 2000. That
	// is 600 keys, so each of the 600 levels is reached once.
	EXPECT_FALSE(source.LevelDictionary.contains(1900));
	EXPECT_TRUE(source.LevelDictionary.contains(1901));
	EXPECT_TRUE(source.LevelDictionary.contains(2500));
	EXPECT_FALSE(source.LevelDictionary.contains(2501));
	// 2400 is a multiple of 600, so it must land on level 600 and not on a level 0.
	EXPECT_EQ(source.LevelDictionary[2400], source.LevelDictionary[600]);
	EXPECT_EQ(source.LevelDictionary[600]->GameLevelNumber, 2400);
}

TEST_F(CrushGameDailyPuzzleHandlerTest, FilesLoadInNumberOrderAndABrokenOneTakesNoPlace) {
	// Sorted as text, Daily_10 would come before Daily_2; the order has to come from the number
	// after the underscore.
	WriteDaily("Daily_10", Chapter(1, 1, 30));
	WriteDaily("Daily_2", Chapter(1, 2, 10));
	// Cut off in the middle of an object, so parsing fails and the file is logged by name instead
	// of ending the load.
	WriteDaily("Daily_3", "[{\"a\":");
	WriteDaily("Extra", Chapter(1, 1, 1));
	WriteDaily("Daily_4", Chapter(1, 1, 10)); // repeats level 10: the later file wins
	Engine::Console::Capture capture;
	source.InitialDate(Day(1));
	ASSERT_EQ(source.PackInfos.size(), 4u);
	EXPECT_EQ(source.PackInfos[0]->PackName, "Extra"); // a name without one '_' sorts as -1
	EXPECT_EQ(source.PackInfos[1]->PackName, "Daily_2");
	EXPECT_EQ(source.PackInfos[2]->PackName, "Daily_4");
	EXPECT_EQ(source.PackInfos[3]->PackName, "Daily_10");
	// PackIndex counts the packs that loaded: Extra 0, Daily_2 1, Daily_4 2. The broken Daily_3
	// leaves no gap.
	EXPECT_EQ(source.LevelDictionary[10]->PackIndex, 2);
	EXPECT_EQ(source.LevelDictionary[30]->PackIndex, 3);
	EXPECT_EQ(source.LevelDictionary[11]->CategoryNumber, 2);
	// The highest level number, not the count: just four different levels are loaded here.
	EXPECT_EQ(source.MaxLevelNumber(), 30);
	EXPECT_TRUE(capture.Contains("解析章节[Daily_3]的关卡数据失败"));
}

TEST_F(CrushGameDailyPuzzleHandlerTest, TheFirstDailyEverIsLevelOneUntilOneIsFinished) {
	WriteSixHundred();
	// The history is empty here, which is the condition for the first-daily rule.
	source.InitialDate(Day(40));
	std::shared_ptr<LevelData> first = source.GetNextLevel();
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->GameLevelNumber, 40);
	EXPECT_EQ(first->Words, source.LevelDictionary[1]->Words);
	// The first daily has level 1's words but is a separate object, so numbering it 40 leaves the
	// catalogue's level 1 alone.
	EXPECT_NE(first, source.LevelDictionary[1]);
	EXPECT_EQ(Context().FirstDailypuzzleLevelNumber(), 40);

	// Another day before any is finished plays its own level.
	source.InitialDate(Day(41));
	EXPECT_EQ(source.GetNextLevel()->Hint, source.LevelDictionary[41]->Hint);
	// The remembered number stays at the first day offered, so day 40 can still be told apart when
	// the player returns to it.
	EXPECT_EQ(Context().FirstDailypuzzleLevelNumber(), 40);

	source.InitialDate(Day(40));
	// Finishing day 40 puts it in the history, which closes that day and leaves day 42 open.
	source.PlayOver(source.GetActiveLevel(source.GetNextLevel()));
	EXPECT_TRUE(source.HasCompleted(Day(40)));
	EXPECT_FALSE(source.CanPlay(Day(40)));
	EXPECT_TRUE(source.CanPlay(Day(42)));
}

TEST_F(CrushGameDailyPuzzleHandlerTest, WithoutLevelOneTheFirstDailyIsReportedAndOffersNothing) {
	// Holds levels 5 to 7. Day 6 falls among them, but with no day finished the first daily still
	// needs level 1, so nothing is offered.
	WriteDaily("Daily_1", Chapter(1, 3, 5));
	source.InitialDate(Day(6));
	EXPECT_EQ(source.GetNextLevel(), nullptr);
	EXPECT_EQ(EventsOf("每日挑战不存在关卡[1]的数据").size(), 1u);
	source.InitialDate(Day(60));
	EXPECT_FALSE(source.CanPlay());
}

TEST_F(CrushGameDailyPuzzleHandlerTest, TheBackupAndTheDayRoundTripThroughTheSavedKeys) {
	WriteSixHundred();
	MarkSomeDayDone();
	// The first call after start-up only prepares the catalogue; the tap's call records the day.
	source.InitialDate(Day(30));
	source.InitialDate(Day(30));
	std::shared_ptr<ActiveLevel> level = source.GetActiveLevel(source.GetNextLevel());
	// The backup needs a board: a saved state without one is dropped on loading, as the next test
	// shows.
	auto board = std::make_shared<BoardData>();
	board->rows = 1;
	board->cols = 4;
	board->board = {{u'W', u'O', u'L', u'F'}};
	level->levelSaveData->boardData = board;
	level->levelSaveData->foundLevelWords.insert("ANT");
	// Makes this level the one being played, so GetSaveData writes it as the backup under its day
	// key, 30.
	source.BeforePlay(level);
	source.StarNum = 0;
	const Json saved = source.GetSaveData();
	EXPECT_EQ(saved["LastPlayTime"], "2020-05-15");
	EXPECT_EQ(saved["DailyPuzzleBackupId"], "30");

	// After the reset the saved record is the sole source of the day and the board. It is loaded
	// before InitialDate, the order a restart would follow.
	source.ResetForTests();
	ASSERT_TRUE(source.LoadData(saved));
	source.InitialDate(Day(30));
	std::shared_ptr<ActiveLevel> restored = source.GetActiveLevel(source.GetNextLevel());
	ASSERT_NE(restored->levelSaveData->boardData, nullptr);
	EXPECT_EQ(*restored->levelSaveData->boardData, *board);
	EXPECT_TRUE(restored->IsFound("ANT"));
	EXPECT_EQ(source.GetSaveData(), Json::object({{"LastPlayTime", "2020-05-15"}, {"StarNum", 0}}))
	    << "the backup is used once it is restored";
}

TEST_F(CrushGameDailyPuzzleHandlerTest, SavedKeysThatCannotBeUsedDropOnlyTheBackup) {
	struct Case {
		const char* name;
		Json record;
		bool keepsBackup;
		std::set<int> history;
	};
	// The board is JSON held as a string inside the outer JSON, hence the escaped quotes; it is
	// parsed a second time when the state is read.
	const Json state = Json::parse(R"({"BoardData":"{\"rows\":1,\"cols\":1,\"board\":[[\"A\"]]}"})");
	const Json stateWithoutBoard = Json::parse(R"({"Completed":false})");
	const std::vector<Case> cases = {
	    {"a good backup", {{"DailyPuzzleBackupId", "7"}, {"DailyPuzzleBackupData", state}}, true, {}},
	    {"id 0", {{"DailyPuzzleBackupId", "0"}, {"DailyPuzzleBackupData", state}}, false, {}},
	    {"an empty id", {{"DailyPuzzleBackupId", ""}, {"DailyPuzzleBackupData", state}}, false, {}},
	    {"a state without a board",
	     {{"DailyPuzzleBackupId", "7"}, {"DailyPuzzleBackupData", stateWithoutBoard}},
	     false,
	     {}},
	    {"legacy history, day key 1 as yymmdd and a key that is no number",
	     {{"HistoryScore", {{"200416", 1}, {"abc", 1}, {"200417", 3}}}},
	     false,
	     {1, 2}},
	};
	for (const Case& item : cases) {
		SCOPED_TRACE(item.name);
		source.ResetForTests();
		Context().DailyPuzzleHistory().clear();
		// Loading succeeds even when the backup is unusable, so a bad backup does not cost the
		// player the rest of the record. For the legacy history, 200416 becomes key 1 and 200417
		// key 2, while abc is skipped.
		EXPECT_TRUE(source.LoadData(item.record));
		EXPECT_EQ(source.GetSaveData().contains("DailyPuzzleBackupId"), item.keepsBackup);
		EXPECT_EQ(Context().DailyPuzzleHistory(), item.history);
	}
}

TEST_F(CrushGameDailyPuzzleHandlerTest, MonthScoreAndThePuzzleDateFollowTheHistory) {
	WriteSixHundred();
	const DateTime today(2020, 6, 1);
	UserInfo::Instance().NetDate = today;
	EXPECT_EQ(source.GetCurrentPuzzleDate(), today) << "not initialised";
	source.InitialDate(today);
	EXPECT_EQ(source.GetCurrentPuzzleDate(), today) << "today open";

	const int key = CrushGameDailyPuzzleHandler::GetKey(today);
	// 1 June 2020 is key 47, so the set is {47, 76, 46}. Two of these fall in June, and the 30th
	// counts although it lies after today.
	Context().DailyPuzzleHistory() = {key, key + 29, key - 1}; // June 1st and 30th, May 31st
	EXPECT_EQ(source.GetCurrentMonthScore(), 2);
	EXPECT_EQ(source.GetCurrentScore(), 1);

	// Today done, an unfinished backup from last month: today stays on offer.
	Json backup = {
	    {"DailyPuzzleBackupId", std::to_string(key - 3)},
	    {"DailyPuzzleBackupData", Json::parse(R"({"BoardData":"{\"rows\":1,\"cols\":1,\"board\":[[\"A\"]]}"})")}};
	source.LoadData(backup);
	EXPECT_EQ(source.GetCurrentPuzzleDate(), today);

	// The same on the 3rd with a backup of the 2nd: the backup's day.
	UserInfo::Instance().NetDate = today.AddDays(2);
	// The 3rd is now done as well; with today still open, today would be offered and the backup
	// would not come into play.
	Context().DailyPuzzleHistory().insert(key + 2);
	backup["DailyPuzzleBackupId"] = std::to_string(key + 1);
	source.LoadData(backup);
	EXPECT_EQ(source.GetCurrentPuzzleDate(), today.AddDays(1));
}

TEST_F(CrushGameDailyPuzzleHandlerTest, ADayPreparedBeforeTheStartUpParseReadsTheCatalogueThatArrives) {
	WriteSixHundred();
	MarkSomeDayDone();
	// Handing out the files starts the start-up load by hand. From here until LoadLevelData
	// delivers, InitialDate may prepare the day but must not parse the files itself.
	std::optional<IGamePlay::LevelFiles> files = source.ReadLevelFiles();
	ASSERT_TRUE(files);
	Engine::Console::Capture capture;
	source.InitialDate(Day(700)); // while the start-up parse still runs
	EXPECT_FALSE(source.LoadLevelsCompleted());
	EXPECT_EQ(capture.Count("读取了"), 0u) << "no second parse on the main thread";

	bool parsed = false;
	std::thread worker([&] { parsed = source.LoadLevelData(*files); });
	worker.join();
	ASSERT_TRUE(parsed);
	// Actions queued for the main thread are run by hand once the worker has ended, before the
	// catalogue is looked at.
	Pelkan::InvokeOnMainThread::Instance()->RunActions();
	EXPECT_TRUE(source.LoadLevelsCompleted());
	ASSERT_NE(source.GetNextLevel(), nullptr);
	EXPECT_EQ(source.GetNextLevel()->GameLevelNumber, 700);
	// Key 700 wraps to (700 - 1) % 600 + 1 = 100.
	EXPECT_EQ(source.LevelDictionary[700], source.LevelDictionary[100]);
}

TEST_F(CrushGameDailyPuzzleHandlerTest, PaidMilestonesRoundTripAndCountOnlyInTheirMonth) {
	WriteSixHundred();
	MarkSomeDayDone();
	const DateTime december(2026, 12, 28);
	// Must come before the payments, as they are filed under the month of the prepared day.
	source.InitialDate(december);
	source.MarkMilestonePaid(1);
	source.MarkMilestonePaid(5);
	const Json saved = source.GetSaveData();
	EXPECT_EQ(saved["DailyPuzzlePaidMilestones"], Json::parse(R"({"Month":"2026-12","Paid":[1,5]})"));

	struct Case {
		const char* name;
		Json record;
		DateTime day;
		std::vector<int> paid;
	};
	const std::vector<Case> cases = {
	    {"saved this month", saved, december, {1, 5}},
	    {"saved last month", saved, DateTime(2027, 1, 2), {}},
	    {"a record that is no object", {{"DailyPuzzlePaidMilestones", "1,5"}}, december, {}},
	    {"a month of the wrong shape", {{"DailyPuzzlePaidMilestones", {{"Month", "12"}, {"Paid", {1}}}}}, december, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		source.ResetForTests();
		ASSERT_TRUE(source.LoadData(c.record));
		source.InitialDate(c.day);
		std::vector<int> paid;
		// Asked in rising order, so the collected numbers can be compared directly with the
		// expected list.
		for (int milestone : {1, 5, 10, 15, 25})
			if (source.IsMilestonePaid(milestone))
				paid.push_back(milestone);
		EXPECT_EQ(paid, c.paid);
	}
	// After an unreadable record a payment starts a fresh one.
	source.MarkMilestonePaid(10);
	EXPECT_EQ(source.GetSaveData()["DailyPuzzlePaidMilestones"], Json::parse(R"({"Month":"2026-12","Paid":[10]})"));
}

} // namespace
} // namespace Gridwell
