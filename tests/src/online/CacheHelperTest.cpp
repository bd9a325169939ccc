/*
 * Drives the telemetry side of CacheHelper. Logged events and exceptions wait in queues until a
 * timed pump sends them on: events go one by one to the backend, and JSON rows go in batches to
 * the warehouse. FakeCloud plays both receivers, records what arrives, and has switches for
 * readiness, login and the reply. The tests move time with app.Step and wait for pool tasks before
 * they count what was sent and what is still queued.
 */
#include "data/cache/CacheHelper.h"

#include "OnlineTestSupport.h"
#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "online/cloud/CloudServices.h"
#include "online/cloud/ICloudServices.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/device/Device.h"
#include "platform/scene/GameObject.h"
#include "platform/threading/Task.h"
#include "tests/support/TestCloudServer.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace Gridwell {
namespace {

namespace fs = std::filesystem;
using Pelkan::EventCategory;

// The cloud as the telemetry sees it, answering at once and recording what it was given.
class FakeCloud : public Pelkan::ICloudServices {
public:
	// Registers itself as the current cloud for as long as it lives, which is how the code under
	// test reaches it. The destructor clears the registration so that no pointer to a dead fixture
	// stays behind.
	FakeCloud() { SetCurrent(this); }
	~FakeCloud() override { SetCurrent(nullptr); }

	bool IsBackendReady() override { return ready.load(); }
	void SendEvent(const std::string& name, const Pelkan::EventParameters&) override {
		std::lock_guard guard(lock);
		events.push_back(name);
	}
	void SendException(const std::string& title, std::exception_ptr,
	                   std::shared_ptr<Pelkan::EventParameters>) override {
		std::lock_guard guard(lock);
		exceptions.push_back(title);
	}
	void DownloadBytes(const std::string&, const std::string&, std::function<void(std::string)>,
	                   std::function<void(int, std::string)> failure) override {
		failure(0, "未初始化");
	}
	bool WarehouseInitialized() override { return true; }
	bool WarehouseLoggedIn() override { return loggedIn.load(); }
	// Hands back a future that is already fulfilled, so waiting on it does not block. An attempt
	// is counted whether it succeeds or not, and a success also sets loggedIn, so the next check
	// finds the session open.
	std::future<bool> WarehouseLogin() override {
		++logins;
		std::promise<bool> answer;
		answer.set_value(loginSucceeds.load());
		if (loginSucceeds.load())
			loggedIn = true;
		return answer.get_future();
	}
	std::future<Pelkan::ResultEntity> WarehousePost(const std::string&, const std::string& json) override {
		// The hook runs before the lock is taken: std::mutex is not recursive, so a hook that led
		// back into a recording method on this thread would otherwise deadlock.
		if (duringPost)
			duringPost();
		std::lock_guard guard(lock);
		// parse throws on malformed text, so a recorded post is known to have been valid JSON.
		posts.push_back(nlohmann::json::parse(json));
		std::promise<Pelkan::ResultEntity> answer;
		answer.set_value(reply);
		return answer.get_future();
	}
	void UploadSocialEvent(const std::shared_ptr<Pelkan::EventEntity>&) override {}

