/*
 * Plays popups in a real launch and checks how long top messages stay and which closings are
 * logged. Each test runs the launch in a child process, collects what it saw as JSON and makes its
 * assertions on that in the parent. The check for "died" comes first, because a child that died
 * brings none of the other values.
 */
#include "Launch.h"
#include "app/UIController.h"
#include "core/pages/PopupManager.h"
#include "data/popups/SettingsPopup.h"
#include "data/popups/TopMessagePopup.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
namespace fs = std::filesystem;

class PopupsTest : public QuillTest::LaunchTest {
protected:
	PopupsTest() : LaunchTest("quill-popups-") {}
};

TEST_F(PopupsTest, ATopMessageStaysByItsKindAndDoesNotHoldBackTheQueue) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		auto* popups = Pelkan::PopupManager::Instance();
		Json stays = Json::object();
		for (const std::string& kind :
		     {MessageType::QuestCompleted(), MessageType::QuotesGameUnlocked(), MessageType::AllLettersRevealed()}) {
			// The arguments are the kind and the text; a completed quest's message takes a quest
			// as a third, here one without content.
			Engine::Args input = Engine::MakeArgs(kind, std::string("<b>Done</b>"));
			if (kind == MessageType::QuestCompleted())
				input.push_back(QuestInfo{nullptr, std::nullopt});
			popups->Show("TopMessagePopup", input);
			int frames = 0;
			// The limit of 600 frames, ten seconds, turns a message that never leaves into a
			// failed expectation instead of an endless loop.
			while (popups->CheckPopupIsActive("TopMessagePopup") && frames < 600) {
				launch.Frame();
				++frames;
			}
			// Frames are 1/60 s long, so 258 of them make the 4.3 seconds expected for a completed
			// quest.
			stays[kind] = frames / 60.0;
		}
		auto* message = static_cast<TopMessagePopup*>(popups->GetPopupById("TopMessagePopup"));
		return Json{{"stays", stays}, {"blocks", message->BlockInQueue()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	// Its stay plus the slide out, within a frame or two.
	EXPECT_NEAR(seen["stays"]["QuestCompleted"].get<double>(), 4.3, 0.05);
	EXPECT_NEAR(seen["stays"]["QuotesGameUnlocked"].get<double>(), 3.3, 0.05);
	EXPECT_NEAR(seen["stays"]["AllLettersRevealed"].get<double>(), 1.8, 0.05);
	EXPECT_FALSE(seen["blocks"].get<bool>());
}

TEST_F(PopupsTest, ClosingAPopupIsLoggedUnlessItIsOneOfTheQuietOnes) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(2);
		auto* popups = Pelkan::PopupManager::Instance();
		auto* settings = static_cast<SettingsPopup*>(popups->GetPopupById("SettingPopup"));
		// Read before the popup is first shown, so the height expected below must already be set
		// by the time the manager hands the popup out.
		const float height = settings->animContainer->sizeDelta().y;
		popups->Show("SettingPopup");
		launch.Settle(0.5);
		popups->Hide("SettingPopup");
		launch.Settle(0.5);
		// The quiet popup of this test: it leaves by itself within the 2.5 seconds, and its
		// closing must not turn up among the events.
		popups->Show("TopMessagePopup", Engine::MakeArgs(MessageType::NoNeedUseShuffle(), std::string("x")));
		launch.Settle(2.5);
		Json closed = Json::array();
		for (const auto& event : launch.Events())
			if (event["category"] == 20)
				closed.push_back(event["sub"]);
		return Json{{"closed", closed}, {"restoreShown", settings->restoreButton->ActiveSelf()}, {"height", height}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	// Comparing the whole list also catches a closing logged twice, not just one from the top
	// message.
	EXPECT_EQ(seen["closed"], Json::array({"SettingPopup"}));
	EXPECT_FALSE(seen["restoreShown"].get<bool>()) << "restoring is for iOS and macOS only";
	EXPECT_EQ(seen["height"], 1340 - 100) << "the container closes the restore entry's gap";
}

} // namespace
} // namespace Gridwell
