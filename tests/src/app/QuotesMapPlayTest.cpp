#include "Launch.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "app/UIController.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/Toast.h"
#include "core/themes/KvButton.h"
#include "data/levels/LevelData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "modes/maps/QuotesButton.h"
#include "modes/maps/QuotesLevelItemUI.h"
#include "modes/maps/QuotesLevelMapPopup.h"
#include "modes/maps/QuotesLevelMapUI.h"
#include "modes/maps/UnlockQuotesGamePopup.h"
#include "modes/quotes/QuotesGameHandler.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/GameBase.h"
#include "play/view/GamePage.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

// The quotes map through the composed game, tapped where the player taps.
class QuotesMapPlayTest : public QuillTest::LaunchTest {
protected:
	QuotesMapPlayTest() : LaunchTest("quill-quotesmap-play-") {}

	// A first launch that leaves a saved profile at the passed level, without ads and Home's guides.
	void SeedProfile(int passed) {
		Json seeded = InChild([&] {
			Launch launch(folder, QuillTest::WithoutTournamentOptions());
			launch.RunUntilHome();
			launch.Settle(1);
			UserInfo& user = UserInfo::Instance();
			user.SetPassedLevel(passed);
			user.SetRemoveAds(true);
			QuillTest::SkipHomeGuides();
			// The daily chests would open over Home and the level-complete page ahead of the quotes' unlock.
			QuillTest::SkipDailyChests();
			user.GuidContext().HasTipQuotesMapOperateGuide = passed > 10;
			Pelkan::SaveManager::Instance().Save();
			return Json{{"passed", user.PassedLevel()}};
		});
		ASSERT_EQ(seeded["passed"], passed) << seeded.dump();
	}
};

QuotesLevelMapPopup* Map() {
	return static_cast<QuotesLevelMapPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("QuotesLevelMapPopup"));
}

QuotesLevelItemUI* SlotOf(int level) {
	for (QuotesLevelMapUI* sub : Map()->SubMapsInContent())
		for (QuotesLevelItemUI* slot : sub->slots)
			if (slot->Data && slot->Data->GameLevelNumber == level && !slot->_GiftFlag)
				return slot;
	return nullptr;
}

// Renders the next frame to a file of the test folder, kept in $QUILL_SHOT_DIR when that is set.
bool Shoot(Launch& launch, const std::filesystem::path& file) {
	launch.App().RequestScreenshot(file.string());
	launch.Frame();
	if (const char* keep = std::getenv("QUILL_SHOT_DIR"))
		std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(),
		                           std::filesystem::copy_options::overwrite_existing);
	return launch.App().LastScreenshotWritten();
}

// The quote level the game screen plays, 0 when it shows none.
int QuoteOnScreen() {
	auto* page = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
	auto level = QuotesGameHandler::Instance().CurrentActiveLevel();
	if (!page || !page->quotesGame || !page->quotesGame->gameObject()->ActiveInHierarchy() || !level)
		return 0;
	return level->CurrentLevelNumber();
}

bool HasQuotesView() {
	auto* page = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
	return page && page->quotesGame;
}

// What the word-search view does with the last word of a first completion, then the page.
void CompleteLikeTheView() {
	GameController& controller = *GameController::Instance();
	std::shared_ptr<ActiveLevel> level = controller.CurrentActiveLevel();
	level->SetIsCompleted(true);
	if (controller.PassedLevel() < level->CurrentLevelNumber())
		controller.SetPassedLevel(level->CurrentLevelNumber());
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::LevelCompelted(), Engine::MakeArgs(level, true));
	auto data = std::make_shared<LevelCompletedData>();
	data->Level = level;
	data->IsFirstCompleted = true;
	data->FoundWords = level->levelData->Words;
	Pelkan::ScreenManager::Instance()->Show("LevelCompletePage", Engine::MakeArgs(data));
}

// The problems of a launch beyond two that these plays meet by design: Home asks for the daily reward
// popup, which is not in the scene yet, and a level completed without a cloud check cannot sync.
std::vector<std::string> Unexpected(const Launch& launch) {
	std::vector<std::string> left;
	for (const std::string& line : QuillTest::UnexpectedProblems(launch.Problems()))
		if (line.find("DailyRewardPopup") == std::string::npos &&
		    line.find("没有完成数据检查,无法同步数据到云端") == std::string::npos)
			left.push_back(line);
	return left;
}

// Waits up to maxSeconds for the popup; false when it never opened.
bool WaitForPopup(Launch& launch, const std::string& id, double maxSeconds) {
	for (int frame = 0; frame < maxSeconds * 60; ++frame) {
		if (Pelkan::PopupManager::Instance()->CheckPopupIsActive(id))
			return true;
		launch.Frame();
	}
	return false;
}

