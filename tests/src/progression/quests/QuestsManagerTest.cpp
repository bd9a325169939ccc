/*
 * Drives the quest manager through first starts, restarts, found words, deadlines and collected
 * rewards. The quests themselves sit in the UserInfo profile, while the manager holds the rotation
 * index and the time of the last daily quest. A test calls Initial to start the quests, moves the
 * injected clock with Advance, and uses Restart to see what survives a save and a load. Messages
 * to the player end up in a recorder popup, so their kind, text and picture can be compared. The
 * singletons outlive a test, so the fixture resets them before and after each one.
 */
#include "progression/quests/QuestsManager.h"

#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "data/levels/LevelSaveData.h"
#include "data/popups/TopMessagePopup.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "platform/base/Console.h"
#include "platform/base/WallClock.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "play/sources/ActiveLevel.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace Gridwell {
namespace {

namespace fs = std::filesystem;
using Engine::DateTime;
using Pelkan::Model::QuestEntity;
using Pelkan::Model::QuestType;

// The clock of every fixture begins here, and expected times are offsets from it: the first daily
// quest ends at START plus 2 hours, 12:00.
const DateTime START(2026, 5, 4, 10, 0, 0, 0, Engine::DateTimeKind::Utc);

// Stands for the top-message popup: keeps the kind and the quest text of every message.
class MessageRecorder : public Pelkan::Popup {
public:
	std::string Id() const override { return "TopMessagePopup"; }
	bool HideActiveScreen() const override { return false; }
	// Argument 0 is the kind of message and argument 2 a pair of picture and text pointers. A
	// missing part is stored as an empty string, so the three vectors stay equally long and one
	// index means the same message in each of them.
	void BeforeShow(const Engine::Args& inData) override {
		const auto* kind = Engine::ArgAt<std::string>(inData, 0);
		const auto* info = Engine::ArgAt<QuestInfo>(inData, 2);
		kinds.push_back(kind ? *kind : "");
		texts.push_back(info && info->second ? *info->second : "");
		pictures.push_back(info && info->first ? info->first->name() : "");
	}
	std::vector<std::string> kinds;
	std::vector<std::string> texts;
	std::vector<std::string> pictures;
};

// The quests on an injected UTC clock, over a save folder of their own; a restart keeps only what
// reached the disk.
class QuestsManagerTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-quests-");
		fs::remove_all(folder);
		fs::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		Engine::WallClock::SetSource([this] { return DateTime(now.load(), Engine::DateTimeKind::Utc); });
		NewRun();
		// Level 40 equals the start level that the tests hand to Initial, so quests start unless a
		// test lowers the passed level first.
		UserInfo::Instance().SetPassedLevel(40);
		Engine::GameObject* pages = Engine::GameObject::Create("Pages");
		popups = pages->AddComponent<Pelkan::PopupManager>();
		recorder = Engine::GameObject::Create("TopMessagePopup")->AddComponent<MessageRecorder>();
		popups->popupInfos.push_back({recorder});
		popups->Initial();
	}
	// The clock source captures this fixture, so it has to be reset before the fixture is
	// destroyed.
	void TearDown() override {
		NewRun();
		Engine::WallClock::Reset();
		fs::remove_all(folder);
	}

	// Forgets what the singletons hold in memory but leaves the save folder alone, which is why a
	// load afterwards sees just what was written. A test that wants an empty disk too has to clear
	// the folder itself, as StartWithDaily does.
	static void NewRun() {
		Engine::PreferenceStore::ResetForTests();
		Pelkan::SaveManager::Instance().ResetForTests();
		Quests().ResetForTests();
		UserInfo::Instance().Quests.clear();
	}
	// A restart: the profile and the manager's record are saved, then read back in a fresh run.
	void Restart(QuestsParameters parameters = {true, 48, 40}) {
		// The save has to come before NewRun, which empties the quest list. The profile is
		// registered again afterwards because the reset also covers the save manager. The passed
		// level is carried over by hand and set after ParseData, so the level check in Initial
		// sees the same level as before the restart, whatever the loaded profile holds.
		Pelkan::SaveManager::Instance().Register(&UserInfo::Instance());
		Pelkan::SaveManager::Instance().Save();
		const int passed = UserInfo::Instance().PassedLevel();
		NewRun();
		Pelkan::SaveManager::Instance().Register(&UserInfo::Instance());
		UserInfo::Instance().ParseData(Pelkan::SaveManager::Instance().LoadSave("UserInfo"));
		UserInfo::Instance().SetPassedLevel(passed);
		Quests().Initial(parameters);
	}
	static QuestsManager& Quests() { return QuestsManager::Instance(); }
	// This moves the clock and nothing else; the tests follow it with Restart or QuestExpired to
	// make the manager act on the new time.
	void Advance(double hours) { now += Engine::TimeSpan::FromHours(hours).Ticks(); }
	static std::vector<std::string> Ids() {
		std::vector<std::string> ids;
		for (const QuestEntity& quest : UserInfo::Instance().Quests)
			ids.push_back(quest.Id);
		return ids;
	}
	// The reference points into the profile's quest list, so it must be fetched again after a
	// restart or after quests are added or removed. With no daily quest it throws, which fails the
	// test instead of reading a missing element.
	static QuestEntity& Daily() {
		for (QuestEntity& quest : UserInfo::Instance().Quests)
			if (quest.QuestType == QuestType::Daily)
				return quest;
		throw std::logic_error("no daily quest");
	}
	static std::shared_ptr<ActiveLevel> Level(GameCategory category, PlayMode mode, bool completed) {
		auto level = std::make_shared<ActiveLevel>(category, mode);
		level->levelSaveData = std::make_shared<LevelSaveData>(nlohmann::ordered_json::object());
		level->SetIsCompleted(completed);
		return level;
	}
	void Find(const std::string& word, bool reversed = false,
	          std::shared_ptr<ActiveLevel> level = Level(GameCategory::Crush, PlayMode::Normal, false)) {
		// The event carries the word, the level and the reversed flag in this order. The tests
		// read the progress right after Find returns, so they rely on the handlers having run
		// inside SendEvent.
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::FoundLevelWord(),
		                                           Engine::MakeArgs(word, level, reversed));
		// The recorder stays open; the next message must find it closed.
		popups->_ActivePopups.clear();
	}
	// Issues the daily quest of the given rotation index on a first start.
	void StartWithDaily(int index) {
		// The folder is emptied so that Initial finds no older rotation to read back.
		NewRun();
		fs::remove_all(folder);
		fs::create_directories(folder);
		UserInfo::Instance().SetPassedLevel(40);
		// Initial issues the quest after LastIndex, hence the minus one: for index 3 the stored
		// value is 2, and the quest that comes has the id 5. Index 0 stores -1, the state before
		// any daily quest.
		Quests().Context.LastIndex = index - 1;
		Quests().Initial({true, 48, 40});
	}

	Engine::Scene scene;
	fs::path folder;
	std::atomic<int64_t> now{START.Ticks()};
	Pelkan::PopupManager* popups = nullptr;
	MessageRecorder* recorder = nullptr;
};

