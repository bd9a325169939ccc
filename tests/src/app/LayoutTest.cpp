#include "Launch.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "data/profile/UserInfo.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/AdSdk.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/view/CrushGame.h"
#include "play/words/SelectedWordHandler.h"

#include <gtest/gtest.h>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

class LayoutTest : public QuillTest::LaunchTest {
protected:
	LayoutTest() : LaunchTest("quill-layout-") {}
};

// An object's rectangle in screen pixels: left, bottom, right, top.
Json Box(Engine::GameObject* object) {
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	return Json::array({corners[0].x, corners[0].y, corners[2].x, corners[2].y});
}

bool Overlap(const Json& a, const Json& b) {
	return a[0].get<float>() < b[2].get<float>() && b[0].get<float>() < a[2].get<float>() &&
	       a[1].get<float>() < b[3].get<float>() && b[1].get<float>() < a[3].get<float>();
}

// Whatever the window's shape at start-up, Home stays one column and a popup stays on screen, so the
// player can always reach its close button.
TEST_F(LayoutTest, HomeAndThePopupsFitEveryWindowShape) {
	const struct {
		int width;
		int height;
	} windows[] = {{800, 600}, {540, 960}, {1080, 2400}};
	for (const auto& window : windows) {
		Json seen = InChild([&] {
			Launch launch(folder, Launch::Options{.width = window.width, .height = window.height});
			launch.RunUntilHome();
			launch.Settle(1);
			auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
			auto* popups = Pelkan::PopupManager::Instance();
			popups->Show("SettingPopup");
			launch.Settle(1);
			auto* settings = popups->GetPopupById("SettingPopup");
			return Json{{"play", Box(home->playButton->gameObject())},
			            {"title", Box(home->appName)},
			            {"settings", Box(settings->animContainer->gameObject())}};
		});
		const std::string name = std::to_string(window.width) + "x" + std::to_string(window.height);
		ASSERT_FALSE(seen.contains("died")) << name << seen.dump();
		EXPECT_FALSE(Overlap(seen["play"], seen["title"])) << name << seen.dump();
		const Json& box = seen["settings"];
		EXPECT_GE(box[0].get<float>(), -1) << name << box;
		EXPECT_GE(box[1].get<float>(), -1) << name << box;
		EXPECT_LE(box[2].get<float>(), window.width + 1) << name << box;
		EXPECT_LE(box[3].get<float>(), window.height + 1) << name << box;
	}
}

// The game screen at each window shape, with the banner ad and with ads removed: the tool bar with its price
// badges stays inside the window and above the banner, the hint line and the letter preview stay clear of
// the tool bar, of each other and of the board, and the buttons at the right stay off the board and the word
// list.
TEST_F(LayoutTest, TheGameScreenKeepsItsPartsApartAndClearOfTheBanner) {
	const struct {
		int width;
		int height;
	} windows[] = {{540, 960}, {1080, 1920}, {800, 600}, {960, 540}};
	for (const auto& window : windows) {
		for (const bool removeAds : {false, true}) {
			const std::string name = std::to_string(window.width) + "x" + std::to_string(window.height) +
			                         (removeAds ? " without ads" : " with the banner");
			Json seen = InChild([&] {
				Launch::Options options{.width = window.width, .height = window.height};
				options.beforeCompose = [] {
					QuillTest::WithoutTournament();
					Engine::AdSdk::Instance().UseManualClock(true);
				};
				// A profile of its own for each case.
				Launch launch(folder / std::to_string(window.width * 10000 + window.height * 10 + removeAds), options);
				// Past level 40: the banner shows, and the quest button joins the game screen.
				for (int frame = 0; frame < 60 && UserInfo::Instance().PassedLevel() == 0; ++frame) {
					UserInfo::Instance().SetPassedLevel(40);
					UserInfo::Instance().SetRateStar(5);
					UserInfo::Instance().SetRemoveAds(removeAds);
					QuillTest::SkipDailyChests();
					QuillTest::SkipHomeGuides();
					launch.Frame();
				}
				launch.RunUntilHome();
				QuillTest::AdvanceAds(launch, 0.2);
				QuillTest::AdvanceAds(launch, 2);
				launch.Tap(QuillTest::Home()->playButton->gameObject());
				launch.Settle(0.3);
				CrushGame* view = QuillTest::View();
				if (!view)
					return Json{{"screen", launch.CurrentScreen()}};
				Json result;
				launch.Settle(3);
				QuillTest::AdvanceAds(launch, 2);
				Engine::GameObject* banner = QuillTest::AdPanels() ? QuillTest::AdPanels()->Banner() : nullptr;
				result["banner"] = banner && banner->ActiveInHierarchy() ? Box(banner) : Json();
				Json tools = Json::array();
				for (const char* part : {"WatchAdHolder/WatchAd/CoinContainer", "BonusWordsHolder/BonusWords",
				                         "ShuffleHolder/Shuffle/CoinContainer", "LettersHintHolder/LettersHint/CoinContainer",
				                         "SearchHolder/Search/CoinContainer", "SearchHolder/Search/NumberContainer"}) {
					Engine::GameObject* object = view->bottomCotainer->Find(std::string("ToolButtons/") + part);
					if (object)
						tools.push_back(Box(object));
				}
				result["tools"] = tools;
				result["hintLine"] = Box(view->levelHintText->gameObject());
				result["preview"] = Box(view->selectedWordHandler->container->gameObject());
				result["board"] = Box(view->boardPanel);
				result["wordList"] = Box(view->wordListContainer);
				result["quest"] = Box(view->questButton);
				result["cup"] = Box(view->cupButton);
				return result;
			});
			ASSERT_FALSE(seen.contains("died")) << name;
			ASSERT_TRUE(seen.contains("tools")) << name << seen.dump();
			ASSERT_EQ(seen["tools"].size(), 6u) << name;
			EXPECT_EQ(seen["banner"].is_null(), removeAds) << name;
			for (const Json& tool : seen["tools"]) {
				EXPECT_GE(tool[1].get<float>(), -1) << name << " tool part below the window " << tool;
				if (!seen["banner"].is_null()) {
					EXPECT_GE(tool[1].get<float>(), seen["banner"][3].get<float>() - 1)
					    << name << " tool part under the banner " << tool << seen["banner"];
				}
				EXPECT_FALSE(Overlap(tool, seen["hintLine"])) << name << " tool part on the hint line " << tool;
			}
			EXPECT_FALSE(Overlap(seen["preview"], seen["hintLine"])) << name << seen.dump();
			EXPECT_FALSE(Overlap(seen["preview"], seen["board"])) << name << seen.dump();
			for (const char* button : {"quest", "cup"}) {
				EXPECT_FALSE(Overlap(seen[button], seen["board"])) << name << " " << button << seen.dump();
				EXPECT_FALSE(Overlap(seen[button], seen["wordList"])) << name << " " << button << seen.dump();
			}
		}
	}
}

} // namespace
} // namespace Gridwell
