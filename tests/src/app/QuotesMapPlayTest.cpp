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
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/game/GameRecords.h"
#include "play/sources/ActiveLevel.h"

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

TEST_F(QuotesMapPlayTest, LevelElevenOpensTheQuotesWhoseMapStartsLevelOne) {
	Json seen = InChild([&] {
		Launch launch(folder, QuillTest::WithoutTournamentOptions());
		QuillTest::WallClockOnTheManualClock();
		launch.RunUntilHome();
		UserInfo::Instance().SetRemoveAds(true);
		UserInfo::Instance().SetPassedLevel(10);
		QuillTest::SkipHomeGuides();
		UserInfo::Instance().GuidContext().HasTipQuotesMapOperateGuide = false;
		launch.Settle(1);
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		launch.Tap(home->playButton->gameObject());
		launch.Settle(1.5);
		const int played = GameController::Instance()->CurrentActiveLevel()->CurrentLevelNumber();
		CompleteLikeTheView();
		launch.Settle(2.5);
		auto* popups = Pelkan::PopupManager::Instance();
		const bool unlockShown = popups->CheckPopupIsActive("UnlockQuotesGamePopup");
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
		Map()->ClearGuide();
		launch.Tap(SlotOf(6)->button->gameObject());
		launch.Frame();
		const std::string toast = Pelkan::Toast::Instance()->displayText->text();
		launch.Settle(3);
		const bool mapShot = Shoot(launch, folder / "quotes-map.png");
		launch.Tap(SlotOf(1)->button->gameObject());
		launch.Settle(1);
		return Json{{"played", played},
		            {"unlockShown", unlockShown},
		            {"shots", {unlockShot, guideShot, mapShot}},
		            {"screen", screen},
		            {"mapOpen", mapOpen},
		            {"guide", guide},
		            {"looks", looks},
		            {"toast", toast},
		            {"requested", launch.Logged("地图页面选择的关卡:1")},
		            {"gameAsked", launch.Logged("进入游戏,来源:QuotesLevelMapPopup,类别:Quotes")},
		            {"mapClosed", !popups->CheckPopupIsActive("QuotesLevelMapPopup")},
		            {"problems", QuillTest::UnexpectedProblems(launch.Problems())}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["played"], 11);
	EXPECT_TRUE(seen["unlockShown"].get<bool>()) << "level 11 opens the quotes";
	EXPECT_EQ(seen["shots"], (Json{true, true, true}));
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
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"].dump(1);
}

} // namespace
} // namespace Gridwell
