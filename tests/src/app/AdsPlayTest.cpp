#include "GridPlay.h"
#include "Launch.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "app/UIController.h"
#include "core/controls/EdgeLightButton.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/hub/CommHelper.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "economy/rewards/CoinController.h"
#include "economy/rewards/CollectSingleRewardPopup.h"
#include "economy/rewards/OfferPopups.h"
#include "economy/rewards/SingleRewardPopup.h"
#include "economy/store/StoreButton.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/AdSdk.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/sources/ActiveLevel.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "play/view/ToolButtonUI.h"
#include "tests/support/HeadlessUi.h"

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::AdPanels;
using QuillTest::AdvanceAds;
using QuillTest::Home;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::TapCentre;

class AdsPlayTest : public QuillTest::LaunchTest {
protected:
	AdsPlayTest() : LaunchTest("quill-ads-") {}
};

// The ad stand-in on its own clock, its rewarded ad answering only 30 s in, once the player is in the game.
Launch::Options AdAnsweringInTheGame() {
	Launch::Options options;
	options.beforeCompose = [] {
		auto& sdk = Engine::AdSdk::Instance();
		sdk.UseManualClock(true);
		sdk.ScriptLoad("desktop-rewarded-1", {Engine::AdSdk::LoadOutcome::Load, 30});
	};
	return options;
}

// Home on a profile past level 6, whose first play teaches the letters hint with a tip over the tool bar,
// once the ad SDK answered.
void ReachHomePastLevelSix(Launch& launch) {
	for (int frame = 0; frame < 60 && UserInfo::Instance().PassedLevel() == 0; ++frame) {
		UserInfo::Instance().SetPassedLevel(6);
		QuillTest::SkipDailyChests();
		QuillTest::SkipHomeGuides();
		launch.Frame();
	}
	launch.RunUntilHome();
	AdvanceAds(launch, 0.2);
	AdvanceAds(launch, 2);
}

