#include "progression/social/SynchronizePopup.h"

#include "Launch.h"
#include "app/GameController.h"
#include "app/ServiceLoader.h"
#include "core/pages/PopupManager.h"
#include "core/themes/KvButton.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/device/AtomicFile.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

// The whole game against the local cloud stand-in, whose record of the player is ahead of the device:
// Home offers the choice, the player taps through it, and the chosen progress is kept and uploaded.
class SynchronizePopupTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolder("quill-sync-");
		if (QuillTest::InChildProcess())
			return;
		fs::remove_all(folder);
		fs::create_directories(folder / "package" / "cloud");
		const auto certificate = QuillTest::TestCertificate::Make(ConfigHelper::Instance().CertificatePassword);
		Engine::WriteFileAtomic(folder / "package" / "fbi.p12",
		                        std::string(certificate.Pkcs12.begin(), certificate.Pkcs12.end()));
	}
	void TearDown() override {
		fs::remove_all(folder);
		QuillTest::CleanUpLaunches();
	}

	fs::path folder;
};

Engine::GameObject* ButtonOf(SynchronizePopup& popup, const std::string& name) {
	KvButton* buttons[] = {popup.cloudButton, popup.localButton, popup.confirmButton, popup.chooseButton};
	for (KvButton* button : buttons)
		if (button->gameObject()->Name() == name)
			return button->gameObject();
	return nullptr;
}

bool Highlighted(const Engine::Text* text) {
	return text->color() == SynchronizeItem::HIGHLIGHT_COLOR;
}

TEST_F(SynchronizePopupTest, TheConfirmedChoiceIsAppliedAndUploaded) {
	struct Case {
		const char* name;
		std::vector<std::string> taps;
		bool cloudKept;
	};
	const Case cases[] = {
	    {"cloud", {"CloudButton", "ConfirmButton"}, true},
	    {"local", {"LocalButton", "ConfirmButton"}, false},
	    {"cloud, back, then local", {"CloudButton", "ChooseButton", "LocalButton", "ConfirmButton"}, false},
	};
	for (const Case& c : cases) {
		Json seen = InChild([&] {
			auto bytes = Engine::ReadFile(folder / "package" / "fbi.p12").value_or("");
			QuillTest::TestCertificate packaged{Engine::Bytes(bytes.begin(), bytes.end()),
			                                    ConfigHelper::Instance().CertificatePassword};
			TestCloudServer server;
			server.TrustCertificate(packaged, server.TokenUrl());
			server.SetNode("UserInfo/player-1", {{"Name", "Ann"}, {"PassedLevel", 120}, {"Coins", 30}});
			Launch::Options options;
			options.packageFolder = (folder / "package").string();
			options.beforeCompose = [&server] {
				QuillTest::WithoutTournament();
				ConfigHelper& config = ConfigHelper::Instance();
				config.FirebaseDatabaseUrl = server.DatabaseUrl();
				config.OAuthTokenUrl = server.TokenUrl();
				config.FireBaseServiceAccount = "game@quillmoor.test";
				ServiceLoader::AdvertiserIdSource = [] { return std::string("player-1"); };
			};
			// Each case starts from a fresh device.
			Launch launch(folder / c.name, options);
			for (int frame = 0; frame < 60; ++frame) {
				const auto progress = launch.Progress();
				if (std::find(progress.begin(), progress.end(), 0.35f) != progress.end())
					break;
				launch.Frame();
			}
			UserInfo& user = UserInfo::Instance();
			user.SetPassedLevel(80);
			QuillTest::SkipDailyChests();
			QuillTest::SkipHomeGuides();
			const int localCoins = user.Coins();
			launch.RunUntilHome();
			launch.Settle(5);
			auto* popups = Pelkan::PopupManager::Instance();
			auto* popup = static_cast<SynchronizePopup*>(popups->GetPopupById("SynchronizePopup"));
			const bool offered = popups->CheckPopupIsActive("SynchronizePopup");
			const bool pendingBefore = GameController::Instance()->HasDataWaitSynchronize;
			const Json cards = {{"cloudLevel", Highlighted(popup->cloudItem->levelNum)},
			                    {"localLevel", Highlighted(popup->localItem->levelNum)},
			                    {"cloudCoins", Highlighted(popup->cloudItem->coinNum)},
			                    {"localCoins", Highlighted(popup->localItem->coinNum)},
			                    {"cloudLevelText", popup->cloudItem->levelNum->text()}};
			server.ClearRequests();
			std::string question;
			for (const std::string& name : c.taps) {
				if (name == "ConfirmButton")
					question = popup->sourceText->text();
				launch.Tap(ButtonOf(*popup, name));
				launch.Settle(0.5);
			}
			launch.Settle(2);
			int uploads = 0;
			for (const auto& request : server.RequestsTo(TestCloudServer::Service::Database))
				uploads += request.Method == "PATCH" && request.Path == "/UserInfo/player-1.json";
			return Json{{"offered", offered},
			            {"pendingBefore", pendingBefore},
			            {"cards", cards},
			            {"question", question},
			            {"closed", !popups->CheckPopupIsActive("SynchronizePopup")},
			            {"pending", GameController::Instance()->HasDataWaitSynchronize},
			            {"level", user.PassedLevel()},
			            {"coins", user.Coins()},
			            {"localCoins", localCoins},
			            {"uploads", uploads},
			            {"cloudLevel", server.Node("UserInfo/player-1").value("PassedLevel", -1)},
			            {"toast", launch.Logged("Synchronous data success")},
			            {"levelFilesChecked", launch.Logged("没有达到下载关卡数据条件")}};
		});
		ASSERT_FALSE(seen.contains("died")) << c.name << seen.dump();
		ASSERT_TRUE(seen["offered"].get<bool>()) << c.name;
		EXPECT_TRUE(seen["pendingBefore"].get<bool>()) << c.name;
		EXPECT_TRUE(seen["cards"]["cloudLevel"].get<bool>()) << c.name;
		EXPECT_FALSE(seen["cards"]["localLevel"].get<bool>()) << c.name;
		EXPECT_FALSE(seen["cards"]["cloudCoins"].get<bool>()) << c.name;
		EXPECT_TRUE(seen["cards"]["localCoins"].get<bool>()) << c.name;
		EXPECT_EQ(seen["cards"]["cloudLevelText"], "121") << c.name;
		EXPECT_NE(seen["question"].get<std::string>().find(c.cloudKept ? ">CLOUD<" : ">LOCAL<"), std::string::npos)
		    << c.name << seen["question"];
		EXPECT_TRUE(seen["closed"].get<bool>()) << c.name;
		EXPECT_FALSE(seen["pending"].get<bool>()) << c.name;
		EXPECT_EQ(seen["level"], c.cloudKept ? 120 : 80) << c.name;
		EXPECT_EQ(seen["coins"], c.cloudKept ? 30 : seen["localCoins"].get<int>()) << c.name;
		EXPECT_EQ(seen["uploads"], 1) << c.name;
		EXPECT_EQ(seen["cloudLevel"], c.cloudKept ? 120 : 80) << c.name;
		EXPECT_EQ(seen["toast"], c.cloudKept) << c.name;
		// A first launch checks no chapter files at start-up; the cloud's progress asks for the check.
		EXPECT_EQ(seen["levelFilesChecked"], c.cloudKept) << c.name;
	}
}

} // namespace
} // namespace Gridwell
