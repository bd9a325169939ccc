#include "Launch.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "app/UIController.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/ViewKit.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "platform/device/PreferenceStore.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "play/game/GameRecords.h"
#include "play/sources/ActiveLevel.h"
#include "progression/complete/LevelCompletePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

// Plays through the composed game from a level on the "Game" screen to the level-complete page and on, the
// completion being made the way the word-search view makes it.
class LevelCompletePlayTest : public QuillTest::LaunchTest {
protected:
	LevelCompletePlayTest() : LaunchTest("quill-complete-play-") {}
};

LevelCompletePage* Page() {
	return static_cast<LevelCompletePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("LevelCompletePage"));
}

// Home's play button, then the board of the next level.
void OpenGame(Launch& launch) {
	auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
	launch.Tap(home->playButton->gameObject());
	launch.Settle(1.5);
}

// What the view does when the last word is found: the level is completed and passed, "LevelCompelted" goes
// out, the copies of the hint and word list land in the page's container, and the page shows.
// A replay is a level completed before.
std::shared_ptr<LevelCompletedData> CompleteLikeTheView(bool replay, bool withWordList = true) {
	GameController& controller = *GameController::Instance();
	std::shared_ptr<ActiveLevel> level = controller.CurrentActiveLevel();
	if (replay)
		level->SetIsCompleted(true);
	const bool first = !level->IsCompleted();
	level->SetIsCompleted(true);
	if (first && controller.PassedLevel() < level->CurrentLevelNumber())
		controller.SetPassedLevel(level->CurrentLevelNumber());
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, first));
	Engine::GameObject* container = UIController::Instance()->levelCompletePageWordsContainer;
	if (withWordList) {
		ViewKit::Rect("HintCopy", container, {0.5f, 0}, {0, 370}, {1000, 70});
		ViewKit::Rect("WordListCopy", container, {0.5f, 0}, {0, 560}, {1000, 300})->AddComponent<Engine::CanvasGroup>();
	}
	auto data = std::make_shared<LevelCompletedData>();
	data->Level = level;
	data->IsFirstCompleted = first;
	data->FoundWords = level->levelData->Words;
	Pelkan::ScreenManager::Instance()->Show("LevelCompletePage", Engine::MakeArgs(data));
	return data;
}

// Seconds from now until the Next button shows and until it takes presses; -1 when it never did.
Json NextTimes(Launch& launch, double maxSeconds) {
	double shown = -1, interactable = -1;
	EdgeLightButton* next = Page()->playNextButton;
	for (int frame = 1; frame <= maxSeconds * 60 && interactable < 0; ++frame) {
		launch.Frame();
		if (shown < 0 && next->ActiveSelf())
			shown = frame / 60.0;
		if (interactable < 0 && next->ActiveSelf() && next->Interactable())
			interactable = frame / 60.0;
	}
	return Json{{"shown", shown}, {"interactable", interactable}};
}

// The page and the piggy bank log no error; their warnings are the expected ones of the play.
void ExpectNoPageErrors(const Json& problems) {
	for (const auto& line : problems) {
		const std::string text = line.get<std::string>();
		for (const char* tag : {"[ERROR][LevelCompletePage]", "[ERROR][PiggyBank", "[ERROR][RewardInCategory"})
			EXPECT_EQ(text.find(tag), std::string::npos) << text;
	}
}

TEST_F(LevelCompletePlayTest, AReplayShowsNextAfterItsWaitsAndNextSavesAndOpensTheFollowingLevel) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		UserInfo::Instance().SetRemoveAds(true);
		UserInfo::Instance().SetPassedLevel(3);
		launch.Settle(1);
		OpenGame(launch);
		const int played = GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber();
		CompleteLikeTheView(true);
		Json times = NextTimes(launch, 5);
		const std::string caption = Page()->playNextButton->Text();
		Engine::PreferenceStore::SetString("Game_Full_Data", "");
		launch.Tap(Page()->playNextButton->gameObject());
		// A second press in the same show changes nothing.
		Page()->PlayNext(false);
		launch.Settle(1);
		Engine::GameObject* container = UIController::Instance()->levelCompletePageWordsContainer;
		return Json{{"played", played},
		            {"times", times},
		            {"caption", caption},
		            {"screen", launch.CurrentScreen()},
		            {"level", GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber()},
		            {"saved", !Engine::PreferenceStore::GetString("Game_Full_Data", "").empty()},
		            {"rows", container->ChildCount()},
		            {"backgroundShown", container->GetChild(0)->ActiveSelf()},
		            {"cloudCheckAsked", launch.Logged("没有完成数据检查,无法同步数据到云端")},
		            {"problems", launch.Problems()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	const int played = seen["played"];
	EXPECT_NEAR(seen["times"]["shown"].get<double>(), 1.1, 0.03) << seen["times"];
	EXPECT_NEAR(seen["times"]["interactable"].get<double>(), 1.8, 0.03) << seen["times"];
	EXPECT_EQ(seen["caption"], "LEVEL " + std::to_string(played + 1));
	EXPECT_EQ(seen["screen"], "Game");
	EXPECT_EQ(seen["level"], played + 1);
	EXPECT_TRUE(seen["saved"].get<bool>());
	EXPECT_EQ(seen["rows"], 1) << "only the page's own background stays";
	EXPECT_FALSE(seen["backgroundShown"].get<bool>());
	EXPECT_TRUE(seen["cloudCheckAsked"].get<bool>()) << "no cloud check in this run: a new one is asked for";
	ExpectNoPageErrors(seen["problems"]);
}

} // namespace
} // namespace Gridwell
