#include "Launch.h"
#include "data/settings/ConfigHelper.h"
#include "platform/net/HttpClient.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;

class OfflineTest : public QuillTest::LaunchTest {
protected:
	OfflineTest() : LaunchTest("quill-offline-") {}
};

// The same session with and without the addresses of the local cloud stand-in: with them set the game
// reaches it (so the wiring is there), with the embedded empty configuration it sends nothing at all.
TEST_F(OfflineTest, ASessionReachesTheConfiguredServicesAndWithNoAddressesMakesNoNetworkCall) {
	for (const bool configured : {true, false}) {
		Json seen = InChild([&] {
			std::mutex mutex;
			std::vector<std::string> requests;
			Engine::HttpClient::SetObserverForTests([&](const Engine::HttpRequest& request) {
				std::lock_guard lock(mutex);
				requests.push_back(Engine::HttpClient::RedactUrl(request.Url));
			});
			QuillTest::TestCloudServer server;
			Launch::Options options;
			if (configured) {
				options.beforeCompose = [&server] {
					ConfigHelper& config = ConfigHelper::Instance();
					config.GeoIpUrl = server.GeoIpUrl();
					config.RemoteConfigUrl = server.ConfigUrl();
					config.FirebaseDatabaseUrl = server.DatabaseUrl();
				};
			}
			bool home = false;
			{
				Launch launch(folder, options);
				home = launch.RunUntilHome();
				// Past the telemetry pump's period and the level and word loading on workers.
				launch.Settle(6);
				launch.Pause();
			}
			Engine::HttpClient::SetObserverForTests({});
			std::lock_guard lock(mutex);
			return Json{{"home", home},
			            {"requests", requests},
			            {"served", server.Requests().size()},
			            {"geoIp", server.RequestsTo(QuillTest::TestCloudServer::Service::GeoIp).size()},
			            {"saved", std::filesystem::exists(folder / "save")}};
		});
		ASSERT_FALSE(seen.contains("died")) << seen.dump();
		EXPECT_TRUE(seen["home"].get<bool>());
		EXPECT_TRUE(seen["saved"].get<bool>());
		if (configured) {
			EXPECT_GE(seen["geoIp"].get<int>(), 1) << seen.dump();
			EXPECT_FALSE(seen["requests"].empty());
		} else {
			EXPECT_TRUE(seen["requests"].empty()) << seen["requests"].dump();
			EXPECT_EQ(seen["served"].get<int>(), 0);
		}
	}
}

} // namespace
} // namespace Gridwell