TEST_F(QuestsManagerTest, AFirstStartAtTheStartLevelIssuesTheLoginQuestAndTheFirstDailyQuest) {
	Quests().Initial({true, 48, 40});

	ASSERT_TRUE(Quests().HasStart());
	// Id 1 is the login quest. The daily ids run two ahead of the rotation index, so index 0 gives
	// id 2.
	EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2"}));
	EXPECT_EQ(Quests().Context.LastIndex, 0);
	EXPECT_EQ(Quests().Context.LastTime, START);
	const QuestEntity& daily = Daily();
	EXPECT_EQ(daily.Name, "LengthFive");
	EXPECT_EQ(daily.StageDetail->Benchmark, 12);
	EXPECT_EQ(daily.EndTime, START.AddHours(2));
	// GetQuests has its own order, unlike the profile's list, where the login quest stands first;
	// that is why open[1] is the login quest below.
	const auto open = Quests().GetQuests();
	ASSERT_EQ(open.size(), 2u);
	EXPECT_EQ(open[0]->Id, "2") << "the daily quest comes first";
	EXPECT_EQ(Quests().GetContent(*open[1]), "1");
	EXPECT_EQ(Quests().GetContent(*open[0]), "");
	EXPECT_EQ(Quests().GetSaveData().dump(), R"({"LastTime":"2026-05-04 10:00:00","LastIndex":0})");
}

