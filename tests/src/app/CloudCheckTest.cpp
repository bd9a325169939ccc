#include "Launch.h"
#include "app/GameController.h"
#include "app/ServiceLoader.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "platform/device/AtomicFile.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

// The whole game against the local cloud stand-in: the backend starts from the package's certificate,
// asks for the player's record and the start-up decides between the cloud and the device.
class CloudCheckTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolder("quill-cloud-");
		if (QuillTest::InChildProcess())
			return;
		fs::remove_all(folder);
		fs::create_directories(folder / "data");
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

TEST_F(CloudCheckTest, TheCloudRecordAheadWaitsForTheChoiceAndAnythingElseUploadsTheDevice) {
	struct Case {
		const char* name;
		std::optional<int> cloudLevel;
		bool failing;
		bool pending;
		bool uploaded;
	};
	const Case cases[] = {
	    {"cloud ahead", 8, false, true, false},
	    {"cloud behind", 6, false, false, true},
	    {"cloud level equal", 7, false, false, true},
	    {"no cloud record", std::nullopt, false, false, true},
	    {"cloud failing", std::nullopt, true, false, false},
	};
	for (const Case& c : cases) {
		Json seen = InChild([&] {
			// The certificate the parent put in the package; the child's server trusts that one.
			auto bytes = Engine::ReadFile(folder / "package" / "fbi.p12").value_or("");
			QuillTest::TestCertificate packaged{Engine::Bytes(bytes.begin(), bytes.end()),
			                                    ConfigHelper::Instance().CertificatePassword};
			TestCloudServer server;
			server.TrustCertificate(packaged, server.TokenUrl());
			if (c.cloudLevel)
				server.SetNode("UserInfo/player-1", {{"Name", "Ann"}, {"PassedLevel", *c.cloudLevel}, {"Coins", 90}});
			if (c.failing)
				server.SetBehaviour(TestCloudServer::Service::Database, {.FailStatus = 500});
			Launch::Options options;
			options.packageFolder = (folder / "package").string();
			options.beforeCompose = [&server] {
				ConfigHelper& config = ConfigHelper::Instance();
				config.FirebaseDatabaseUrl = server.DatabaseUrl();
				config.OAuthTokenUrl = server.TokenUrl();
				config.RemoteConfigUrl = server.ConfigUrl();
				config.FireBaseServiceAccount = "game@quillmoor.test";
				ServiceLoader::AdvertiserIdSource = [] { return std::string("player-1"); };
			};
			Launch launch(folder / "data", options);
			// The device's progress, once the profile is loaded.
			for (int frame = 0; frame < 60; ++frame) {
				const auto progress = launch.Progress();
				if (std::find(progress.begin(), progress.end(), 0.35f) != progress.end())
					break;
				launch.Frame();
			}
			UserInfo::Instance().SetPassedLevel(7);
			QuillTest::SkipHomeGuides();
			launch.RunUntilHome();
			launch.Settle(5);
			int uploads = 0;
			for (const auto& request : server.RequestsTo(TestCloudServer::Service::Database))
				uploads += request.Method == "PATCH" && request.Path == "/UserInfo/player-1.json";
			GameController* controller = GameController::Instance();
			return Json{{"pending", controller->HasDataWaitSynchronize},
			            {"cloudLevel", controller->CloudInfo ? controller->CloudInfo->PassedLevel : -1},
			            {"uploads", uploads},
			            {"checked", UserInfo::Instance().CheckUserData()},
			            {"asked", launch.Logged("正在查询用户[player-1]数据")}};
		});
		ASSERT_FALSE(seen.contains("died")) << c.name << seen.dump();
		EXPECT_TRUE(seen["asked"].get<bool>()) << c.name;
		EXPECT_EQ(seen["pending"], c.pending) << c.name;
		EXPECT_EQ(seen["uploads"], c.uploaded ? 1 : 0) << c.name;
		EXPECT_EQ(seen["checked"], c.uploaded) << c.name;
		if (c.pending) {
			EXPECT_EQ(seen["cloudLevel"], *c.cloudLevel) << c.name;
		}
	}
}

} // namespace
} // namespace Gridwell
