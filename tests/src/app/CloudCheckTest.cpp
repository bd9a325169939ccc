#include "CloudPlay.h"
#include "PlayKit.h"
#include "app/GameController.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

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
class CloudCheckTest : public QuillTest::CloudLaunchTest {
protected:
	CloudCheckTest() : CloudLaunchTest("quill-cloud-") {}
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
			TestCloudServer server;
			// The certificate the parent put in the package; the child's server trusts that one.
			QuillTest::TrustPackagedCertificate(server, Package());
			if (c.cloudLevel)
				server.SetNode("UserInfo/player-1", {{"Name", "Ann"}, {"PassedLevel", *c.cloudLevel}, {"Coins", 90}});
			if (c.failing)
				server.SetBehaviour(TestCloudServer::Service::Database, {.FailStatus = 500});
			Launch::Options options;
			options.packageFolder = Package().string();
			options.beforeCompose = [&server] {
				QuillTest::UseCloud(server);
				ConfigHelper::Instance().RemoteConfigUrl = server.ConfigUrl();
			};
			Launch launch(folder / "data", options);
			// The device's progress, once the profile is loaded.
			QuillTest::RunUntilProfileLoaded(launch);
			UserInfo::Instance().SetPassedLevel(7);
			QuillTest::SkipHomeGuides();
			launch.RunUntilHome();
			launch.Settle(5);
			const int uploads = QuillTest::DatabasePatches(server, "/UserInfo/player-1.json");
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