TEST_F(QuestsManagerTest, BelowTheStartLevelNothingStartsAndASaveKeepsTheStoredRotation) {
	// The stored time lies 50 hours back, more than the 48-hour interval, so a daily quest is due
	// as soon as the level allows it.
	Quests().Context = {START.AddHours(-50), 2};
	Pelkan::SaveManager::Instance().Register(&Quests());
	Pelkan::SaveManager::Instance().Save();
	NewRun();
	UserInfo::Instance().SetPassedLevel(39);
	Engine::Console::Capture capture;

	Quests().Initial({true, 48, 40});
	// This save runs while the quests have not started and the manager has issued nothing. It must
	// not replace the stored index 2 with a fresh one; the quest with id 5, which is index 3,
	// proves below that it did not.
	Pelkan::SaveManager::Instance().Save();

	EXPECT_FALSE(Quests().HasStart());
	EXPECT_TRUE(UserInfo::Instance().Quests.empty());
	EXPECT_TRUE(capture.Contains("没有达到任务启用的关卡等级:40"));
	// The next completed level reaches 40 in the same run: the rotation goes on from the stored index.
	UserInfo::Instance().SetPassedLevel(40);
	Quests().Initial({true, 48, 40});
	EXPECT_TRUE(Quests().HasStart());
	EXPECT_EQ(Daily().Id, "5");
	// And a later run reads it back too.
	Restart();
	EXPECT_EQ(Quests().Context.LastIndex, 3);
}

TEST_F(QuestsManagerTest, ANewDailyQuestWaitsForTheRenewIntervalAndGoesOnWithTheRotation) {
	Quests().Initial({true, 48, 40});
	// At 47 hours the first daily quest is long past its 2-hour deadline, yet the interval,
	// counted from its issue, still lacks an hour.
	Advance(47);
	Engine::Console::Capture capture;
	Restart();
	EXPECT_EQ(Ids(), (std::vector<std::string>{"1"})) << "the expired quest left and no new one came";
	EXPECT_TRUE(capture.Contains("距离上次完成任务时间不足48小时,不加入新的任务"));

	// Exactly 48 hours is enough, so the interval's bound is inclusive. The refused start an hour
	// earlier must not have moved the saved time, or the wait would begin again.
	Advance(1);
	Restart();
	EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "3"}));
	EXPECT_EQ(Daily().Name, "FindITLWords");
	// Five daily quests take turns: after id 6, at index 4, the rotation returns to index 0 and id
	// 2.
	for (const char* expected : {"4", "5", "6", "2"}) {
		Advance(48);
		Restart();
		EXPECT_EQ(Daily().Id, expected);
	}
	// The valid time is in hours, matching the end time of START plus 2 hours that the first start
	// gave this same quest.
	EXPECT_EQ(Daily().ValidTime, 2);
}

// A run with the clock far ahead saved its time then; back on a true clock, a saved time beyond a day ahead
// counts as now, while one a few hours ahead stands.
TEST_F(QuestsManagerTest, ASavedQuestTimeFarAheadCountsAsNow) {
	// A time a year ahead is replaced by now, so the next quest comes after 48 hours. A time 12
	// hours ahead is kept, so the wait is 12 + 48 = 60 hours and nothing is logged.
	const struct {
		double hoursAhead;
		double hoursToNextQuest;
		bool said;
	} cases[] = {{24.0 * 365, 48, true}, {12, 60, false}};
	const auto dailies = [] {
		return std::count_if(UserInfo::Instance().Quests.begin(), UserInfo::Instance().Quests.end(),
		                     [](const QuestEntity& quest) { return quest.QuestType == QuestType::Daily; });
	};
	for (const auto& c : cases) {
		StartWithDaily(1);
		// That run's daily quest is done and gone, its time saved ahead.
		std::erase_if(UserInfo::Instance().Quests,
		              [](const QuestEntity& quest) { return quest.QuestType == QuestType::Daily; });
		// The clock keeps the hours added by the previous case, so the saved time is counted from
		// the current clock and not from START.
		Quests().Context.LastTime = DateTime(now.load(), Engine::DateTimeKind::Utc).AddHours(c.hoursAhead);
		// The manager has to be registered for the save inside Restart to write the changed time.
		Pelkan::SaveManager::Instance().Register(&Quests());
		Engine::Console::Capture capture;
		Restart();
		EXPECT_EQ(capture.Contains("is ahead of now; counted as now"), c.said) << c.hoursAhead;
		// One hour before the expected moment there must be no daily quest, and one hour later
		// exactly one; together the two checks pin the length of the wait.
		Advance(c.hoursToNextQuest - 1);
		Restart();
		EXPECT_EQ(dailies(), 0) << c.hoursAhead;
		Advance(1);
		Restart();
		EXPECT_EQ(dailies(), 1) << c.hoursAhead;
	}
}