	std::mutex lock;
	std::function<void()> duringPost;
	std::atomic<bool> ready = true;
	std::atomic<bool> loggedIn = true;
	std::atomic<bool> loginSucceeds = true;
	std::atomic<int> logins = 0;
	std::vector<std::string> events;
	std::vector<std::string> exceptions;
	std::vector<nlohmann::json> posts;
	// A successful request whose body has no insertErrors, which counts as an accepted batch.
	Pelkan::ResultEntity reply{true, std::nullopt, "", R"({"kind":"bigquery#tableDataInsertAllResponse"})", ""};
};

class CacheHelperTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-cache-");
		fs::remove_all(folder);
		fs::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		Engine::Device::SetNetworkReachableForTests(true);
		Pelkan::InvokeOnMainThread::Instance();
		// The profile is a singleton that outlives a test, so its values are set again here.
		// RowsCarryTheProfileAndTheExtraParameters relies on the 300 coins and level 7.
		UserInfo& user = UserInfo::Instance();
		user.SetUserId("u-1");
		user.SetFacebookId("");
		user.SetCoins(300);
		user.SetGameScore(40);
		user.SetPassedLevel(7);
		ConfigHelper::Instance().IsEnableBigQuery = true;
		cache = Engine::GameObject::Create("CacheHelper")->AddComponent<CacheHelper>();
		app.Step(0.01);
	}
	void TearDown() override {
		// There is a wait on both sides of the destruction: tasks working for the component finish
		// before it goes, and those started by the last frame finish before the fake cloud is
		// destroyed with the fixture.
		Engine::Task::WaitAllForTests();
		Engine::GameObject::Destroy(cache->gameObject());
		app.Step(0.01);
		Engine::Task::WaitAllForTests();
		ConfigHelper::Instance().IsEnableBigQuery = false;
		Engine::Device::SetNetworkReachableForTests(std::nullopt);
		fs::remove_all(folder);
	}

	static std::shared_ptr<Pelkan::EventEntity> Event(EventCategory category = EventCategory::EndPlay) {
		auto entity = std::make_shared<Pelkan::EventEntity>();
		entity->EventCategory = category;
		entity->UserId = "u-1";
		return entity;
	}

	// Runs frames past the next pump, then lets its tasks finish.
	void Pump() {
		app.Step(CacheHelper::PUMP_INTERVAL_SECONDS + 0.01);
		Engine::Task::WaitAllForTests();
	}

	size_t Sent() {
		std::lock_guard guard(cloud.lock);
		return cloud.events.size();
	}

	// Members are destroyed in reverse order, so the app and its frame loop go before the cloud
	// and the clock they may use.
	fs::path folder;
	QuillTest::ManualWallClock clock;
	FakeCloud cloud;
	Engine::App app{Engine::App::Options{.headless = true}};
	CacheHelper* cache = nullptr;
};

TEST_F(CacheHelperTest, ThePumpSendsOneEventPerFrameWhileTheBackendIsReady) {
	for (int i = 0; i < 3; ++i)
		cache->UploadEvent(Event());
	cloud.ready = false;
	Pump();
	// A backend that is not ready leaves the events queued instead of dropping them.
	EXPECT_EQ(Sent(), 0u);
	EXPECT_EQ(cache->EventQueueSize(), 3u);

	cloud.ready = true;
	// The step that reaches the interval sends one event, and the two short frames after it send
	// one more each, without waiting for another interval: 1, 2, 3.
	app.Step(CacheHelper::PUMP_INTERVAL_SECONDS);
	EXPECT_EQ(Sent(), 1u);
	app.Step(0.016);
	EXPECT_EQ(Sent(), 2u);
	app.Step(0.016);
	EXPECT_EQ(Sent(), 3u);
	EXPECT_EQ(cache->EventQueueSize(), 0u);
}

TEST_F(CacheHelperTest, NothingLeavesWithoutNetwork) {
	cache->UploadEvent(Event());
	Engine::Device::SetNetworkReachableForTests(false);
	Pump();
	Pump();
	EXPECT_EQ(Sent(), 0u);
	EXPECT_TRUE(cloud.posts.empty());
	// Two pumps without network neither post the row nor lose it.
	EXPECT_EQ(cache->LogQueue().size(), 1u);
}

TEST_F(CacheHelperTest, RowsGoUpInBatchesOfAtMostFiftyOne) {
	for (int i = 0; i < 120; ++i)
		cache->UploadEvent(Event());
	std::vector<size_t> sizes;
	for (int i = 0; i < 4; ++i) {
		Pump();
		std::lock_guard guard(cloud.lock);
		if (!cloud.posts.empty())
			sizes.push_back(cloud.posts.back()["rows"].size());
		// Clearing lets the next round see a fresh post. The 120 rows leave as 51 + 51 + 18, and
		// the fourth pump posts nothing, so it adds no size to the list.
		cloud.posts.clear();
	}
	EXPECT_EQ(sizes, (std::vector<size_t>{51, 51, 18}));
	EXPECT_TRUE(cache->LogQueue().empty());
}

