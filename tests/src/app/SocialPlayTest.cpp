#include "CloudPlay.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "app/ServiceLoader.h"
#include "app/SocialAccount.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/Toast.h"
#include "core/themes/KvButton.h"
#include "data/popups/SettingsPopup.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "economy/rewards/CollectSingleRewardPopup.h"
#include "platform/device/AtomicFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/SocialPanels.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/ui/Text.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using Engine::SocialSdk;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::ShownPopup;
using QuillTest::TakeToast;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

fs::path Shot(const std::string& name) {
	return QuillTest::KeptShot("quill-social-shots", name);
}

// Null when there is no active scene or it holds no panels, so callers test the result before
// using it. It is looked up afresh on each call rather than kept.
Engine::SocialPanels* Panels() {
	Engine::Scene* scene = Engine::Scene::Active();
	return scene ? scene->FindObjectOfType<Engine::SocialPanels>() : nullptr;
}

class SocialPlayTest : public QuillTest::CloudLaunchTest {
protected:
	SocialPlayTest() : CloudLaunchTest("quill-socialplay-") {}

	// A launch wired to the test cloud and its social graph, with Ann signed in on the SDK stand-in.
	Launch::Options SignedInOptions(TestCloudServer& server) {
		QuillTest::TrustPackagedCertificate(server, Package());
		// The graph's "me" answer carries the same id and name as the account given to the SDK
		// below, so both sources agree on who is signed in.
		server.SetGraph("me", {{"id", "A1"}, {"name", "Ann Social"}, {"picture", {{"data", {{"url", ""}}}}}});
		Launch::Options options;
		options.packageFolder = Package().string();
		// The callback keeps a reference to the server, which must therefore outlive the launch.
		// Both tests declare the server before the Launch for this reason.
		options.beforeCompose = [&server] {
			QuillTest::UseCloud(server);
			ConfigHelper& config = ConfigHelper::Instance();
			config.RemoteConfigUrl = server.ConfigUrl();
			config.SocialGraphUrl = server.GraphUrl();
			SocialSdk::Instance().SetAccount("A1", "Ann Social");
		};
		return options;
	}
};

// Holds the profile at passed level 9 with ads removed, Home's own tips and the daily reward seen, until
// the save has been read over it; then runs to Home.
void ReachHomeAtLevelNine(Launch& launch) {
	// The level is tested after each frame: if loading the save has overwritten it, the values are
	// written again, and the loop ends once a frame leaves 9 standing. After 60 frames it goes on
	// regardless, and nothing is written if the level is already 9 on entry.
	for (int frame = 0; frame < 60 && UserInfo::Instance().PassedLevel() != 9; ++frame) {
		UserInfo::Instance().SetPassedLevel(9);
		UserInfo::Instance().SetRemoveAds(true);
		auto& guide = UserInfo::Instance().GuidContext();
		guide.HasTipPlayQuotes = guide.HasTipPlayDailupuzzle = guide.HasTipChangeTheme = true;
		UserInfo::Instance().SetLastGetDailyRewardDate(Engine::DateTime::UtcNow());
		launch.Frame();
	}
	launch.RunUntilHome();
}