TEST_F(QuestsManagerTest, WhileTheTournamentRunsNoDailyQuestIsIssuedAndTheLoginQuestStillWorks) {
	Engine::Console::Capture capture;
	// The first parameter switches daily quests; with false the login quest is issued alone.
	Quests().Initial({false, 48, 40});

	EXPECT_EQ(Ids(), (std::vector<std::string>{"1"}));
	EXPECT_TRUE(capture.Contains("不可添加今日任务"));
	// One login is enough to finish the first login stage, and the global check then reports a
	// completed stage.
	EXPECT_TRUE(Quests().AddProgress(Pelkan::TriggerId::Login(), 1, nullptr));
	EXPECT_TRUE(Quests().CheckGlobalStageCompletedStatus());
}

TEST_F(QuestsManagerTest, APassedDeadlineRemovesAQuestOnlyWhenNothingWaitsForCollection) {
	Quests().Initial({true, 48, 40});
	// The benchmark is 12, so 11 plus the one added next completes the stage before the deadline
	// passes.
	Daily().StageDetail->CurrentValue = 11;
	Daily().AddProgress(1);
	// Three hours is past the 2-hour end, so without the uncollected reward the restart would have
	// dropped the quest.
	Advance(3);
	Restart();
	ASSERT_EQ(Ids(), (std::vector<std::string>{"1", "2"})) << "the completed stage waits";
	EXPECT_FALSE(Daily().IsOver());

	// Collected: the next start removes it.
	Daily().Collect();
	// The quest leaves the list within this call; no restart is needed.
	Quests().AfterCollectReward(Daily());
	EXPECT_EQ(Ids(), (std::vector<std::string>{"1"}));

	// An open stage at the deadline: the deadline task's completion takes it out.
	Advance(48);
	Restart();
	ASSERT_EQ(Ids(), (std::vector<std::string>{"1", "3"}));
	std::vector<std::string> expired;
	// The callback copies the id instead of keeping the pointer, because the quest leaves the
	// profile's list as it expires.
	Quests().QuestExpiredAction.Add(Engine::Delegate<QuestEntity*>(
	    std::function<void(QuestEntity*)>([&expired](QuestEntity* quest) { expired.push_back(quest->Id); })));
	Advance(2);
	Quests().QuestExpired("3");
	EXPECT_EQ(Ids(), (std::vector<std::string>{"1"}));
	EXPECT_EQ(expired, std::vector<std::string>{"3"});
}