TEST_F(CacheHelperTest, ARejectedBatchGoesBackBehindNewerRows) {
	auto first = Event();
	first->Remark = "first";
	cache->UploadEvent(first);
	// The request itself succeeds here; the insertErrors entry in the body is what marks the batch
	// as rejected and sends it back to the queue.
	cloud.reply.Data = R"({"kind":"k","insertErrors":[{"index":0,"errors":[{"reason":"invalid"}]}]})";
	auto later = Event();
	later->Remark = "later";
	// Logged from the pool while the batch is in flight.
	cloud.duringPost = [&] { cache->UploadEvent(later); };
	Pump();
	cloud.duringPost = nullptr;
	auto rows = cache->LogQueue();
	ASSERT_EQ(rows.size(), 2u);
	// The batch holding "first" was out of the queue when "later" was logged, and on rejection it
	// was added at the end, so the original order is reversed.
	EXPECT_EQ(rows[0]["Remark"], "later");
	EXPECT_EQ(rows[1]["Remark"], "first");

	// One request that fails outright and one that succeeds with a body that is not JSON. Both
	// must return the whole batch, so the queue holds two rows after either.
	const Pelkan::ResultEntity failures[] = {{false, std::nullopt, "down", "", ""},
	                                         {true, std::nullopt, "", "<html", ""}};
	for (const auto& reply : failures) {
		cloud.reply = reply;
		Pump();
		EXPECT_EQ(cache->LogQueue().size(), 2u);
	}
	EXPECT_EQ(cache->ExceptionQueueSize(), 1u); // the unreadable answer is reported, once
}

TEST_F(CacheHelperTest, TheWarehouseSwitchesOffAfterMoreThanFiftyFailedLogins) {
	cloud.loggedIn = false;
	cloud.loginSucceeds = false;
	std::vector<std::shared_ptr<Pelkan::EventEntity>> logged;
	auto token =
	    Pelkan::EventLog::Instance().OnEvent.Add([&](std::shared_ptr<Pelkan::EventEntity> e) { logged.push_back(e); });
	cache->UploadEvent(Event());
	for (int i = 0; i < 51; ++i)
		Pump();
	EXPECT_EQ(cloud.logins.load(), 51);
	EXPECT_TRUE(ConfigHelper::Instance().IsEnableBigQuery);
	EXPECT_TRUE(logged.empty());
	// The 51 failures so far exceed fifty, so this 52nd pump makes no further login attempt. It
	// turns the switch off and logs a single Exception event.
	Pump();
	// The handler refers to the local vector, so it has to be removed before the test returns.
	Pelkan::EventLog::Instance().OnEvent.RemoveToken(token);
	EXPECT_EQ(cloud.logins.load(), 51);
	EXPECT_FALSE(ConfigHelper::Instance().IsEnableBigQuery);
	ASSERT_EQ(logged.size(), 1u);
	EXPECT_EQ(logged[0]->EventCategory, EventCategory::Exception);
	EXPECT_EQ(logged[0]->SubCategory, "登陆Google Coud Api");
	// No rows after the switch, and no posts.
	cache->UploadEvent(Event());
	// The remaining row comes from the first event, logged while the switch was still on. The
	// second event adds none.
	EXPECT_EQ(cache->LogQueue().size(), 1u);
	EXPECT_TRUE(cloud.posts.empty());
}

TEST_F(CacheHelperTest, AnEmptyUserIdStopsTheWarehouseButNotTheDrains) {
	// The event carries its own id, "u-1", so the empty id that holds the post back is the one in
	// the profile. The event still goes to the backend.
	UserInfo::Instance().SetUserId("");
	cache->UploadEvent(Event());
	Pump();
	UserInfo::Instance().SetUserId("u-1");
	EXPECT_TRUE(cloud.posts.empty());
	EXPECT_EQ(Sent(), 1u);
}

