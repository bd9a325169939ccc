#include "Launch.h"
#include "core/framework/EventManager.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/AdSdk.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/HeadlessUi.h"

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

class AdsPlayTest : public QuillTest::LaunchTest {
protected:
	AdsPlayTest() : LaunchTest("quill-ads-") {}
};

Engine::AdPanels* Panels() {
	Engine::Scene* scene = Engine::Scene::Active();
	return scene ? scene->FindObjectOfType<Engine::AdPanels>() : nullptr;
}

// Lets the ad SDK's clock run and the frames deliver what it answered.
void Advance(Launch& launch, double seconds) {
	Engine::AdSdk::Instance().Advance(seconds);
	for (int i = 0; i < 3; ++i)
		launch.Frame();
}

void TapCentre(Launch& launch, Engine::GameObject* object) {
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	const Engine::Vector2 at{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
	QuillTest::FeedMouse(SDL_MOUSEBUTTONDOWN, at);
	launch.Frame();
	QuillTest::FeedMouse(SDL_MOUSEBUTTONUP, at);
	launch.Frame();
}

TEST_F(AdsPlayTest, PastLevelFiveTheBannerShowsAndARewardedPanelClosedEarlyPaysNothing) {
	// Kept outside the test's folder, to be looked at.
	const auto shots = std::filesystem::temp_directory_path() / "quill-ads-shots";
	std::filesystem::create_directories(shots);
	const auto shot = shots / "rewarded-panel.png";
	Json seen = InChild([&] {
		Launch::Options options;
		options.beforeCompose = [] { Engine::AdSdk::Instance().UseManualClock(true); };
		Launch launch(folder, options);
		for (int frame = 0; frame < 60 && UserInfo::Instance().PassedLevel() == 0; ++frame) {
			UserInfo::Instance().SetPassedLevel(5);
			launch.Frame();
		}
		launch.RunUntilHome();
		Advance(launch, 0.2);
		Advance(launch, 2);
		Engine::GameObject* banner = Panels() ? Panels()->Banner() : nullptr;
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
		Advance(launch, 0);
		Engine::GameObject* close = Panels() ? Panels()->CloseButton() : nullptr;
		result["panelShown"] = close != nullptr;
		launch.App().RequestScreenshot(shot.string());
		launch.Frame();
		if (close)
			TapCentre(launch, close);
		Advance(launch, 0);
		result["closes"] = closes;
		result["coinsGained"] = UserInfo::Instance().Coins() - coins;
		result["watched"] = UserInfo::Instance().WatchRewardAdTimes();
		result["checks"] = checks;
		result["panelGone"] = Panels() && !Panels()->CloseButton();
		Advance(launch, 2);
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

} // namespace
} // namespace Gridwell