TEST_F(SocialPlayTest, LinkingPaysOnceAnotherAccountResetsFirstAndFailuresSayWhy) {
	const auto shot = Shot("login-panel.png");
	Json seen = InChild([&] {
		TestCloudServer server;
		Launch::Options options = SignedInOptions(server);
		// Level 12 and 640 coins differ from the 0 and 200 expected after the switch, so a merge
		// of this record would show in the numbers.
		server.SetNode("UserInfo/fb_B2", {{"Name", "Bo"}, {"PassedLevel", 12}, {"Coins", 640}});
		Launch launch(folder, options);
		ReachHomeAtLevelNine(launch);
		launch.Settle(2);
		UserInfo& user = UserInfo::Instance();
		Json result;
		int checks = 0;
		// Registered once Home is reached, so start-up events are not counted. The count runs on
		// from the first link through the switch, and the 1 expected later covers both together.
		Pelkan::EventManager::Instance().RegisterEventHandler(Pelkan::EventId::CheckMyInfo(),
		                                                      [&checks](const Engine::Args&) { ++checks; });

		// The player links from the settings: the stand-in's panel asks, the first link pays.
		const int coins = user.Coins();
		auto* settings = Engine::Scene::Active()->FindObjectOfType<SettingButton>();
		if (settings)
			launch.Tap(settings->gameObject());
		launch.Settle(0.5);
		auto* popup = static_cast<SettingsPopup*>(ShownPopup("SettingPopup"));
		result["settingsShown"] = popup != nullptr;
		// A missing popup or button skips its tap instead of ending the run, so the flags in the
		// result can tell which step was not reached.
		if (popup)
			launch.Tap(popup->facebookButton->gameObject());
		launch.Settle(0.3);
		Engine::GameObject* accept = Panels() ? Panels()->AcceptButton() : nullptr;
		result["panelShown"] = accept != nullptr;
		// Requested before the accept button is tapped, with a frame run in between, so that the
		// panel is still up for the picture.
		launch.App().RequestScreenshot(shot.string());
		launch.Frame();
		if (accept)
			launch.Tap(accept);
		launch.Settle(2);
		auto* bonus = static_cast<CollectSingleRewardPopup*>(ShownPopup("CollectSingleRewardPopup"));
		result["bonusAmount"] = bonus ? bonus->rewarNumber->text() : "";
		launch.App().RequestScreenshot(Shot("login-bonus.png").string());
		launch.Frame();
		if (bonus) {
			// The claim button is used if it is there and active, otherwise the direct one. The
			// choice is made before the wait, so the button's state is tested again before the
			// tap.
			KvButton* claim =
			    bonus->claimButton && bonus->claimButton->ActiveSelf() ? bonus->claimButton : bonus->directClaimButton;
			launch.Settle(2);
			if (claim && claim->ActiveSelf())
				launch.Tap(claim->gameObject());
		}
		launch.Settle(3);
		result["linkedKey"] = user.FacebookId();
		// A difference from the balance read before the settings were opened, so it does not
		// depend on the starting coins. It must match the popup's "+200".
		result["coinsGained"] = user.Coins() - coins;
		result["passedKept"] = user.PassedLevel();
		// The test itself only seeds B2's node, so a node for A1 can only have come from the
		// game's upload.
		result["uploaded"] = !server.Node("UserInfo/fb_A1").is_null();
		result["nameTaken"] = user.UserName();
		result["firstToast"] = TakeToast();

		// Another account on this device: the progress is reset before B's record is merged.
		SocialSdk::Instance().SetAccount("B2", "Bo");
		SocialSdk::Instance().ScriptNextLogin(SocialSdk::Outcome::Accept);
		// A level that neither account has elsewhere in the test: reading 0 afterwards proves the
		// reset, where 30 would mean the progress was kept.
		user.SetPassedLevel(30);
		SocialAccount::LoginFaceBook(false, nullptr, nullptr);
		launch.Settle(2);
		result["switchPassed"] = user.PassedLevel();
		result["switchCoins"] = user.Coins();
		result["switchKey"] = user.FacebookId();
		result["switchToast"] = TakeToast();
		result["switchChecks"] = checks;

		// The same account again: no reset, the toast and a cloud check.
		SocialSdk::Instance().ScriptNextLogin(SocialSdk::Outcome::Accept);
		// 13 is neither the reset value 0 nor the 12 in B2's record, so finding it again shows
		// that the progress was left alone.
		user.SetPassedLevel(13);
		SocialAccount::LoginFaceBook(false, nullptr, nullptr);
		launch.Settle(2);
		result["againPassed"] = user.PassedLevel();
		result["againToast"] = TakeToast();
		// An automatic renewal shows nothing.
		SocialSdk::Instance().ScriptNextLogin(SocialSdk::Outcome::Accept);
		SocialAccount::LoginFaceBook(true, nullptr, nullptr);
		launch.Settle(1);
		result["renewToast"] = TakeToast();

		// Failures.
		Json failures = Json::array();
		// Each row gives the callback's flag and message, then the toast. A cancel yields "1:"
		// with no toast, "Graph refused" appears in both, and a failure without a message yields
		// "0:" while the toast falls back to the network text. A callback that did not run would
		// leave an empty string, which matches no row.
		for (auto [outcome, error] :
		     std::vector<std::pair<SocialSdk::Outcome, std::string>>{{SocialSdk::Outcome::Cancel, ""},
		                                                             {SocialSdk::Outcome::Fail, "Graph refused"},
		                                                             {SocialSdk::Outcome::Fail, ""}}) {
			SocialSdk::Instance().ScriptNextLogin(outcome, error);
			std::string failure;
			SocialAccount::LoginFaceBook(false, nullptr, [&failure](bool cancelled, const std::string& message) {
				failure = std::to_string(cancelled) + ":" + message;
			});
			launch.Settle(0.2);
			failures.push_back({failure, TakeToast()});
		}
		result["failures"] = failures;
		result["problems"] = launch.Problems();
		return result;
	});
	// Stops here if the child died, because the fields read below would be absent and converting
	// them would throw.
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["settingsShown"].get<bool>());
	EXPECT_TRUE(seen["panelShown"].get<bool>());
	EXPECT_EQ(seen["bonusAmount"], "+200") << seen.dump();
	EXPECT_EQ(seen["linkedKey"], "A1");
	EXPECT_EQ(seen["coinsGained"], 200);
	EXPECT_EQ(seen["passedKept"], 9);
	EXPECT_TRUE(seen["uploaded"].get<bool>());
	EXPECT_EQ(seen["nameTaken"], "Ann Social");
	EXPECT_EQ(seen["firstToast"], "");
	EXPECT_EQ(seen["switchPassed"], 0) << "reset before B's record is looked up";
	EXPECT_EQ(seen["switchCoins"], 200);
	EXPECT_EQ(seen["switchKey"], "B2");
	EXPECT_EQ(seen["switchToast"], SocialAccount::LOGGED_BEFORE);
	EXPECT_EQ(seen["switchChecks"], 1);
	EXPECT_EQ(seen["againPassed"], 13);
	EXPECT_EQ(seen["againToast"], SocialAccount::LOGGED_BEFORE);
	EXPECT_EQ(seen["renewToast"], "");
	EXPECT_EQ(seen["failures"], Json::parse(R"([["1:",""],["0:Graph refused","Graph refused"],
	                                             ["0:","Please check the network connection"]])"));
	// Logged problems are tolerated only if they start with "Audio:" or contain one of the other
	// two texts. The last says in Chinese that the Facebook login failed, which the scripted
	// failures call for.
	for (const auto& line : seen["problems"]) {
		const std::string text = line.get<std::string>();
		const bool expected = text.find("Audio:") == 0 || text.find("No default catalogue") != std::string::npos ||
		                      text.find("登陆Facebook失败") != std::string::npos;
		EXPECT_TRUE(expected) << text;
	}
	EXPECT_TRUE(fs::exists(shot));
}

