/*
 * Checks how the handler for normal levels turns chapter files into a numbered catalogue and how
 * it keeps the state of levels in play. Tests write small chapter files, load them through the
 * same read, parse and main thread steps as the game, and inspect the packs and the level
 * dictionary. Later tests start levels, save and load records, and swap in backup levels. The
 * handler is a single shared instance, so what one test leaves in it would reach the next without
 * the resets around each test.
 */
#include "play/sources/CrushGameNormalHandler.h"

#include "LevelFilesFixture.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Console.h"
#include "platform/threading/Task.h"
#include "play/board/BoardData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace Gridwell {
namespace {

using Json = nlohmann::ordered_json;

class CrushGameNormalHandlerTest : public LevelFilesFixture {
protected:
	void SetUp() override {
		LevelFilesFixture::SetUp();
		// Saved levels carry their boards; the game installs their reading at start-up.
		BoardData::InstallSaveHooks();
		// The handler and the settings outlive the test, so both are put back here and again in
		// TearDown.
		source.ResetForTests();
		ConfigHelper::Instance().UseBackupLevel = false;
	}
	void TearDown() override {
		source.ResetForTests();
		ConfigHelper::Instance().UseBackupLevel = false;
		LevelFilesFixture::TearDown();
	}

	// Reads and parses as start-up does, then lets the main thread take the chapters over.
	void Load() {
		std::optional<IGamePlay::LevelFiles> files = source.ReadLevelFiles();
		// A failed ASSERT leaves Load, not the test that called it, so the checks after the call
		// still run.
		ASSERT_TRUE(files);
		ASSERT_TRUE(source.LoadLevelData(*files));
		// Parsing alone doesn't fill the catalogue: the chapters are taken over during this step.
		app.Step(0.016);
		ASSERT_TRUE(source.LoadLevelsCompleted());
	}

	// Makes a board with an A in every cell. Zero rows or columns give a board without cells,
	// which the restore test uses.
	std::shared_ptr<BoardData> Board(int rows, int cols) {
		auto board = std::make_shared<BoardData>();
		board->rows = rows;
		board->cols = cols;
		board->board.assign(static_cast<size_t>(rows), std::vector<char16_t>(static_cast<size_t>(cols), u'A'));
		return board;
	}