TEST_F(AdsPlayTest, PastLevelFiveTheBannerShowsAndARewardedPanelClosedEarlyPaysNothing) {
	// Kept outside the test's folder, to be looked at.
	const auto shots = std::filesystem::temp_directory_path() / "quill-ads-shots";
	std::filesystem::create_directories(shots);
	const auto shot = shots / "rewarded-panel.png";
	Json seen = InChild([&] {
		Launch::Options options;
		options.width = 1080;
		options.height = 1920;
		options.beforeCompose = [] { Engine::AdSdk::Instance().UseManualClock(true); };
		Launch launch(folder, options);
		ReachHomePastLevelSix(launch);
		Engine::GameObject* banner = AdPanels() ? AdPanels()->Banner() : nullptr;
		launch.App().RequestScreenshot((shots / "home-banner.png").string());
		launch.Frame();
		Json result{{"bannerShown", banner && banner->ActiveInHierarchy()},
		            {"bannerHeight", banner ? Engine::RectTransform::Of(banner)->rect().height : 0.0f}};

		int checks = 0;
		Pelkan::EventManager::Instance().RegisterEventHandler("CheckWatchAdButtonStatus",
		                                                      [&checks](const Engine::Args&) { ++checks; });
		const int coins = UserInfo::Instance().Coins();
		std::vector<bool> closes;
		result["offered"] = CommHelper::EnabledShowRewardAd();
		result["started"] = CommHelper::WatchRewardAd(
		    "Game", true, nullptr,
		    CommHelper::RewardHandler(
		        [&closes](std::shared_ptr<Pelkan::Ads::RewardInfo> reward) { closes.push_back(reward != nullptr); }));
		AdvanceAds(launch, 0);
		Engine::GameObject* close = AdPanels() ? AdPanels()->CloseButton() : nullptr;
		result["panelShown"] = close != nullptr;
		launch.App().RequestScreenshot(shot.string());
		launch.Frame();
		if (close)
			TapCentre(launch, close);
		AdvanceAds(launch, 0);
		result["closes"] = closes;
		result["coinsGained"] = UserInfo::Instance().Coins() - coins;
		result["watched"] = UserInfo::Instance().WatchRewardAdTimes();
		result["checks"] = checks;
		result["panelGone"] = AdPanels() && !AdPanels()->CloseButton();
		AdvanceAds(launch, 2);
		result["offeredAgain"] = CommHelper::EnabledShowRewardAd();
		int errors = 0;
		for (const std::string& line : launch.Lines())
			errors += line.find("[ERROR][") != std::string::npos &&
			          (line.find("Ad") != std::string::npos || line.find("CommHelper") != std::string::npos);
		result["adErrors"] = errors;
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["bannerShown"].get<bool>());
	EXPECT_EQ(seen["bannerHeight"], 100.0) << "the strip of the height the layout keeps at 1080 x 1920";
	EXPECT_TRUE(seen["offered"].get<bool>());
	EXPECT_TRUE(seen["started"].get<bool>());
	EXPECT_TRUE(seen["panelShown"].get<bool>());
	EXPECT_EQ(seen["closes"], Json::array({false}));
	EXPECT_EQ(seen["coinsGained"], 0);
	EXPECT_EQ(seen["watched"], 0);
	EXPECT_EQ(seen["checks"], 1);
	EXPECT_TRUE(seen["panelGone"].get<bool>());
	EXPECT_TRUE(seen["offeredAgain"].get<bool>()) << "the closed ad's unit was asked anew";
	EXPECT_EQ(seen["adErrors"], 0);
	EXPECT_TRUE(std::filesystem::exists(shot));
}

// Kept outside the test's folder, to be looked at.
std::filesystem::path Shot(const std::string& name) {
	const auto shots = std::filesystem::temp_directory_path() / "quill-ads-shots";
	std::filesystem::create_directories(shots);
	return shots / name;
}

void Screenshot(Launch& launch, const std::string& name) {
	launch.App().RequestScreenshot(Shot(name).string());
	launch.Frame();
}

// The first launch plays; the second reads what the first saved.
TEST_F(AdsPlayTest, TheGameScreensWatchAdButtonPaysTwentyFiveCoinsThroughTheThankYouCard) {
	Json played = InChild([&] {
		Launch launch(folder, AdAnsweringInTheGame());
		ReachHomePastLevelSix(launch);
		launch.Settle(2);
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		TapCentre(launch, home->playButton->gameObject());
		// The tool bar fades in once the board has dropped in.
		launch.Settle(3);
		auto* page = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
		CrushGame* view = page->crushGame;
		Json result{{"screen", launch.CurrentScreen()}, {"buttonBeforeAd", view->watchAd->ActiveSelf()}};
		const int coins = UserInfo::Instance().Coins();

		AdvanceAds(launch, 30);
		launch.Settle(1);
		auto* group = view->watchAd->gameObject()->GetComponent<Engine::CanvasGroup>();
		result["buttonShown"] = view->watchAd->gameObject()->ActiveInHierarchy() && group && group->alpha >= 1;
		Screenshot(launch, "game-banner.png");
		result["banner"] = AdPanels()->Banner()->ActiveInHierarchy();

		TapCentre(launch, view->watchAd->gameObject());
		AdvanceAds(launch, 0);
		result["panel"] = AdPanels()->CloseButton() != nullptr;
		Screenshot(launch, "game-rewarded-panel.png");
		launch.Settle(Engine::AdPanels::REWARDED_SECONDS + 0.2);
		TapCentre(launch, AdPanels()->CloseButton());
		AdvanceAds(launch, 0);
		launch.Settle(0.5);
		auto* card =
		    static_cast<SingleRewardPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("SingleRewardPopup"));
		result["card"] = card->gameObject()->ActiveInHierarchy();
		result["title"] = card->titleText->text();
		result["count"] = card->coinText->text();
		Screenshot(launch, "thank-you-card.png");
		TapCentre(launch, card->button->gameObject());
		launch.Settle(2.5);
		result["coinsGained"] = UserInfo::Instance().Coins() - coins;
		result["counter"] = UIController::Instance()->coinController->coinsText->text();
		result["cardClosed"] = !card->gameObject()->ActiveInHierarchy();
		result["watched"] = UserInfo::Instance().WatchRewardAdTimes();

		// Closed early: nothing is paid, and the button is tested again.
		AdvanceAds(launch, 30);
		launch.Settle(1);
		result["buttonBack"] = view->watchAd->ActiveSelf();
		TapCentre(launch, view->watchAd->gameObject());
		AdvanceAds(launch, 0);
		TapCentre(launch, AdPanels()->CloseButton());
		AdvanceAds(launch, 0);
		launch.Settle(1);
		result["earlyCard"] = card->gameObject()->ActiveInHierarchy();
		result["earlyCoins"] = UserInfo::Instance().Coins() - coins;
		result["earlyWatched"] = UserInfo::Instance().WatchRewardAdTimes();
		result["buttonAfterEarly"] = view->watchAd->ActiveSelf();
		// Errors of the flow's own classes; the scene's missing content is another matter.
		Json errors = Json::array();
		for (const std::string& line : launch.Lines())
			for (const char* tag : {"AdmobNetwork]", "MobileAdsHelper]", "AdEventSet]", "CommHelper]", "CrushGame]",
			                        "GamePageBase]", "SingleRewardPopup]", "ToolsContainerPopup]", "GamePage]"})
				if (line.find(std::string("[ERROR][") + tag) != std::string::npos)
					errors.push_back(line);
		result["errors"] = errors;
		result["coins"] = UserInfo::Instance().Coins();
		return result;
	});
	ASSERT_FALSE(played.contains("died")) << played.dump();
	EXPECT_EQ(played["screen"], "Game");
	EXPECT_FALSE(played["buttonBeforeAd"].get<bool>());
	EXPECT_TRUE(played["buttonShown"].get<bool>()) << "the loaded ad brings the button";
	EXPECT_TRUE(played["banner"].get<bool>());
	EXPECT_TRUE(played["panel"].get<bool>());
	EXPECT_TRUE(played["card"].get<bool>());
	EXPECT_EQ(played["title"], "Thank you for Watching!");
	EXPECT_EQ(played["count"], "+25");
	EXPECT_EQ(played["coinsGained"], 25);
	EXPECT_TRUE(played["cardClosed"].get<bool>());
	EXPECT_EQ(played["watched"], 1);
	EXPECT_TRUE(played["buttonBack"].get<bool>());
	EXPECT_FALSE(played["earlyCard"].get<bool>());
	EXPECT_EQ(played["earlyCoins"], 25);
	EXPECT_EQ(played["earlyWatched"], 1);
	EXPECT_FALSE(played["buttonAfterEarly"].get<bool>()) << "re-tested: no ad is loaded yet";
	EXPECT_EQ(played["errors"], Json::array());

	Json again = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		return Json{{"coins", UserInfo::Instance().Coins()},
		            {"counter", UIController::Instance()->coinController->coinsText->text()}};
	});
	ASSERT_FALSE(again.contains("died")) << again.dump();
	EXPECT_EQ(again["coins"], played["coins"]) << "the collection saved the coins";
	EXPECT_EQ(played["counter"], std::to_string(played["coins"].get<int>()));
}

