/*
 * Loads quotation files through the one shared handler and checks how they turn into packs,
 * categories and numbered levels, which level comes next, what a backup brings back and which
 * levels are unlocked. Load takes the stages in order: read the files, parse them on a worker,
 * then run the queued main-thread actions, after which the levels can be looked up. A restart is
 * imitated by GetSaveData, ResetForTests, LoadData and Load, in that order. Handler, user and
 * settings outlive a test, so SetUp and TearDown put them back to known values.
 */
#include "modes/quotes/QuotesGameHandler.h"

#include "core/framework/InvokeOnMainThread.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/base/Console.h"
#include "play/board/BoardData.h"
#include "tests/src/play/LevelFilesFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace Gridwell {
namespace {

using Json = nlohmann::ordered_json;

// Quotes files in a temporary resource folder, loaded as start-up does: read on the main thread,
// parsed on a worker, handed over through the dispatcher.
class QuotesGameHandlerTest : public LevelFilesFixture {
protected:
	void SetUp() override {
		// Read before the base SetUp puts the temporary folder in place, so that one test can
		// return to the shipped files.
		const char* shipped = std::getenv("QUILLMOOR_RESOURCES");
		shippedResources = shipped ? shipped : "";
		LevelFilesFixture::SetUp();
		BoardData::InstallSaveHooks();
		source.ResetForTests();
		passedQuotes = UserInfo::Instance().PassedQuoteLevelNum();
		// Starting from 0 makes level 1 the next one and leaves no level completed, which the
		// backup tests depend on.
		UserInfo::Instance().SetPassedQuoteLevelNum(0);
	}
	void TearDown() override {
		UserInfo::Instance().SetPassedQuoteLevelNum(passedQuotes);
		// The unlocking test changes this setting, and later tests would otherwise inherit its
		// last value.
		ConfigHelper::Instance().CrushGameLevelsNumberPerQuotesGameCategory = 10;
		source.ResetForTests();
		LevelFilesFixture::TearDown();
	}

	// n quotations of one hidden word each, the word naming the file and the place.
	static std::string Quotes(int n, const std::string& tag) {
		// Builds a JSON list by hand, with a comma before each entry but the first. Quotes(2,
		// "ten") holds the words tenw1 and tenw2, which the levels then carry as TENW1 and TENW2.
		std::string text = "[";
		for (int i = 1; i <= n; ++i) {
			text += std::string(i > 1 ? "," : "") + "{\"a\":\"A ## here.\",\"b\":\"" + tag + "w" + std::to_string(i) +
			        "\",\"c\":\"Someone\"}";
		}
		return text + "]";
	}
	void WriteQuotes(const std::string& name, const std::string& text) {
		WriteResource("LevelFiles/Quotes/" + name + ".json", text);
	}
	void Load() {
		std::optional<IGamePlay::LevelFiles> files = source.ReadLevelFiles();
		ASSERT_TRUE(files);
		bool loaded = false;
		std::thread worker([&] { loaded = source.LoadLevelData(*files); });
		// Joining before loaded is read keeps the two threads from touching it at the same time.
		worker.join();
		ASSERT_TRUE(loaded);
		// The worker's result waits in the dispatcher until this call, so completion is checked
		// only afterwards.
		Pelkan::InvokeOnMainThread::Instance()->RunActions();
		ASSERT_TRUE(source.LoadLevelsCompleted());
	}
	// Starts a level as the game screen does and finds its first word.
	std::shared_ptr<ActiveLevel> Play(int number, bool findFirstWord = true) {
		// Levels are keyed by their number across all files, starting at 1; at() throws for a
		// number that was not loaded.
		std::shared_ptr<ActiveLevel> level = source.GetActiveLevel(source.LevelDictionary.at(number));
		source.BeforePlay(level);
		if (findFirstWord) {
			// The word goes into the save data in the spelling the level itself holds, so Play(8)
			// records QW8.
			level->levelSaveData->foundLevelWords.insert(level->levelData->Words.front());
		}
		return level;
	}

