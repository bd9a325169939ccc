#include "Launch.h"
#include "app/HomePage.h"
#include "core/controls/EdgeLightButton.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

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

} // namespace
} // namespace Gridwell