TEST_F(CacheHelperTest, RowsCarryTheProfileAndTheExtraParameters) {
	auto entity = Event();
	entity->AddParameter("Word", "CAT");
	entity->AddParameter("Time", int32_t{12});
	// This name clashes with a column. The row keeps the 300 from the profile, and the 5 does not
	// show up in Extension either.
	entity->AddParameter("Coins", int32_t{5});
	auto row = cache->EventRow(*entity);
	EXPECT_EQ(row["Coins"], 300);
	EXPECT_EQ(row["Level"], 7);
	EXPECT_EQ(row["EventCategory"], "EndPlay");
	EXPECT_EQ(row["Extension"], "Word:CAT,Time:12");
	EXPECT_TRUE(row["Remark"].is_null());
	std::vector<std::string> names;
	for (auto it = row.begin(); it != row.end(); ++it)
		names.push_back(it.key());
	// The keys must come out in exactly this order, not sorted by name, so a column that is added
	// or moved in EventRow has to be changed here too.
	EXPECT_EQ(names, (std::vector<std::string>{"UserId",        "FacebookId",    "Coins",
	                                           "Score",         "Level",         "Remark",
	                                           "Module",        "EventCategory", "EventSubCategory",
	                                           "ThirdCategory", "DeviceId",      "DeviceName",
	                                           "DeviceType",    "Language",      "OS",
	                                           "Region",        "CountryCode",   "IP",
	                                           "MacAddress",    "Version",       "FPS",
	                                           "EventTimStamp", "EventTime",     "CurrentPage",
	                                           "Extension"}));

	Pelkan::EventParameters parameters;
	parameters.Set("Module", "Level");
	auto error = std::make_exception_ptr(std::runtime_error(std::string(5000, 'x')));
	auto exceptionRow = cache->ExceptionRow("Parse", error, parameters);
	std::string remark = exceptionRow["Remark"];
	// The cut applies to the exception text alone. The title and comma come on top, so the remark
	// is at most 6 + 1024 = 1030 bytes long.
	EXPECT_EQ(remark, "Parse," + Pelkan::EventLog::ExceptionText(error).substr(0, 1024));
	EXPECT_EQ(exceptionRow["Module"], "Level");
	EXPECT_EQ(exceptionRow["EventCategory"], "Exception");
	EXPECT_FALSE(exceptionRow.contains("EventSubCategory"));
	EXPECT_EQ(exceptionRow.size(), 23u);
}

TEST_F(CacheHelperTest, AnEventLoggedWhileTheWarehouseIsOffMakesNoRow) {
	ConfigHelper::Instance().IsEnableBigQuery = false;
	app.Step(0.01);
	cache->UploadEvent(Event());
	ConfigHelper::Instance().IsEnableBigQuery = true;
	app.Step(0.01);
	// Whether an event gets a row is settled when it is logged, so turning the switch on
	// afterwards adds none. The backend queue does not depend on the switch and still holds the
	// event.
	EXPECT_TRUE(cache->LogQueue().empty());
	EXPECT_EQ(cache->EventQueueSize(), 1u);
}

TEST_F(CacheHelperTest, WorkersMayLogWhileThePumpRuns) {
	std::vector<std::thread> workers;
	for (int t = 0; t < 4; ++t)
		workers.emplace_back([&] {
			for (int i = 0; i < 25; ++i) {
				cache->UploadEvent(Event());
				cache->UpLoadException("worker", std::make_exception_ptr(std::runtime_error("x")), nullptr);
			}
		});
	for (int i = 0; i < 5; ++i)
		app.Step(0.5);
	// Joining first stops new rows from arriving, and the wait below then lets posts in flight
	// finish. After both, the queue and the posts can be counted without a lock.
	for (auto& worker : workers)
		worker.join();
	Engine::Task::WaitAllForTests();
	size_t rows = cache->LogQueue().size();
	size_t posted = 0;
	for (const auto& post : cloud.posts)
		posted += post["rows"].size();
	// Four threads log 25 events and 25 exceptions each: 4 x 25 x 2 = 200 rows. How many were
	// posted depends on timing, but the sum must show none lost or doubled.
	EXPECT_EQ(rows + posted, 200u);
}

} // namespace
} // namespace Gridwell
