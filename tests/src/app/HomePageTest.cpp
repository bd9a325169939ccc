/*
 * Checks the Home screen of a fresh profile and how the canvas fits different screen shapes. Both
 * tests start the game in a child process, read the live objects there and return plain JSON
 * values, which the parent compares. The first test also has the child write a screenshot into the
 * test folder, and the parent opens it to check a pixel of the play button at the position the
 * child reported.
 */
#include "app/HomePage.h"

#include "Launch.h"
#include "app/UIController.h"
#include "core/controls/EdgeLightButton.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvText.h"
#include "data/settings/GameContext.h"
#include "economy/rewards/CoinController.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
namespace fs = std::filesystem;

class HomePageTest : public QuillTest::LaunchTest {
protected:
	HomePageTest() : LaunchTest("quill-home-") {}
};

// The centre of an object's rectangle in screen pixels (y up).
Json Centre(Engine::GameObject* object) {
	// Corners 0 and 2 lie diagonally opposite each other, so the mean of the two is the centre.
	Engine::Vector3 corners[4];
	Engine::RectTransform::Of(object)->GetWorldCorners(corners);
	return Json{{"x", (corners[0].x + corners[2].x) / 2}, {"y", (corners[0].y + corners[2].y) / 2}};
}

TEST_F(HomePageTest, TheFirstHomeShowsTheNextLevelTheTitleAndTheCoins) {
	const fs::path shot = folder / "home.png";
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1.5);
		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		UIController* ui = UIController::Instance();
		// The request is followed by a frame before LastScreenshotWritten is read, so the answer
		// covers this picture.
		launch.App().RequestScreenshot(shot.string());
		launch.Frame();
		return Json{{"level", home->playButton->text->Text()},
		            {"playShown", home->playButton->gameObject()->ActiveInHierarchy()},
		            {"play", Centre(home->playButton->gameObject())},
		            {"title", home->appName->GetComponentInChildren<Engine::Text>()->text()},
		            {"coins", ui->coinController->coinsText->text()},
		            {"topBarOpaque", ui->_TopContainerCG->alpha},
		            {"loaderShown", ui->loaderPage->ActiveSelf()},
		            {"written", launch.App().LastScreenshotWritten()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["level"], "LEVEL 1");
	EXPECT_TRUE(seen["playShown"].get<bool>());
	EXPECT_EQ(seen["title"], "Quillmoor");
	EXPECT_EQ(seen["coins"], "200");
	EXPECT_EQ(seen["topBarOpaque"], 1.0);
	EXPECT_FALSE(seen["loaderShown"].get<bool>());
	// Stops here when no picture was written, before the file is opened.
	ASSERT_TRUE(seen["written"].get<bool>());

	// The play button's face is green where the layout puts it.
	SDL_Surface* loaded = IMG_Load(shot.string().c_str());
	ASSERT_TRUE(loaded);
	// This is a packed format: on a little-endian machine the bytes of a pixel lie in memory as
	// red, green, blue, alpha, which is the order the checks below index.
	SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
	SDL_FreeSurface(loaded);
	// The sample lies 250 pixels to the left of the button's centre.
	const int x = static_cast<int>(seen["play"]["x"].get<float>()) - 250;
	// The reported y counts up from the bottom, while image rows count down from the top. In an
	// image 1920 high, y = 100 is row 1819.
	const int y = image->h - 1 - static_cast<int>(seen["play"]["y"].get<float>());
	// Rows are pitch bytes apart, which can be more than width * 4.
	const auto* pixel = static_cast<const uint8_t*>(image->pixels) + y * image->pitch + x * 4;
	EXPECT_GT(pixel[1], pixel[0] + 30) << "green over red";
	EXPECT_GT(pixel[1], pixel[2] + 30) << "green over blue";
	SDL_FreeSurface(image);
}

TEST_F(HomePageTest, ScreenShapesChooseTheSideThatDecidesTheFit) {
	struct Case {
		int width, height;
		int aspectMode;
		float match;
	};
	// The canvas follows the side that keeps the whole 1080 x 1920 layout on screen: the width on a screen
	// taller than it, the height on a wider one; the background still covers by the aspect mode.
	for (const Case& c : {Case{1080, 2340, 2, 0}, Case{1536, 2048, 1, 1}}) {
		// Each case is a launch of its own. In the child for the second case, this call returns
		// the first case's stored answer, so the checks on it simply run again.
		Json seen = InChild([&] {
			Launch launch(folder, Launch::Options{.width = c.width, .height = c.height});
			launch.Frame();
			launch.Frame();
			auto& context = Pelkan::Model::GameContext::Instance();
			UIController* ui = UIController::Instance();
			Engine::RectTransform* background = Engine::RectTransform::Of(ui->backgroundImage->gameObject());
			auto* scaler = ui->backgroundImage->gameObject()->Parent()->GetComponent<Engine::CanvasScaler>();
			return Json{{"mode", static_cast<int>(context.AspectMode())},
			            {"match", scaler->matchWidthOrHeight},
			            {"scale", background->LocalScale().x},
			            {"notch", context.IsNotchScreen()}};
		});
		ASSERT_FALSE(seen.contains("died")) << seen.dump();
		const float ratio = static_cast<float>(c.height) / c.width;
		// The scale is how far the screen's shape departs from 1920 / 1080, put so that it exceeds
		// 1 in both cases. For 1080 x 2340 it is 2.1667 / 1.7778 = 1.21875, and for 1536 x 2048 it
		// is 1.7778 / 1.3333 = 1.3333.
		const float expected = c.aspectMode == 2 ? ratio / (1920.0f / 1080) : (1920.0f / 1080) / ratio;
		EXPECT_EQ(seen["mode"], c.aspectMode) << c.width;
		EXPECT_EQ(seen["match"], c.match) << c.width;
		EXPECT_NEAR(seen["scale"].get<float>(), expected, 1e-4) << c.width;
		EXPECT_FALSE(seen["notch"].get<bool>());
	}
}

} // namespace
} // namespace Gridwell
