#include "progression/social/SynchronizePopup.h"

#include "Launch.h"
#include "app/GameController.h"
#include "app/HomePage.h"
#include "app/ServiceLoader.h"
#include "core/controls/EdgeLightButton.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/themes/KvButton.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "online/cloud/FireBaseManager.h"
#include "platform/device/AtomicFile.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "play/view/CrushGame.h"
#include "play/view/GamePage.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// The clean-run check.
std::vector<std::string> Problems(const QuillTest::Launch& launch) {
	return QuillTest::UnexpectedProblems(launch.Problems());
}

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

// Closing the comparison applies nothing and uploads nothing; Home offers it again the next time it deals
// its popups, and a second answer of the cloud while the choice is up offers no second popup.
TEST_F(SynchronizePopupTest, AChoiceClosedUnconfirmedKeepsWaitingAndIsOfferedOnce) {
	// This play goes into a level, so the package folder holds the shipped content beside the certificate.
	if (!QuillTest::InChildProcess()) {
		const char* resources = std::getenv("QUILLMOOR_RESOURCES");
		for (const auto& entry : fs::directory_iterator(resources ? resources : "resources"))
			if (!fs::exists(folder / "package" / entry.path().filename()))
				fs::create_symlink(fs::absolute(entry.path()), folder / "package" / entry.path().filename());
	}
	Json seen = InChild([&] {
		auto bytes = Engine::ReadFile(folder / "package" / "fbi.p12").value_or("");
		QuillTest::TestCertificate packaged{Engine::Bytes(bytes.begin(), bytes.end()),
		                                    ConfigHelper::Instance().CertificatePassword};
		TestCloudServer server;
		server.TrustCertificate(packaged, server.TokenUrl());
		server.SetNode("UserInfo/player-1",
		               {{"Name", "Ann"}, {"PassedLevel", 120}, {"Coins", 300}, {"GameScore", 900}});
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
		Launch launch(folder / "device", options);
		for (int frame = 0; frame < 60; ++frame) {
			const auto progress = launch.Progress();
			if (std::find(progress.begin(), progress.end(), 0.35f) != progress.end())
				break;
			launch.Frame();
		}
		UserInfo& user = UserInfo::Instance();
		user.SetPassedLevel(80);
		user.SetCoins(500);
		user.SetRateStar(4);
		user.SetRemoveAds(true);
		// The day's chests would come first at Home and hold the queue until claimed.
		QuillTest::SkipDailyChests();
		QuillTest::SkipHomeGuides();
		launch.RunUntilHome();
		launch.Settle(5);
		auto* popups = Pelkan::PopupManager::Instance();
		auto* popup = static_cast<SynchronizePopup*>(popups->GetPopupById("SynchronizePopup"));
		auto queued = [popups] {
			int count = 0;
			for (const auto& request : popups->_PopupQueues)
				count += request->PopupId == "SynchronizePopup";
			return count;
		};
		Json result{{"offered", popup->IsActive}};
		for (const Json& event : launch.Events())
			if (event["sub"] == "TipSynchronizedData")
				result["parameters"].push_back(event["parameters"]);
		if (const char* keep = std::getenv("QUILL_SHOT_DIR")) {
			launch.App().RequestScreenshot((fs::path(keep) / "cloud-comparison.png").string());
			launch.Frame();
		}

		FireBaseManager::Instance().CheckMyInfo();
		launch.Settle(3);
		result["whileUp"] = {{"queued", queued()}, {"shown", popup->IsActive}};

		server.ClearRequests();
		launch.Tap(popup->closeButton);
		launch.Settle(1);
		int uploads = 0;
		for (const auto& request : server.RequestsTo(TestCloudServer::Service::Database))
			uploads += request.Method == "PATCH";
		result["closed"] = {{"shown", popup->IsActive},
		                    {"pending", GameController::Instance()->HasDataWaitSynchronize},
		                    {"level", user.PassedLevel()},
		                    {"coins", user.Coins()},
		                    {"uploads", uploads}};

		auto* home = static_cast<HomePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Home"));
		launch.Tap(home->playButton->gameObject());
		launch.Settle(3);
		auto* game = static_cast<GamePage*>(Pelkan::ScreenManager::Instance()->GetScreenById("Game"));
		result["played"] = launch.CurrentScreen();
		launch.Tap(game->crushGame->backButton);
		launch.Settle(3);
		result["again"] = {{"screen", launch.CurrentScreen()}, {"shown", popup->IsActive}, {"queued", queued()}};
		result["problems"] = Problems(launch);
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	ASSERT_TRUE(seen["offered"].get<bool>()) << seen.dump();
	ASSERT_EQ(seen["parameters"].size(), 1u) << seen["parameters"];
	EXPECT_EQ(seen["parameters"][0]["Cloud"], "Level:120|QuotesLevel:0|Score:900|Coin:300");
	EXPECT_EQ(seen["parameters"][0]["Local"].get<std::string>().substr(0, 26), "Level:80|QuotesLevel:0|Sco");
	EXPECT_NE(seen["parameters"][0]["Local"].get<std::string>().find("|Coin:500"), std::string::npos);
	EXPECT_EQ(seen["whileUp"], Json({{"queued", 1}, {"shown", true}}));
	EXPECT_EQ(seen["closed"],
	          Json({{"shown", false}, {"pending", true}, {"level", 80}, {"coins", 500}, {"uploads", 0}}));
	EXPECT_EQ(seen["played"], "Game");
	EXPECT_EQ(seen["again"], Json({{"screen", "Home"}, {"shown", true}, {"queued", 1}}));
	EXPECT_EQ(seen["problems"], Json::array()) << seen["problems"];
}

} // namespace
} // namespace Gridwell
