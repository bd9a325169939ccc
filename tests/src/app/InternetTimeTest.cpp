/*
 * Checks how the game controller gets the date from a list of time sites and what it does with the
 * answer. A small HTTP server inside the test plays the sites, and the fixture fixes the time zone
 * and the wall clock so that local and UTC dates differ. Ask puts a list of addresses into the
 * configuration and steps frames until the callback has run. The tests then look at the answer,
 * the console lines, the stored NetDate, the logged events and the announcement on the event bus.
 */
#include "app/GameController.h"
#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/base/WallClock.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/threading/Task.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Gridwell {
namespace {

// Time sites on 127.0.0.1: "/good" answers with a date header, "/none" without one, "/bad" with
// one that is no date.
class TimeSites {
public:
	TimeSites() {
		server.Get("/good", [](const httplib::Request&, httplib::Response& res) {
			res.set_header("Date", "Sun, 27 Dec 2026 23:30:00 GMT");
			res.set_content("ok", "text/plain");
		});
		server.Get("/none",
		           [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
		server.Get("/bad", [](const httplib::Request&, httplib::Response& res) {
			res.set_header("Date", "yesterday");
			res.set_content("ok", "text/plain");
		});
		// The system picks a free port, so test programs running side by side don't collide.
		port = server.bind_to_any_port("127.0.0.1");
		// listen_after_bind blocks until the server is stopped, so it needs a thread of its own.
		thread = std::thread([this] { server.listen_after_bind(); });
		// The socket already listens after the bind, so requests wait in its queue until then.
		while (!server.is_running()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}
	~TimeSites() {
		// Stopping makes listen_after_bind return, which lets the join finish. A std::thread
		// destroyed while still joinable would end the program.
		server.stop();
		thread.join();
	}
	std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
	httplib::Server server;
	std::thread thread;
	int port = 0;
};

// The device sits eight hours ahead of GMT; the wall clock is fixed at 23:30 UTC.
class InternetTimeTest : public testing::Test {
protected:
	void SetUp() override {
		// POSIX zone strings count hours west of Greenwich, so "CST-8" is eight hours east: 23:30
		// on the 27th in GMT is 07:30 on the 28th locally.
		const char* zone = std::getenv("TZ");
		// An unset variable is kept as nullopt, so that TearDown unsets it again instead of
		// leaving an empty value.
		previousZone = zone ? std::optional<std::string>(zone) : std::nullopt;
		::setenv("TZ", "CST-8", 1);
		::tzset();
		Engine::WallClock::SetSource(
		    [] { return Engine::DateTime(2026, 12, 27, 23, 30, 0, 0, Engine::DateTimeKind::Utc); });
		// The process id keeps the folders of programs running at the same time apart.
		root = std::filesystem::temp_directory_path() / ("quill-time-" + std::to_string(::getpid()));
		Engine::Device::SetPersistentDataPath(root);
		Pelkan::SaveManager::Instance().ResetForTests();
		// UserInfo is shared by the tests of this process, so TearDown puts this value back.
		netDate = UserInfo::Instance().NetDate;
		Pelkan::InvokeOnMainThread::Instance();
		controller = Engine::GameObject::Create("GameController")->AddComponent<GameController>();
		eventToken = Pelkan::EventLog::Instance().OnEvent.Add(
		    [this](std::shared_ptr<Pelkan::EventEntity> entity) { events.push_back(entity); });
		busToken = Pelkan::EventManager::Instance().RegisterEventHandler(
		    Pelkan::EventId::GetInternetTimeScucess(), [this](const Engine::Args& args) { announced.push_back(args); });
	}
	void TearDown() override {
		// Both handlers capture this fixture, while the objects they are registered with outlive
		// it, so they have to go before it is destroyed.
		Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::GetInternetTimeScucess(), busToken);
		Pelkan::EventLog::Instance().OnEvent.RemoveToken(eventToken);
		Engine::GameObject::Destroy(controller->gameObject());
		app.Step(0.016);
		// The time sites still answer at this point, because members are destroyed only after
		// TearDown.
		Engine::Task::WaitAllForTests();
		ConfigHelper::Instance().NetTimeUrl.clear();
		UserInfo::Instance().NetDate = netDate;
		Engine::WallClock::Reset();
		previousZone ? (void)::setenv("TZ", previousZone->c_str(), 1) : (void)::unsetenv("TZ");
		::tzset();
		std::error_code ignored;
		std::filesystem::remove_all(root, ignored);
	}

	// Asks the sites and steps frames until the answer came.
	std::optional<std::optional<Engine::DateTime>> Ask(const std::string& urls) {
		ConfigHelper::Instance().NetTimeUrl = urls;
		// The outer optional tells whether the callback has run, the inner one whether a time was
		// found. An answer without a time therefore still ends the loop.
		std::optional<std::optional<Engine::DateTime>> answer;
		controller->GetInternetTime([&answer](std::optional<Engine::DateTime> time) { answer = time; });
		// The limit of 5000 frames, each with a sleep of at least a millisecond, gives the sites
		// five seconds or more to answer.
		for (int frame = 0; frame < 5000 && !answer; ++frame) {
			app.Step(0.016);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return answer;
	}

	Engine::App app{Engine::App::Options{.headless = true, .windowWidth = 32, .windowHeight = 32}};
	TimeSites sites;
	GameController* controller = nullptr;
	std::vector<std::shared_ptr<Pelkan::EventEntity>> events;
	std::vector<Engine::Args> announced;

private:
	std::optional<std::string> previousZone;
	std::optional<Engine::DateTime> netDate;
	std::filesystem::path root;
	uint64_t eventToken = 0;
	uint64_t busToken = 0;
};

TEST_F(InternetTimeTest, FirstSiteWithAUsableDateHeaderWins) {
	struct Case {
		std::string paths;
		std::optional<std::string> local;
		std::vector<std::string> failures;
	};
	// The good date is 23:30 GMT, so the expected local time falls on the next day. In the second
	// case the first site fails and the search goes on to the last one; in the third no site is
	// left and there is no time.
	const std::vector<Case> cases = {
	    {"/good", "2026-12-28 07:30:00", {}},
	    {"/none,,/good", "2026-12-28 07:30:00", {"[" + sites.Url("/none") + "]解析互联网时间[]失败"}},
	    {"/bad,/none",
	     std::nullopt,
	     {"[" + sites.Url("/bad") + "]解析互联网时间[yesterday]失败",
	      "[" + sites.Url("/none") + "]解析互联网时间[]失败"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.paths);
		std::vector<std::string> urls;
		for (const std::string& path : Engine::Format::Split(c.paths, ',', true)) {
			// An empty path stays an empty address instead of turning into the bare host.
			urls.push_back(path.empty() ? "" : sites.Url(path));
		}
		Engine::Console::Capture capture;
		auto answer = Ask(Engine::Format::Join(urls, ","));
		ASSERT_TRUE(answer);
		// Stops the test when the two disagree, so the double dereference below is reached only
		// with a time present.
		ASSERT_EQ(answer->has_value(), c.local.has_value());
		if (c.local) {
			EXPECT_EQ(Engine::Format::DateTimeText(**answer), *c.local);
			EXPECT_TRUE(capture.Contains("互联网UTC时间:Sun, 27 Dec 2026 23:30:00 GMT,解析后:" + *c.local));
		}
		// Each line is looked up by itself, so their order isn't checked.
		for (const std::string& failure : c.failures) {
			EXPECT_TRUE(capture.Contains("[INFO][GameController] " + failure));
		}
	}
}

TEST_F(InternetTimeTest, NoSitesAnswersNoneAtOnce) {
	ConfigHelper::Instance().NetTimeUrl = "";
	bool called = false;
	// No frame is stepped before the check below, so the callback has to run inside the call
	// itself.
	controller->GetInternetTime([&called](std::optional<Engine::DateTime> time) {
		called = true;
		EXPECT_FALSE(time);
	});
	EXPECT_TRUE(called);
	// An empty callback is accepted as well; the call just has to return.
	controller->GetInternetTime(nullptr);
}

TEST_F(InternetTimeTest, StartUpDateIsTheLocalDateOfTheAnswer) {
	auto answer = Ask(sites.Url("/good"));
	ASSERT_TRUE(answer && *answer);
	controller->OnGetInternetTime(*answer);
	ASSERT_TRUE(UserInfo::Instance().NetDate);
	EXPECT_EQ(Engine::Format::DateText(*UserInfo::Instance().NetDate), "2026-12-28");
	ASSERT_EQ(announced.size(), 1u);
	// The announcement carries the full local time, while NetDate is compared by its date alone.
	const auto* time = Engine::ArgAt<Engine::DateTime>(announced[0], 0);
	ASSERT_NE(time, nullptr);
	EXPECT_EQ(Engine::Format::DateTimeText(*time), "2026-12-28 07:30:00");
	EXPECT_TRUE(events.empty());
}

TEST_F(InternetTimeTest, WhenEverySiteFailsTheDateIsTodayInUtc) {
	// Two ways to fail: a header that is no date, and an address on port 1 where no server is
	// expected.
	auto answer = Ask(sites.Url("/bad") + ",http://127.0.0.1:1/closed");
	ASSERT_TRUE(answer);
	EXPECT_FALSE(*answer);
	Engine::Console::Capture capture;
	controller->OnGetInternetTime(*answer);
	ASSERT_TRUE(UserInfo::Instance().NetDate);
	// The fixed clock reads 23:30 UTC on the 27th. The local date would already be the 28th, so
	// this value shows that UTC was used.
	EXPECT_EQ(Engine::Format::DateText(*UserInfo::Instance().NetDate), "2026-12-27");
	EXPECT_TRUE(capture.Contains("[INFO][GameController] 获取互联网时间失败,使用本地时间"));
	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0]->EventCategory, Pelkan::EventCategory::Feedback);
	EXPECT_EQ(events[0]->SubCategory, "GetInternetTimeFailed");
	EXPECT_EQ(events[0]->Remark, "获取互联网时间失败");
	EXPECT_EQ(events[0]->Module, "GameController");
	ASSERT_EQ(announced.size(), 1u);
	// The event still comes with one argument, but the argument is empty, which tells listeners
	// that no time was found.
	ASSERT_EQ(announced[0].size(), 1u);
	EXPECT_FALSE(announced[0][0].has_value());
}

} // namespace
} // namespace Gridwell
