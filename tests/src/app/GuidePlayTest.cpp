/*
 * Checks the guide popup on the Home screen over three launches that share one data folder. The
 * first raises the profile to level 11 and saves it, the second sees the quotes guide, taps its
 * copied button and pauses the app, and the third checks what was remembered. Each launch runs in
 * its own process and hands its findings back as JSON, so the expectations run outside the game.
 * The order matters, since a launch starts from the profile the one before it left behind.
 */
#include "Launch.h"
#include "core/pages/PopupManager.h"
#include "core/themes/KvButton.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "play/guide/GuidParameters.h"
#include "play/guide/GuidPopup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

class GuidePlayTest : public QuillTest::LaunchTest {
protected:
	GuidePlayTest() : LaunchTest("quill-guide-") {}
};

// The cast is unchecked, so the id must belong to a GuidPopup.
GuidPopup* Guide() {
	return static_cast<GuidPopup*>(Pelkan::PopupManager::Instance()->GetPopupById("GuidPopup"));
}

TEST_F(GuidePlayTest, HomeIntroducesQuotesOnceWithACopyOfItsButtonThatDoesWhatTheButtonDoes) {
	Json seeded = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1);
		// The level changes only after Home has settled, and no frame is stepped before the popup
		// is read below. The flag therefore tells what a new player saw, while the save prepares
		// the next launch.
		UserInfo::Instance().SetPassedLevel(11);
		QuillTest::SkipDailyChests();
		UserInfo::Instance().SetRemoveAds(true);
		Pelkan::SaveManager::Instance().Save();
		return Json{{"guide", Guide()->IsActive}};
	});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	EXPECT_FALSE(seeded["guide"].get<bool>()) << "a new player at level 0 gets no quotes guide";

	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		GuidPopup* guide = Guide();
		const bool shown = guide->IsActive;
		const bool quotesPage = guide->playQuotesContainer->ActiveSelf();
		Engine::GameObject* copy = guide->Copy();
		// Each test guards the next: the text is read only once a copy, its button and its text
		// component have been found.
		const bool copied = copy && copy->GetComponent<KvButton>() && copy->GetComponentInChildren<Engine::Text>() &&
		                    copy->GetComponentInChildren<Engine::Text>()->text() == "QUOTES";
		if (const char* dir = std::getenv("QUILL_SHOT_DIR")) {
			launch.App().RequestScreenshot((std::filesystem::path(dir) / "guide.png").string());
			launch.Frame();
		}
		// The tap may destroy the copy, which would leave the raw pointer dangling. The Ref can
		// still be asked afterwards and gives null once the object is gone.
		const Engine::Ref<Engine::GameObject> copyRef(copy);
		if (copy)
			launch.Tap(copy);
		launch.Settle(1);
		const bool closed = !guide->IsActive;
		const bool copyGone = guide->Copy() == nullptr && !copyRef.Get();

		// An id without a page closes at once with its error line.
		auto parameters = std::make_shared<GuidParameters>();
		parameters->GuidId = "NoSuchGuide";
		Pelkan::PopupManager::Instance()->Show("GuidPopup", Engine::MakeArgs(parameters));
		launch.Settle(1);
		// The app goes to the background: the quit path saves.
		launch.Pause();
		std::vector<std::string> problems;
		// Home asks for the daily chests from level 11; they come with their own popup.
		for (const std::string& line : QuillTest::UnexpectedProblems(launch.Problems()))
			if (line.find("DailyRewardPopup") == std::string::npos)
				problems.push_back(line);
		return Json{{"shown", shown},
		            {"quotesPage", quotesPage},
		            {"copied", copied},
		            {"closed", closed},
		            {"copyGone", copyGone},
		            {"flag", UserInfo::Instance().GuidContext().HasTipPlayQuotes},
		            {"badIdOpen", guide->IsActive},
		            {"badIdLogged", launch.Logged("引导页面传值错误")},
		            {"problems", problems}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["shown"].get<bool>());
	EXPECT_TRUE(seen["quotesPage"].get<bool>());
	EXPECT_TRUE(seen["copied"].get<bool>());
	EXPECT_TRUE(seen["closed"].get<bool>());
	EXPECT_TRUE(seen["copyGone"].get<bool>());
	EXPECT_TRUE(seen["flag"].get<bool>());
	EXPECT_FALSE(seen["badIdOpen"].get<bool>());
	EXPECT_TRUE(seen["badIdLogged"].get<bool>());
	// The whole list is compared, so a second unexpected line fails the test just as a missing one
	// does.
	EXPECT_EQ(seen["problems"], (Json::array({"[ERROR][GuidPopup] 引导页面传值错误"}))) << seen["problems"].dump();

	Json again = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		GuidPopup* guide = Guide();
		// The containers count only while the popup itself is active, because a page could stay
		// switched on inside a closed popup.
		return Json{{"quotes", guide->IsActive && guide->playQuotesContainer->ActiveSelf()},
		            {"theme", guide->IsActive && guide->changeThemeContainer->ActiveSelf()}};
	});
	EXPECT_FALSE(again["quotes"].get<bool>()) << "seen once, saved with the profile";
	EXPECT_TRUE(again["theme"].get<bool>()) << "the next introduction in order: two themes are open at level 11";
}

} // namespace
} // namespace Gridwell