TEST_F(QuestsManagerTest, AFoundWordAdvancesTheFirstBoundTriggerOnlyInTheMainGamesNormalOpenLevels) {
	struct Case {
		const char* name;
		int dailyIndex;
		std::string word;
		bool reversed;
		GameCategory category;
		PlayMode mode;
		bool completed;
		int progress;
	};
	// TREES has five letters and starts with T, so it fits more than one trigger; what counts is
	// the trigger of the daily quest in hand. At index 0 it advances the length quest, at index 1
	// the one for first letters, and at index 2 it needs the reversed flag.
	const Case cases[] = {
	    {"five letters, daily LengthFive", 0, "TREES", false, GameCategory::Crush, PlayMode::Normal, false, 1},
	    {"five letters starting with T, daily ITL", 1, "TREES", false, GameCategory::Crush, PlayMode::Normal, false, 1},
	    {"reversed five letters, daily Reverse", 2, "TREES", true, GameCategory::Crush, PlayMode::Normal, false, 1},
	    {"not reversed, daily Reverse", 2, "TREES", false, GameCategory::Crush, PlayMode::Normal, false, 0},
	    {"O word, daily OQW", 3, "OWL", false, GameCategory::Crush, PlayMode::Normal, false, 1},
	    {"M word, daily AGM", 4, "MOON", false, GameCategory::Crush, PlayMode::Normal, false, 1},
	    {"I word, daily AGM", 4, "ICE", false, GameCategory::Crush, PlayMode::Normal, false, 0},
	    {"daily puzzle", 0, "TREES", false, GameCategory::Crush, PlayMode::DailyChallenge, false, 0},
	    {"quotes", 0, "TREES", false, GameCategory::Quotes, PlayMode::Normal, false, 0},
	    {"completed level", 0, "TREES", false, GameCategory::Crush, PlayMode::Normal, true, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		StartWithDaily(c.dailyIndex);
		// The flag is set beforehand to tell two kinds of no progress apart. A word that is
		// considered but does not fit clears it, as TREES not reversed does for the Reverse quest.
		// A word from a daily puzzle, a quotes level or a completed level is dropped earlier and
		// leaves it true.
		Quests().QuestProgressChanged = true;
		Find(c.word, c.reversed, Level(c.category, c.mode, c.completed));
		EXPECT_EQ(Daily().StageDetail->CurrentValue, c.progress);
		const bool ignored = c.mode != PlayMode::Normal || c.category != GameCategory::Crush || c.completed;
		EXPECT_EQ(Quests().QuestProgressChanged, ignored || c.progress == 1) << "ignored words leave the flag alone";
	}
}

TEST_F(QuestsManagerTest, TheDailyQuestTellsThirtyAndSixtyPercentAndItsCompletion) {
	Quests().Initial({true, 48, 40});
	std::vector<int> messageAt;
	for (int word = 1; word <= 12; ++word) {
		// Comparing the number of messages before and after each word shows which word caused one.
		const size_t before = recorder->kinds.size();
		Find("TREES");
		if (recorder->kinds.size() > before)
			messageAt.push_back(word);
	}
	// Of 12 words, 30 percent is 3.6 and 60 percent is 7.2, so the thresholds are first reached at
	// words 4 and 8. Each is told once, not again with every later word.
	EXPECT_EQ(messageAt, (std::vector<int>{4, 8, 12}));
	EXPECT_EQ(recorder->kinds, (std::vector<std::string>{"QuestThirtyPercent", "QuestSixtyPercent", "QuestCompleted"}));
	ASSERT_EQ(recorder->pictures.size(), 3u);
	EXPECT_EQ(recorder->pictures.back(), "FiveLength");
	EXPECT_TRUE(Daily().CanCollect());
	EXPECT_FALSE(Daily().EnableTimer) << "a completed daily quest no longer counts down";
	// The quests issued here are the login quest and the one for five letters, so no quest is
	// bound to this trigger and AddProgress returns false.
	EXPECT_FALSE(Quests().AddProgress(Pelkan::TriggerId::WordStartWithITL(), 1, nullptr));
}

TEST_F(QuestsManagerTest, AChestDayCompletesTheSecondLoginStage) {
	Quests().Initial({false, 48, 40});
	QuestEntity& login = UserInfo::Instance().Quests.front();
	// Stages count from 0, so this is the second one, with the first already collected. Its value
	// is 2, and the single login added below brings it to the 3 that completes it and that the
	// message shows.
	login.StageDetail->CurrentStage = 1;
	login.StageDetail->CollectIndex = 1;
	login.StageDetail->CurrentValue = 2;
	int changed = 0;

	EXPECT_TRUE(Quests().AddProgress(Pelkan::TriggerId::Login(), 1, [&changed] { ++changed; }));

	EXPECT_EQ(changed, 1);
	EXPECT_EQ(login.StageDetail->CurrentStage, 2);
	EXPECT_EQ(recorder->kinds, std::vector<std::string>{"QuestCompleted"});
	EXPECT_EQ(recorder->pictures, std::vector<std::string>{"Login"});
	EXPECT_EQ(recorder->texts, std::vector<std::string>{"3"});
	// CurrentStage has moved to 2 while CollectIndex is still 1, so one finished stage waits for
	// its reward.
	EXPECT_TRUE(login.CanCollect());
	// These values fit steps of ten from stage 6 on: 20 at stage 6, 30 at stage 7, and 20 + 4 * 10
	// = 60 at stage 10.
	EXPECT_EQ(QuestsManager::CalculateStageNumber(6), 20);
	EXPECT_EQ(QuestsManager::CalculateStageNumber(7), 30);
	EXPECT_EQ(QuestsManager::CalculateStageNumber(10), 60);
}

} // namespace
} // namespace Gridwell