	CrushGameNormalHandler& source = CrushGameNormalHandler::Instance();
};

TEST_F(CrushGameNormalHandlerTest, NumbersRunOverChaptersAndCategories) {
	// Three categories of five levels take numbers 1 to 15, so chapter 2 starts at 16 and its two
	// categories end at 25. Its first category is number 3 + 1 = 4.
	WriteResource("LevelFiles/Word_1.json", Chapter(3, 5));
	WriteResource("LevelFiles/Word_2.json", Chapter(2, 5, 100));
	Load();

	ASSERT_EQ(source.PackInfos.size(), 2u);
	const PackInfo& second = *source.PackInfos[1];
	EXPECT_EQ(second.PackName, "CHAPTER 2");
	EXPECT_EQ(second.PackageIndex, 1);
	EXPECT_EQ(second.StartLevelNumber, 16);
	EXPECT_EQ(second.EndLevelNumber, 25);
	const LevelData& first = second.CategoryInfos[0].LevelDatas[0];
	// The game number and the category number run on over chapters, while the number in the pack
	// and the indices of category and level start afresh.
	EXPECT_EQ(first.GameLevelNumber, 16);
	EXPECT_EQ(first.PackLevelNumber, 1);
	EXPECT_EQ(first.CategoryNumber, 4);
	EXPECT_EQ(first.PackIndex, 1);
	EXPECT_EQ(first.CategoryIndex, 0);
	EXPECT_EQ(first.LevelIndex, 0);
	EXPECT_EQ(first.Id, "100");
	EXPECT_EQ(first.Words, (std::vector<std::string>{"ANT", "WOLF", "BEES"}));
	EXPECT_EQ(first.Letters, "HINT");
	EXPECT_EQ(first.Hint, "HINT");

	const LevelData& last = *source.LevelDictionary.at(25);
	EXPECT_EQ(last.CategoryLevelNumber, 5);
	EXPECT_TRUE(last.IsLastLevelInCategory);
	EXPECT_FALSE(source.LevelDictionary.at(24)->IsLastLevelInCategory);
	EXPECT_EQ(source.LevelDictionary.size(), 25u);
	EXPECT_EQ(source.MaxLevelNumber(), 25);
	EXPECT_EQ(source.GetCategoryName(first), "Category 1");
}

TEST_F(CrushGameNormalHandlerTest, MissingFirstChapterLeavesNoGapInNumbers) {
	WriteResource("LevelFiles/Word_2.json", Chapter(2, 5));
	Engine::Console::Capture capture;
	Load();

	EXPECT_TRUE(capture.Contains("[WARN][CrushGameNormalHandler] 读取章节[Word_1]的关卡数据失败"));
	ASSERT_EQ(source.PackInfos.size(), 1u);
	// PackageIndex comes from the file's number, 2 - 1 = 1, whereas PackIndex is the place in the
	// loaded list and so is 0 here.
	EXPECT_EQ(source.PackInfos[0]->PackageIndex, 1);
	EXPECT_EQ(source.PackInfos[0]->PackName, "CHAPTER 2");
	const LevelData& first = *source.LevelDictionary.at(1);
	EXPECT_EQ(first.PackIndex, 0);
	EXPECT_EQ(first.CategoryNumber, 1);
}

TEST_F(CrushGameNormalHandlerTest, BrokenChapterIsSkippedAndTheRestLoads) {
	// Each text spoils the whole file. In the third, a good category doesn't save the chapter from
	// the bad one next to it, and the last is valid JSON with nothing in it.
	const std::vector<std::string> broken = {
	    "not json at all",
	    R"([{"a":"Empty","l":[]}])",
	    R"([{"a":"Fine","l":[{"m":1,"q":"Q","r":["A"]}]},{"a":"No levels"}])",
	    R"([{"a":"Bad words","l":[{"m":1,"q":"Q","r":[1,2]}]}])",
	    R"({"a":"not an array"})",
	    "[]",
	};
	for (const std::string& text : broken) {
		SCOPED_TRACE(text);
		// The loop reuses the handler, so the chapters of the previous text must go first.
		source.ResetForTests();
		WriteResource("LevelFiles/Word_1.json", Chapter(1, 5));
		WriteResource("LevelFiles/Word_2.json", text);
		WriteResource("LevelFiles/Word_3.json", Chapter(1, 4));
		Engine::Console::Capture capture;
		Load();

		EXPECT_TRUE(capture.Contains("解析章节[Word_2]的关卡数据失败"));
		ASSERT_EQ(source.PackInfos.size(), 2u);
		// The third file keeps its own PackageIndex of 2, but the broken one uses up no numbers:
		// its levels follow on at 6, its place is 1 and its category is number 2. The total is 5 +
		// 4 = 9.
		EXPECT_EQ(source.PackInfos[1]->PackageIndex, 2);
		EXPECT_EQ(source.PackInfos[1]->StartLevelNumber, 6);
		EXPECT_EQ(source.LevelDictionary.at(6)->PackIndex, 1);
		EXPECT_EQ(source.LevelDictionary.at(6)->CategoryNumber, 2);
		EXPECT_EQ(source.LevelDictionary.size(), 9u);
	}
}

TEST_F(CrushGameNormalHandlerTest, DownloadedChaptersReplaceBuiltInOnes) {
	WriteResource("LevelFiles/Word_1.json", Chapter(1, 5));
	WriteResource("LevelFiles/Word_7.json", Chapter(1, 5));
	WriteResource("LevelFiles/Backup/Word_1.json", Chapter(1, 1));
	// This has two categories where the built-in file has one, so the number of levels tells which
	// version was loaded.
	WriteDownload("Word_7.json", Chapter(2, 3));
	// No built-in chapter has this number. The file is read, but it is not reported as a
	// replacement and adds no pack below.
	WriteDownload("Word_101.json", Chapter(1, 1));
	WriteDownload("notes.txt", "ignored");

	std::optional<IGamePlay::LevelFiles> files = source.ReadLevelFiles();
	ASSERT_TRUE(files);
	EXPECT_EQ(files->at("Word_7"), Chapter(2, 3));
	EXPECT_TRUE(files->contains("Word_101"));
	EXPECT_FALSE(files->contains("notes"));
	auto reports = EventsOf("UseCloudLevelFile");
	ASSERT_EQ(reports.size(), 1u);
	const Pelkan::EventValue* replaced = reports[0]->Parameters.Find("Files");
	ASSERT_NE(replaced, nullptr);
	EXPECT_EQ(Pelkan::EventValueText(*replaced), "Word_7");
	EXPECT_EQ(reports[0]->ThirdCategory, "Normal");

	ASSERT_TRUE(source.LoadLevelData(*files));
	app.Step(0.016);
	ASSERT_EQ(source.PackInfos.size(), 2u);
	EXPECT_EQ(source.PackInfos[1]->CategoryInfos.size(), 2u);
	// Chapter 1 gives 5 levels and the downloaded chapter 7 gives 2 x 3 = 6. With the built-in
	// chapter 7 the sum would be 10.
	EXPECT_EQ(source.LevelDictionary.size(), 11u);
}

TEST_F(CrushGameNormalHandlerTest, NoBuiltInChapterMeansNothingToLoad) {
	Engine::Console::Capture capture;
	EXPECT_FALSE(source.ReadLevelFiles());
	EXPECT_TRUE(capture.Contains("目录LevelFiles不存在关卡数据文件,无法完成加载数据"));
	EXPECT_EQ(source.GetNextLevel(), nullptr);
}

TEST_F(CrushGameNormalHandlerTest, NextLevelFollowsThePassedLevel) {
	WriteResource("LevelFiles/Word_1.json", Chapter(2, 5));
	WriteResource("LevelFiles/Word_2.json", Chapter(1, 5));
	Load();
	struct Case {
		int passed;
		int next;
		int pack, category, level;
		bool completed;
	};
	// The levels run from 1 to 15, ten in the first chapter. After 7 comes 8, the third level of
	// the second category, hence indices 0, 1 and 2. After the last level, or a number beyond it,
	// the handler stays on 15 and marks it completed.
	for (const Case& c : {Case{0, 1, 0, 0, 0, false}, Case{7, 8, 0, 1, 2, false}, Case{10, 11, 1, 0, 0, false},
	                      Case{15, 15, 1, 0, 4, true}, Case{99, 15, 1, 0, 4, true}}) {
		SCOPED_TRACE(c.passed);
		UserInfo::Instance().SetPassedLevel(c.passed);
		// The indices are worked out from the passed level at this call, so it must follow
		// SetPassedLevel.
		source.SetNextLevelIndices();
		ASSERT_NE(source.CurrentActiveLevel(), nullptr);
		EXPECT_EQ(source.CurrentActiveLevel()->CurrentLevelNumber(), c.next);
		EXPECT_EQ(source.CurrentActiveLevel()->IsCompleted(), c.completed);
		EXPECT_EQ(source.NextPackIndex, c.pack);
		EXPECT_EQ(source.NextCategoryIndex, c.category);
		EXPECT_EQ(source.NextLevelIndex, c.level);
		ASSERT_NE(source.GetNextLevel(), nullptr);
		EXPECT_EQ(source.GetNextLevel()->GameLevelNumber, c.next);
		EXPECT_EQ(source.CurrentActiveLevel()->packInfo, source.PackInfos[static_cast<size_t>(c.pack)]);
	}
}

TEST_F(CrushGameNormalHandlerTest, EachChapterArrivesWholeOnTheMainThread) {
	WriteResource("LevelFiles/Word_1.json", Chapter(3, 5));
	WriteResource("LevelFiles/Word_2.json", Chapter(2, 5));
	WriteResource("LevelFiles/Word_3.json", Chapter(1, 2));
	std::optional<IGamePlay::LevelFiles> files = source.ReadLevelFiles();
	ASSERT_TRUE(files);
	std::vector<std::string> seen;
	// When a pack is announced, it must already be the last in the list and all its levels must be
	// in the dictionary, as listeners look them up right away.
	source.AfterLoadLevelPackN().Add([this, &seen](std::shared_ptr<PackInfo> pack) {
		ASSERT_FALSE(source.PackInfos.empty());
		EXPECT_EQ(source.PackInfos.back(), pack);
		for (int n = pack->StartLevelNumber; n <= pack->EndLevelNumber; ++n) {
			EXPECT_TRUE(source.LevelDictionary.contains(n));
		}
		seen.push_back(pack->PackName);
	});
	bool completed = false;
	source.LoadLevelsCompletedAction().Add(
	    Engine::Delegate<>(std::function<void()>([&completed] { completed = true; })));

	// The worker uses files by reference, which is sound because WaitAllForTests runs before the
	// variable goes out of scope.
	Engine::Task::Run([this, &files](std::stop_token) { EXPECT_TRUE(source.LoadLevelData(*files)); });
	// The main thread keeps reading the catalogue while the worker parses: what it sees is whole.
	for (int frame = 0; frame < 20000 && !source.LoadLevelsCompleted(); ++frame) {
		for (const auto& pack : source.PackInfos) {
			// A pack listed before its levels would make at() throw here, so this loop notices a
			// chapter that arrives in pieces.
			EXPECT_EQ(source.LevelDictionary.at(pack->EndLevelNumber)->PackIndex,
			          pack->CategoryInfos[0].LevelDatas[0].PackIndex);
		}
		app.Step(0.001);
	}
	Engine::Task::WaitAllForTests();
	// The worker may have handed over its last chapter after the final step of the loop, so one
	// more step takes it in.
	app.Step(0.001);
	EXPECT_TRUE(completed);
	EXPECT_EQ(seen, (std::vector<std::string>{"CHAPTER 1", "CHAPTER 2", "CHAPTER 3"}));
	EXPECT_EQ(source.LevelDictionary.size(), 27u);
}

TEST_F(CrushGameNormalHandlerTest, ParsingAgainRebuildsTheCatalogue) {
	WriteResource("LevelFiles/Word_1.json", Chapter(1, 5));
	Load();
	// The second load must replace the first. Appending would give two packs.
	Load();
	EXPECT_EQ(source.PackInfos.size(), 1u);
	EXPECT_EQ(source.LevelDictionary.size(), 5u);
}

TEST_F(CrushGameNormalHandlerTest, KeptLevelIsRestoredOnlyWithABoardAndWordsLeft) {
	WriteResource("LevelFiles/Word_1.json", Chapter(1, 5));
	Load();
	struct Case {
		int rows, cols;
		std::set<std::string> found;
		bool restored;
	};
	// The first case has a board with cells and two words left. The others fail on no rows, no
	// columns, and no words left to find.
	for (const Case& c : {Case{3, 3, {"ANT"}, true}, Case{0, 3, {"ANT"}, false}, Case{3, 0, {}, false},
	                      Case{3, 3, {"ANT", "WOLF", "BEES"}, false}}) {
		SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
		Json saved = Json::object();
		// The id is given as text here, while GetSaveData writes it as a number; loading has to
		// take both.
		saved["LastedLevelId"] = "3";
		LevelSaveData state(*source.LevelDictionary.at(3));
		state.foundLevelWords = c.found;
		state.boardData = Board(c.rows, c.cols);
		saved["BackupDetailLevelData"] = state.Save();
		ASSERT_TRUE(source.LoadData(saved));

		std::shared_ptr<ActiveLevel> level = source.GetActiveLevel(source.LevelDictionary.at(3));
		// A fresh level has no found words either, so in the case with an empty set the words
		// would match without a restore. The second condition keeps that from counting as
		// restored.
		EXPECT_EQ(level->levelSaveData->foundLevelWords == c.found && !c.found.empty(), c.restored);
		EXPECT_EQ(level->levelSaveData->boardData != nullptr, c.restored);
	}
}

TEST_F(CrushGameNormalHandlerTest, StartedLevelWithWordsLeftIsReturnedAsItIs) {
	WriteResource("LevelFiles/Word_1.json", Chapter(1, 5));
	Load();
	std::shared_ptr<LevelData> data = source.LevelDictionary.at(2);
	std::shared_ptr<ActiveLevel> level = source.GetActiveLevel(data);
	// BeforePlay makes this the level the handler holds on to, which is what lets the next request
	// return the same object.
	source.BeforePlay(level);
	level->levelSaveData->foundLevelWords = {"ANT"};
	EXPECT_EQ(source.GetActiveLevel(data), level);

	// With all three words found there is nothing left to continue, so asking again gives a new
	// level with no progress.
	level->levelSaveData->foundLevelWords = {"ANT", "WOLF", "BEES"};
	std::shared_ptr<ActiveLevel> fresh = source.GetActiveLevel(data);
	EXPECT_NE(fresh, level);
	EXPECT_TRUE(fresh->levelSaveData->foundLevelWords.empty());
}

TEST_F(CrushGameNormalHandlerTest, SavedStateOfTheFurthestLevelRoundTrips) {
	WriteResource("LevelFiles/Word_1.json", Chapter(1, 5));
	Load();
	std::shared_ptr<ActiveLevel> level = source.GetActiveLevel(source.LevelDictionary.at(4));
	source.BeforePlay(level);
	level->levelSaveData->foundLevelWords = {"WOLF"};
	level->levelSaveData->boardData = Board(2, 2);
	Json saved = source.GetSaveData();
	EXPECT_EQ(saved["LastedLevelId"], 4);
	EXPECT_EQ(saved["BackupStartLevel"], 0);

	// The reset drops the level held in memory, so what is restored below can come from the saved
	// record alone.
	source.ResetForTests();
	Load();
	ASSERT_TRUE(source.LoadData(saved));
	std::shared_ptr<ActiveLevel> restored = source.GetActiveLevel(source.LevelDictionary.at(4));
	EXPECT_EQ(restored->levelSaveData->foundLevelWords, (std::set<std::string>{"WOLF"}));
	ASSERT_NE(restored->levelSaveData->boardData, nullptr);
	// This compares the contents of the boards, as the restored one is a different object.
	EXPECT_EQ(*restored->levelSaveData->boardData, *Board(2, 2));
}

TEST_F(CrushGameNormalHandlerTest, ReplayingEarlierLevelsKeepsTheFurthestLevelsState) {
	WriteResource("LevelFiles/Word_1.json", Chapter(1, 5));
	Load();
	std::shared_ptr<ActiveLevel> furthest = source.GetActiveLevel(source.LevelDictionary.at(4));
	source.BeforePlay(furthest);
	furthest->levelSaveData->foundLevelWords = {"WOLF"};
	furthest->levelSaveData->boardData = Board(2, 2);
	// Going from 3 down to 2 checks that neither a first nor a second replay takes the place of
	// level 4 in the save.
	for (int earlier : {3, 2}) {
		source.BeforePlay(source.GetActiveLevel(source.LevelDictionary.at(earlier)));
		EXPECT_EQ(source.GetSaveData()["LastedLevelId"], 4) << "after replaying level " << earlier;
	}
	EXPECT_EQ(source.GetMaxLevelInfo(), furthest);
}

TEST_F(CrushGameNormalHandlerTest, RecordItCannotReadIsWrittenBackUnchanged) {
	Json badBoard = Json::object();
	badBoard["FoundWords"] = Json::array({"ANT"});
	badBoard["BoardData"] = "not a board";
	// The copy keeps the unreadable board and adds hints that cannot be read either.
	Json badHints = badBoard;
	badHints["LetterHints"] = "ANT:x";
	// The ids and start levels mix numbers, digits as text, words and an empty text. The record
	// must come back with its types as they were, so "7" may not turn into 7.
	const std::vector<Json> records = {
	    Json{{"LastedLevelId", "7"}, {"BackupDetailLevelData", badBoard}, {"BackupStartLevel", 12}},
	    Json{{"LastedLevelId", "7"}, {"BackupDetailLevelData", badHints}, {"BackupStartLevel", 12}},
	    Json{{"LastedLevelId", "seven"}, {"BackupDetailLevelData", badBoard}, {"BackupStartLevel", "twelve"}},
	    Json{{"LastedLevelId", ""}, {"BackupDetailLevelData", "text"}, {"BackupStartLevel", 12}},
	};
	for (const Json& record : records) {
		SCOPED_TRACE(record.dump());
		source.ResetForTests();
		// LoadData reports success even for these records; the player's data is kept in its raw
		// form and not dropped.
		EXPECT_TRUE(source.LoadData(record));
		EXPECT_EQ(source.GetSaveData(), record);
	}
}

TEST_F(CrushGameNormalHandlerTest, RecordWithoutOwnKeysLeavesNoBackup) {
	WriteResource("LevelFiles/Word_1.json", Chapter(1, 5));
	Load();
	EXPECT_FALSE(source.LoadData(Json()));
	EXPECT_FALSE(source.LoadData(Json::object()));
	Engine::Console::Capture capture;
	// A record with just another handler's key is accepted without an error, and that key is not
	// written back by this one.
	EXPECT_TRUE(source.LoadData(Json{{"DailyKey", 3}}));
	EXPECT_FALSE(capture.Contains("[ERROR]"));
	EXPECT_EQ(source.GetSaveData(), (Json{{"BackupStartLevel", 0}}));
}

TEST_F(CrushGameNormalHandlerTest, BackupLevelsReplaceFromTwoLevelsAheadOnFirstUse) {
	WriteResource("LevelFiles/Word_1.json", Chapter(10, 5));
	std::string backup = R"([{"a":"Backup","l":[)";
	// The ids 41 to 46 match the numbers of the levels they may replace, out of 50 loaded.
	for (int m = 41; m <= 46; ++m) {
		backup += std::string(m > 41 ? "," : "") + "{\"m\":" + std::to_string(m) + R"(,"q":"NEW","r":["yak","emu"]})";
	}
	WriteResource("LevelFiles/Backup/Backup_1.json", backup + "]}]");
	// After level 40 the next one is 41, and replacing starts two further on, at 43. Level 42
	// therefore keeps its old hint, although the backup file has an entry for it.
	UserInfo::Instance().SetPassedLevel(40);
	ConfigHelper::Instance().UseBackupLevel = true;
	Load();

	EXPECT_EQ(source.LevelDictionary.at(42)->Hint, "HINT");
	EXPECT_EQ(source.LevelDictionary.at(43)->Hint, "NEW");
	EXPECT_EQ(source.LevelDictionary.at(43)->Words, (std::vector<std::string>{"YAK", "EMU"}));
	EXPECT_EQ(source.LevelDictionary.at(43)->GameLevelNumber, 43);
	EXPECT_EQ(source.LevelDictionary.at(46)->Hint, "NEW");
	auto reports = EventsOf("UseBackupLevels");
	ASSERT_EQ(reports.size(), 1u);
	// The range ends at 46 because that is the last level the backup file holds.
	EXPECT_EQ(reports[0]->ThirdCategory, "43-46");
	Json saved = source.GetSaveData();
	// The start is saved so that later runs replace the same levels.
	EXPECT_EQ(saved["BackupStartLevel"], 43);

	// A later run replaces from the saved level on, without a second report.
	source.ResetForTests();
	// Worked out anew, the start would be 45 + 2 = 47, beyond the last backup level. Finding the
	// new hint at 43 shows that the saved start was used.
	UserInfo::Instance().SetPassedLevel(44);
	// The record goes in before the levels this time, so the saved start is known when the
	// catalogue is built.
	ASSERT_TRUE(source.LoadData(saved));
	Load();
	EXPECT_EQ(source.LevelDictionary.at(43)->Hint, "NEW");
	EXPECT_EQ(EventsOf("UseBackupLevels").size(), 1u);
}

TEST_F(CrushGameNormalHandlerTest, BackupLevelsNeedALoadedCatalogue) {
	Engine::Console::Capture capture;
	// There has been no Load, so the call has nothing to replace and leaves a message in the log.
	source.UseBackupLevels();
	EXPECT_TRUE(capture.Contains("关卡数据没有加载不可进行替换"));
}

} // namespace
} // namespace Gridwell