// Watches one rewarded ad from its panel to the end, then claims the thank-you card; the ad's unit is asked
// anew once the panel closes and, by its script, answers only after the thirty seconds the play lets pass
// while the card is up. False when no panel came.
bool WatchToTheEndAndReloadBehindTheCard(Launch& launch) {
	AdvanceAds(launch, 0);
	if (!AdPanels() || !AdPanels()->CloseButton())
		return false;
	launch.Settle(Engine::AdPanels::REWARDED_SECONDS + 0.2);
	TapCentre(launch, AdPanels()->CloseButton());
	AdvanceAds(launch, 0);
	launch.Settle(0.5);
	auto* card = static_cast<SingleRewardPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("SingleRewardPopup"));
	if (!card->gameObject()->ActiveInHierarchy())
		return false;
	AdvanceAds(launch, 30);
	TapCentre(launch, card->button->gameObject());
	launch.Settle(2.5);
	return true;
}

bool Shown(const std::string& popup) {
	return Pelkan::PopupManager::Instance()->CheckPopupIsActive(popup);
}

bool ButtonUp(CrushGame* view) {
	auto* group = view->watchAd->gameObject()->GetComponent<Engine::CanvasGroup>();
	return view->watchAd->gameObject()->ActiveInHierarchy() && group && group->alpha >= 1;
}