TEST_F(QuotesMapPlayTest, LevelElevenOpensTheQuotesWhoseMapStartsLevelOne) {
	SeedProfile(10);
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		QuillTest::WallClockOnTheManualClock();
		launch.RunUntilHome();
		launch.Settle(1);
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		launch.Tap(home->playButton->gameObject());
		launch.Settle(1.5);
		const int played = GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber();
		CompleteLikeTheView();
		auto* popups = Pelkan::PopupManager::Instance();
		const bool unlockShown = WaitForPopup(launch, "UnlockQuotesGamePopup", 10);
		launch.Settle(1);
		const bool unlockShot = Shoot(launch, folder / "quotes-unlock-game.png");
		auto* unlock = static_cast<UnlockQuotesGamePopup*>(popups->GetPopupById("UnlockQuotesGamePopup"));
		launch.Tap(unlock->okButton);
		launch.Settle(2);
		const std::string screen = launch.CurrentScreen();
		const bool mapOpen = popups->CheckPopupIsActive("QuotesLevelMapPopup");
		const bool guide = Map()->guideMask->ActiveSelf();
		const bool guideShot = Shoot(launch, folder / "quotes-map-guide.png");

		// Level 6 waits for regular level 20; level 1 starts.
		Json looks = Json::object();
		for (int level : {1, 2, 5, 6}) {
			QuotesLevelItemUI* slot = SlotOf(level);
			looks[std::to_string(level)] = slot ? Json{{"mask", slot->maskImage->gameObject()->ActiveSelf()},
			                                           {"lock", slot->levelLockIcon->ActiveSelf()},
			                                           {"lotus", slot->lotus->ActiveSelf()}}
			                                    : Json();
		}
		if (!SlotOf(1) || !SlotOf(6)) {
			Json lines = Json::array();
			for (const auto& line : launch.Lines())
				if (line.find("LevelComplete") != std::string::npos || line.find("PopupManager") != std::string::npos)
					lines.push_back(line);
			return Json{{"unlockShown", unlockShown}, {"mapOpen", mapOpen}, {"screen", screen}, {"noSlots", true},
			            {"played", played},           {"lines", lines}};
		}
		Map()->ClearGuide();
		// Level 6 lies above the screen: the finger pushes the path down first.
		const Engine::Vector2 from{540, 600};
		QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, from);
		launch.Frame();
		for (int step = 1; step <= 10; ++step) {
			QuillTest::FeedMouse(SDL_MOUSEMOTION, from + Engine::Vector2{0, -50.0f * static_cast<float>(step)});
			launch.Frame();
		}
		QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, from + Engine::Vector2{0, -500});
		launch.Settle(1.5);
		launch.Tap(SlotOf(6)->button->gameObject());
		launch.Frame();
		const std::string toast = Pelkan::Toast::Instance()->displayText->text();
		launch.Settle(3);
		const bool mapShot = Shoot(launch, folder / "quotes-map.png");
		Map()->StartCoroutine(Map()->GotoSpecialLevel(1540, nullptr, false));
		launch.Settle(1);
		const bool topShot = Shoot(launch, folder / "quotes-map-top.png");
		Map()->StartCoroutine(Map()->GotoSpecialLevel(0, nullptr, true));
		launch.Settle(1);
		launch.Tap(SlotOf(1)->button->gameObject());
		launch.Settle(2);
		return Json{{"played", played},
		            {"quoteOnScreen", QuoteOnScreen()},
		            {"quotesView", HasQuotesView()},
		            {"finalScreen", launch.CurrentScreen()},
		            {"unlockShown", unlockShown},
		            {"shots", {unlockShot, guideShot, mapShot, topShot}},
		            {"screen", screen},
		            {"mapOpen", mapOpen},
		            {"guide", guide},
		            {"looks", looks},
		            {"toast", toast},
		            {"requested", launch.Logged("地图页面选择的关卡:1")},
		            {"gameAsked", launch.Logged("进入游戏,来源:QuotesLevelMapPopup,类别:Quotes")},
		            {"mapClosed", !popups->CheckPopupIsActive("QuotesLevelMapPopup")},
		            {"problems", Unexpected(launch)}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["played"], 11);
	EXPECT_TRUE(seen["unlockShown"].get<bool>()) << "level 11 opens the quotes";
	EXPECT_EQ(seen["shots"], (Json{true, true, true, true}));
	EXPECT_EQ(seen["screen"], "Home");
	EXPECT_TRUE(seen["mapOpen"].get<bool>()) << "OK brings Home with the map open";
	EXPECT_TRUE(seen["guide"].get<bool>()) << "the first visit points at level 1";
	EXPECT_EQ(seen["looks"]["1"], (Json{{"mask", false}, {"lock", false}, {"lotus", true}}));
	EXPECT_EQ(seen["looks"]["2"], (Json{{"mask", true}, {"lock", false}, {"lotus", false}}));
	EXPECT_EQ(seen["looks"]["5"], (Json{{"mask", true}, {"lock", false}, {"lotus", false}}));
	EXPECT_EQ(seen["looks"]["6"], (Json{{"mask", true}, {"lock", true}, {"lotus", false}}));
	EXPECT_EQ(seen["toast"], "Complete Regular Mode Level 20 To Unlock");
	EXPECT_TRUE(seen["requested"].get<bool>());
	EXPECT_TRUE(seen["gameAsked"].get<bool>()) << "level 1 goes to the game screen as a quotes level";
	EXPECT_TRUE(seen["mapClosed"].get<bool>());
	if (seen["quotesView"].get<bool>()) {
		EXPECT_EQ(seen["finalScreen"], "Game");
		EXPECT_EQ(seen["quoteOnScreen"], 1);
		EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"].dump(1);
	} else {
		// Until the quotes view is in the scene, the game screen turns the quote level away and goes Home.
		EXPECT_EQ(seen["finalScreen"], "Home");
		ASSERT_EQ(seen["problems"].size(), 1u) << seen["problems"].dump(1);
		EXPECT_NE(
		    seen["problems"][0].get<std::string>().find("[ERROR][GamePage] 类别Quotes-模式Normal没有可用的游戏界面"),
		    std::string::npos);
	}
}

} // namespace
} // namespace Gridwell