	QuotesGameHandler& source = QuotesGameHandler::Instance();
	std::string shippedResources;
	int passedQuotes = 0;
};

TEST_F(QuotesGameHandlerTest, FilesLoadInNumberOrderCutIntoCategoriesOfFive) {
	WriteQuotes("10", Quotes(2, "ten"));
	WriteQuotes("2", Quotes(12, "two"));
	WriteQuotes("3", "");
	WriteQuotes("4", "{\"a\":1}");
	WriteQuotes("five", Quotes(3, "bad"));
	Engine::Console::Capture capture;
	Load();
	// Files 2 and 10 remain, in number order where text order would put 10 first. The empty file,
	// the one that is no list and the one without a number are skipped.
	ASSERT_EQ(source.PackInfos.size(), 2u);
	const PackInfo& two = *source.PackInfos[0];
	EXPECT_EQ(two.PackName, "2");
	// Twelve quotations are cut into 5, 5 and 2, which leaves two levels in the third category.
	ASSERT_EQ(two.CategoryInfos.size(), 3u);
	EXPECT_EQ(two.CategoryInfos[2].DisplayName, "3");
	EXPECT_EQ(two.CategoryInfos[2].LevelDatas.size(), 2u);
	EXPECT_TRUE(two.CategoryInfos[0].LevelDatas[4].IsLastLevelInCategory);
	EXPECT_FALSE(two.CategoryInfos[0].LevelDatas[3].IsLastLevelInCategory);
	EXPECT_EQ(source.LevelDictionary[13]->Words, std::vector<std::string>{"TENW1"});
	EXPECT_EQ(source.LevelDictionary[13]->PackIndex, 1) << "skipped files take no place";
	// Level 13 opens the second pack. Category numbers run on across packs, so it is in category
	// 4, whereas the display name starts again at 1 in each pack.
	EXPECT_EQ(source.LevelDictionary[13]->CategoryNumber, 4);
	EXPECT_EQ(source.LevelDictionary[13]->Id, "13");
	EXPECT_EQ(source.PackInfos[1]->CategoryInfos[0].DisplayName, "1");
	EXPECT_EQ(source.MaxLevelNumber(), 14);
	EXPECT_TRUE(capture.Contains("\"five\" is not named by a number"));
	EXPECT_TRUE(capture.Contains("读取章节[3]的关卡数据失败"));
}

TEST_F(QuotesGameHandlerTest, ShippedQuotesGiveAllLevelsInCategoriesOfFive) {
	ASSERT_FALSE(shippedResources.empty());
	::setenv("QUILLMOOR_RESOURCES", shippedResources.c_str(), 1);
	Load();
	EXPECT_EQ(source.MaxLevelNumber(), 1540);
	int categories = 0;
	for (const auto& pack : source.PackInfos) {
		categories += static_cast<int>(pack->CategoryInfos.size());
	}
	// 308 times 5 is 1540, so with at most five levels to a category each one is full.
	EXPECT_EQ(categories, 308);
}

TEST_F(QuotesGameHandlerTest, TheNextLevelFollowsThePassedQuoteLevel) {
	WriteQuotes("1", Quotes(12, "q"));
	Load();
	struct Case {
		int passed;
		int next;
		bool completed;
	};
	// Passing 6 leads to 7. Once all 12 are passed, or the stored number lies beyond the end as
	// with 40, the last level stays next and counts as completed.
	for (const Case& item : {Case{0, 1, false}, Case{6, 7, false}, Case{12, 12, true}, Case{40, 12, true}}) {
		SCOPED_TRACE(item.passed);
		UserInfo::Instance().SetPassedQuoteLevelNum(item.passed);
		// The indices are worked out anew for each case, since the passed number has just changed.
		source.SetNextLevelIndices();
		ASSERT_NE(source.GetNextLevel(), nullptr);
		EXPECT_EQ(source.GetNextLevel()->GameLevelNumber, item.next);
		EXPECT_EQ(source.CurrentActiveLevel()->IsCompleted(), item.completed);
		EXPECT_EQ(source.GetCurrentLevel(), std::min(item.passed + 1, 12));
	}
}

TEST_F(QuotesGameHandlerTest, TheFurthestUnfinishedLevelSurvivesReplaysAndARestart) {
	WriteQuotes("1", Quotes(12, "q"));
	Load();
	// With 7 passed, level 8 is the furthest one not finished; levels 3 and 2 are replays and must
	// not take over its backup.
	UserInfo::Instance().SetPassedQuoteLevelNum(7);
	Play(8);
	Play(3);
	Json saved = source.GetSaveData();
	EXPECT_EQ(saved["QuotesBackupId"], 8);
	Play(2);
	saved = source.GetSaveData();
	EXPECT_EQ(saved["QuotesBackupId"], 8) << "a second replay keeps level 8";

	source.ResetForTests();
	// The saved record goes in before the levels are loaded, and the progress shows up when level
	// 8 is asked for.
	ASSERT_TRUE(source.LoadData(saved));
	Load();
	std::shared_ptr<ActiveLevel> restored = source.GetActiveLevel(source.LevelDictionary.at(8));
	EXPECT_TRUE(restored->IsFound("QW8"));
}

TEST_F(QuotesGameHandlerTest, SavedKeysThatCannotBeReadLeaveNoBackup) {
	WriteQuotes("1", Quotes(12, "q"));
	struct Case {
		const char* name;
		Json record;
		bool loaded;
		bool restored;
	};
	const Json state = Json::parse(R"({"FoundWords":["QW7"]})");
	// The first flag is what LoadData returns, the second whether the word came back. A record can
	// load and still restore nothing, for example when it has an id without data.
	const std::vector<Case> cases = {
	    {"nothing saved", Json::object(), false, false},
	    {"no backup", {{"QuotesBackupId", 7}}, true, false},
	    {"a backup", {{"QuotesBackupId", 7}, {"QuotesBackupData", state}}, true, true},
	    {"an empty id", {{"QuotesBackupId", ""}, {"QuotesBackupData", state}}, true, false},
	    {"an id that is no number", {{"QuotesBackupId", "x"}, {"QuotesBackupData", state}}, true, false},
	    {"data that is no map", {{"QuotesBackupId", 7}, {"QuotesBackupData", "x"}}, true, false},
	};
	for (const Case& item : cases) {
		SCOPED_TRACE(item.name);
		source.ResetForTests();
		EXPECT_EQ(source.LoadData(item.record), item.loaded);
		Load();
		EXPECT_EQ(source.GetActiveLevel(source.LevelDictionary.at(7))->IsFound("QW7"), item.restored);
	}
	// A backup of a level the player has since completed is not restored.
	source.ResetForTests();
	source.LoadData({{"QuotesBackupId", 7}, {"QuotesBackupData", state}});
	Load();
	// Completing level 7 after the load is enough, because the passed number is compared when the
	// level is asked for.
	UserInfo::Instance().SetPassedQuoteLevelNum(7);
	EXPECT_FALSE(source.GetActiveLevel(source.LevelDictionary.at(7))->IsFound("QW7"));
}

TEST_F(QuotesGameHandlerTest, PassedLevelsUnlockQuotesByCategory) {
	WriteQuotes("1", Quotes(60, "q"));
	Load();
	const int passedLevel = UserInfo::Instance().PassedLevel();
	struct Case {
		int passed;
		int perCategory;
		int unlocked;
		bool open;
	};
	// Each full group of passed levels unlocks one category of five: 39 passed at 10 each is 3
	// groups, so 15 levels. A group size of 0 or below unlocks none instead of dividing by it. The
	// mode itself opens only above 10 passed levels, whatever the group size, so at exactly 10
	// there are five unlocked levels behind a closed mode.
	for (const Case& item : {Case{9, 10, 0, false}, Case{10, 10, 5, false}, Case{11, 10, 5, true},
	                         Case{39, 10, 15, true}, Case{39, 0, 0, true}, Case{39, -3, 0, true}}) {
		SCOPED_TRACE(item.passed);
		UserInfo::Instance().SetPassedLevel(item.passed);
		ConfigHelper::Instance().CrushGameLevelsNumberPerQuotesGameCategory = item.perCategory;
		EXPECT_EQ(source.UnlockedLevelCount(), item.unlocked);
		EXPECT_EQ(source.IsModeUnlocked(), item.open);
	}
	// The same rule for a caller that knows its own category size.
	EXPECT_EQ(QuotesGameHandler::UnlockedLevels(39, 10, 4), 12);
	EXPECT_EQ(QuotesGameHandler::UnlockedLevels(39, 0, 5), 0);
	UserInfo::Instance().SetPassedLevel(39);
	// The last case left a negative size, which would unlock nothing below.
	ConfigHelper::Instance().CrushGameLevelsNumberPerQuotesGameCategory = 10;
	UserInfo::Instance().SetPassedQuoteLevelNum(2);
	EXPECT_TRUE(source.CanEnter(3));
	EXPECT_FALSE(source.CanEnter(4)) << "level 3 is not completed yet";
	// Level 16 is next in order but only 15 are unlocked, so entering needs both conditions.
	UserInfo::Instance().SetPassedQuoteLevelNum(15);
	EXPECT_FALSE(source.CanEnter(16)) << "not unlocked";
	// The test restores this number itself; the TearDown of this class handles the quote level and
	// the category setting.
	UserInfo::Instance().SetPassedLevel(passedLevel);
}

// Needs no files and so no fixture. Asking for a category name or for CanPlay counts as a
// programming error and throws.
TEST(QuotesGameHandler, RefusesAskingForWhatQuotesDoNotHave) {
	QuotesGameHandler& source = QuotesGameHandler::Instance();
	EXPECT_EQ(source.Category(), GameCategory::Quotes);
	EXPECT_EQ(source.Mode(), PlayMode::Normal);
	EXPECT_THROW(source.GetCategoryName(LevelData()), std::logic_error);
	EXPECT_THROW(source.CanPlay(), std::logic_error);
}

} // namespace
} // namespace Gridwell