// Linked once, the player is not asked again at the next launches: the SDK keeps its session, and Home
// offers no CONNECT.
TEST_F(SocialPlayTest, ALinkedPlayerIsNotAskedToLogInAgainAtTheNextLaunch) {
	// Each call starts a new server but reuses the folder, so a later launch cannot find the link
	// in cloud data left by the first.
	auto launchOnce = [&](bool link) {
		return InChild([&] {
			TestCloudServer server;
			Launch launch(folder, SignedInOptions(server));
			ReachHomeAtLevelNine(launch);
			launch.Settle(3);
			// Read before any tap, so it tells whether the game asked by itself. Absent panels
			// count as not asked.
			Json result{{"panelAtStart", Panels() && Panels()->Panel() && Panels()->Panel()->ActiveSelf()}};
			if (link) {
				auto* settings = Engine::Scene::Active()->FindObjectOfType<SettingButton>();
				launch.Tap(settings->gameObject());
				launch.Settle(0.5);
				auto* popup = static_cast<SettingsPopup*>(ShownPopup("SettingPopup"));
				if (popup)
					launch.Tap(popup->facebookButton->gameObject());
				launch.Settle(0.3);
				if (Engine::GameObject* accept = Panels() ? Panels()->AcceptButton() : nullptr)
					launch.Tap(accept);
				launch.Settle(3);
			}
			auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
			result["linked"] = UserInfo::Instance().FacebookId();
			result["sdkLoggedIn"] = SocialSdk::Instance().IsLoggedIn();
			result["connectShown"] = home->facebookLogin && home->facebookLogin->gameObject()->ActiveInHierarchy();
			launch.Pause();
			return result;
		});
	};
	const Json first = launchOnce(true);
	// The later launches mean nothing unless the first one linked, hence the hard stop.
	ASSERT_EQ(first["linked"], "A1") << first.dump();
	for (int again = 0; again < 2; ++again) {
		const Json next = launchOnce(false);
		// Compares the whole object, so an extra or missing field fails too. The first launch was
		// number 1, so again = 0 is reported as launch 2.
		EXPECT_EQ(next, (Json{{"panelAtStart", false}, {"linked", "A1"}, {"sdkLoggedIn", true}, {"connectShown", false}}))
		    << "launch " << again + 2;
	}
}

} // namespace
} // namespace Gridwell