// Closes the store the top bar opened, without buying; whether the free-coin offer followed.
bool StoreClosedOffersFreeCoins(Launch& launch) {
	launch.Tap(UIController::Instance()->storeButton->gameObject());
	launch.Settle(1);
	Pelkan::Popup* store = Pelkan::PopupManager::Instance()->GetPopupById("StorePopup");
	launch.Tap(store->closeButton);
	launch.Settle(1);
	return Shown("FreeCoinCollectTipsPopup");
}

// Each rewarded ad watched brings the offers back once the stand-in has loaded the next one, though it
// loads while a popup hides the game screen: the watch-ad button of the level, the free coins after the
// store, and the double of the category's reward.
TEST_F(AdsPlayTest, AfterEachWatchedAdTheButtonAndTheOffersComeBackOnceTheNextAdHasLoaded) {
	Json seen = InChild([&] {
		Launch launch(folder, AdAnsweringInTheGame());
		// Level 14 ends the third category, whose coins an ad may double.
		for (int frame = 0; frame < 60 && UserInfo::Instance().PassedLevel() == 0; ++frame) {
			UserInfo::Instance().SetPassedLevel(13);
			UserInfo::Instance().SetRemoveAds(true);
			QuillTest::SkipDailyChests();
			QuillTest::SkipHomeGuides();
			launch.Frame();
		}
		launch.RunUntilHome();
		// The ad SDK starts and asks for the rewarded unit, which answers only once the player is in the level.
		AdvanceAds(launch, 0.2);
		launch.Settle(2);
		TapCentre(launch, Home()->playButton->gameObject());
		launch.Settle(3);
		CrushGame* view = QuillTest::View();
		Json result{{"screen", launch.CurrentScreen()}};
		AdvanceAds(launch, 30);
		launch.Settle(1);
		result["first"] = ButtonUp(view);

		TapCentre(launch, view->watchAd->gameObject());
		result["watched"] = WatchToTheEndAndReloadBehindTheCard(launch);
		result["buttonBack"] = ButtonUp(view);
		Screenshot(launch, "button-back-after-ad.png");

		// The free coins after the store: offered, watched, and offered again.
		result["freeCoins"] = StoreClosedOffersFreeCoins(launch);
		auto* offer = static_cast<FreeCoinCollectTipsPage*>(
		    Pelkan::PopupManager::Instance()->GetPopupById("FreeCoinCollectTipsPopup"));
		TapCentre(launch, offer->collectButton->gameObject());
		result["freeCoinsWatched"] = WatchToTheEndAndReloadBehindTheCard(launch);
		result["freeCoinsClosed"] = !Shown("FreeCoinCollectTipsPopup");
		result["freeCoinsAgain"] = StoreClosedOffersFreeCoins(launch);
		Screenshot(launch, "free-coins-again.png");
		launch.Tap(offer->closeButton);
		launch.Settle(1);
		result["buttonAfterStore"] = ButtonUp(view);

		// The level played to its end: the category's reward offers its double.
		std::shared_ptr<ActiveLevel> level = view->CurrentLevel();
		if (level)
			QuillTest::SwipeToTheEnd(launch, *view->gridHandler, *level);
		result["completed"] = level && level->IsCompleted();
		auto* reward = static_cast<CollectSingleRewardPopup*>(
		    Pelkan::PopupManager::Instance()->GetPopupById("CollectSingleRewardPopup"));
		result["double"] = QuillTest::RunUntil(launch, 12, [reward] {
			return reward->IsActive && reward->doubleButton->gameObject()->ActiveInHierarchy();
		});
		Screenshot(launch, "double-offer-after-ads.png");
		result["watchedAds"] = UserInfo::Instance().WatchRewardAdTimes();
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["screen"], "Game");
	EXPECT_TRUE(seen["first"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["watched"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["buttonBack"].get<bool>()) << "the ad that loaded behind the card brings the button back";
	EXPECT_TRUE(seen["freeCoins"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["freeCoinsWatched"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["freeCoinsClosed"].get<bool>());
	EXPECT_TRUE(seen["freeCoinsAgain"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["buttonAfterStore"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["completed"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["double"].get<bool>()) << seen.dump();
	EXPECT_EQ(seen["watchedAds"], 2);
}

} // namespace
} // namespace Gridwell
