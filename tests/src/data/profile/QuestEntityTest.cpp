/*
 * Checks how a quest moves through its stages: progress completes stages, completed stages wait
 * for their reward to be collected, and the whole quest survives a trip through JSON. StageDetail
 * holds the count and the current stage, and targets are either a fixed step per stage or come
 * from the login formula. AddProgress moves the stage forward, while Collect hands out rewards
 * separately and one stage at a time.
 */
#include "data/profile/QuestEntity.h"

#include "platform/base/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Pelkan::Model {
namespace {

using Json = nlohmann::ordered_json;

QuestEntity Quest(QuestEntity::QuestStage stage) {
	QuestEntity quest;
	quest.Name = "Test";
	quest.Describe = "Find {0} words";
	quest.StageDetail = stage;
	return quest;
}

// Gives no fixed target but a type and a method name, which select the login formula tested at the
// end.
QuestEntity::QuestStage Login() {
	return QuestEntity::QuestStage(1000, "Gridwell.QuestsManager", "CalculateStageNumber");
}

TEST(QuestEntity, ProgressCompletesStagesAndCarriesOver) {
	struct Case {
		const char* name;
		QuestEntity::QuestStage stage;
		int value;
		int add;
		bool completed;
		int stageAfter;
		int valueAfter;
	};
	// The login case starts at 0 and adds 4, passing the targets 1 and 3 but not 5, so the stage
	// becomes 2 and the value stays 4. In the last case 11 + 5 would be 16, but completing the
	// final stage caps the value at 12.
	const std::vector<Case> cases = {
	    {"reaching the target exactly", QuestEntity::QuestStage(2, 12, 0), 11, 1, true, 1, 12},
	    {"below the target", QuestEntity::QuestStage(1, 5, 0), 1, 3, false, 0, 4},
	    {"one call through two login stages", Login(), 0, 4, true, 2, 4},
	    {"a last stage completed", QuestEntity::QuestStage(1, 12, 0), 11, 5, true, 1, 12},
	};
	for (const Case& item : cases) {
		SCOPED_TRACE(item.name);
		QuestEntity quest = Quest(item.stage);
		quest.StageDetail->CurrentValue = item.value;
		EXPECT_EQ(quest.AddProgress(item.add), item.completed);
		EXPECT_EQ(quest.StageDetail->CurrentStage, item.stageAfter);
		EXPECT_EQ(quest.StageDetail->CurrentValue, item.valueAfter);
	}
	// Already past its only stage, so progress is refused with a log line.
	QuestEntity done = Quest(QuestEntity::QuestStage(1, 12, 1));
	Engine::Console::Capture capture;
	EXPECT_FALSE(done.AddProgress(1));
	EXPECT_TRUE(capture.Contains("不再增加进度"));
}

TEST(QuestEntity, ATargetAlreadyReachedTakesNoProgress) {
	for (QuestEntity::QuestStage stage :
	     {QuestEntity::QuestStage(1000, 0, 0), QuestEntity::QuestStage(1000, "Gridwell.Other", "CalculateStageNumber"),
	      QuestEntity::QuestStage(1000, "Gridwell.QuestsManager", "Other")}) {
		QuestEntity quest = Quest(stage);
		Engine::Console::Capture capture;
		EXPECT_FALSE(quest.AddProgress(5));
		EXPECT_EQ(quest.StageDetail->CurrentStage, 0) << "no stage, let alone a thousand";
		EXPECT_EQ(quest.StageDetail->CurrentValue, 0);
		EXPECT_TRUE(capture.Contains("[ERROR]"));
	}
}

TEST(QuestEntity, AStageWaitingForCollectionKeepsTheQuestOpen) {
	QuestEntity quest = Quest(QuestEntity::QuestStage(3, 5, 0));
	quest.StageDetail->Reward = {{"Coin", 50}, {"Search", 1}};
	// Already expired, so only rewards still waiting can keep the quest open.
	quest.EndTime = Engine::DateTime::UtcNow().AddHours(-1);
	// With 5 per stage, 11 passes the targets 5 and 10, which leaves two stages to collect and the
	// third at 1.
	quest.AddProgress(11);
	EXPECT_EQ(quest.StageDetail->CurrentStage, 2);
	EXPECT_EQ(quest.StageDetail->DisplayValue(), 5) << "a completed, uncollected stage shows full";
	EXPECT_EQ(quest.StageDetail->DisplayTotal(), 5);
	EXPECT_FALSE(quest.IsOver());
	EXPECT_EQ(quest.Collect(), (std::map<std::string, int>{{"Coin", 50}, {"Search", 1}}));
	// Collecting moves the display to the next waiting stage, whose target is the running total
	// 10.
	EXPECT_EQ(quest.StageDetail->DisplayTotal(), 10);
	EXPECT_FALSE(quest.IsOver());
	quest.Collect();
	// Both rewards are gone, so a third call gives nothing. The unfinished third stage does not
	// keep an expired quest open.
	EXPECT_TRUE(quest.Collect().empty());
	EXPECT_TRUE(quest.IsOver());
	EXPECT_EQ(quest.GetCurrentQuestsStage(), std::nullopt);
}

TEST(QuestEntity, TheSavedFormRoundTripsAndMissingMembersKeepTheirDefaults) {
	QuestEntity quest = Quest(Login());
	quest.QuestType = QuestType::Daily;
	quest.Id = "2";
	quest.TrigerId = 3;
	quest.EndTime = Engine::DateTime(2026, 12, 27, 10, 30, 0, 0, Engine::DateTimeKind::Utc);
	quest.StageDetail->Reward = {{"Coin", 50}};
	quest.AddProgress(2);
	const Json saved = quest.ToJson();
	EXPECT_EQ(saved["EndTime"], "2026-12-27T10:30:00Z");
	EXPECT_EQ(saved["BeginTime"], nullptr);
	EXPECT_EQ(saved["QuestType"], "Daily");
	// Compared through JSON, so a member lost in either direction shows up as a difference.
	EXPECT_EQ(QuestEntity::FromJson(saved).ToJson(), saved);

	// Only the id and the number of stages are present, so the values checked below are defaults.
	// Input that is no JSON object is rejected with an exception.
	const QuestEntity sparse = QuestEntity::FromJson(Json::parse(R"({"Id":"1","StageDetail":{"TotalStage":3}})"));
	EXPECT_EQ(sparse.ValidTime, 2);
	EXPECT_TRUE(sparse.ShowInGame);
	EXPECT_EQ(sparse.QuestType, QuestType::Common);
	EXPECT_TRUE(sparse.StageDetail->UseDefaultFormula);
	EXPECT_THROW(QuestEntity::FromJson(Json::array()), std::invalid_argument);
}

TEST(QuestEntity, LoginTargetsCountChestDays) {
	const std::vector<int> expected = {1, 3, 5, 7, 10, 15, 20, 30, 40, 50, 60};
	for (int s = 0; s < static_cast<int>(expected.size()); ++s) {
		EXPECT_EQ(QuestEntity::LoginStageTarget(s), expected[static_cast<size_t>(s)]) << s;
	}
	// The login quest's description shows the target of the stage in progress.
	QuestEntity quest = Quest(Login());
	// One step completes the first stage, whose target is 1, so the description is filled with 3,
	// the second target.
	quest.AddProgress(1);
	EXPECT_EQ(quest.GetLatestCompletedStage()->first, "Find 3 words");
}

} // namespace
} // namespace Pelkan::Model
