#include "Launch.h"
#include "platform/net/HttpClient.h"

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

// The embedded configuration names no address, so a whole session must stay off the network.
TEST_F(OfflineTest, WithNoAddressesTheGameStartsPlaysAndSavesWithoutANetworkCall) {
	Json seen = InChild([&] {
		std::mutex mutex;
		std::vector<std::string> requests;
		Engine::HttpClient::SetObserverForTests([&](const Engine::HttpRequest& request) {
			std::lock_guard lock(mutex);
			requests.push_back(Engine::HttpClient::RedactUrl(request.Url));
		});
		bool home = false;
		{
			Launch launch(folder);
			home = launch.RunUntilHome();
			// Past the telemetry pump's period and the level and word loading on workers.
			launch.Settle(6);
			launch.Pause();
		}
		Engine::HttpClient::SetObserverForTests({});
		std::lock_guard lock(mutex);
		return Json{{"home", home}, {"requests", requests}, {"saved", std::filesystem::exists(folder / "save")}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["home"].get<bool>());
	EXPECT_TRUE(seen["saved"].get<bool>());
	EXPECT_TRUE(seen["requests"].empty()) << seen["requests"].dump();
}

} // namespace
} // namespace Gridwell
