/*
 * Runs the online layer against a local test server: level files fetched through
 * CommHelper::CheckLevelData, the dictionary loaded through CacheHelper, and the schedule on which
 * CacheHelper starts the level check. Work runs on pool tasks and comes back on frames, so the
 * tests call Settle before they look at files, requests or console output. The backend objects are
 * singletons that the fixture resets around each test, which lets a test begin with a backend that
 * has not been started.
 */
#include "OnlineTestSupport.h"
#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/cache/CacheHelper.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "online/cloud/CloudServices.h"
#include "online/cloud/FireBaseManager.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/device/Device.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/BackendSdk.h"
#include "platform/threading/Task.h"
#include "tests/support/TestCloudServer.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Gridwell {
namespace {

namespace fs = std::filesystem;
using QuillTest::TestCloudServer;
using Service = TestCloudServer::Service;

// One category of one level: the least the normal source can use.
constexpr const char* CHAPTER = R"([{"a":"Herb","l":[{"m":1,"q":"HERB","r":["BEET","CORN"]}]}])";

// The real online layer against the local server (or against nothing), with a started backend.
class ContentDownloadTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-content-");
		fs::remove_all(folder);
		fs::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		Engine::Device::SetNetworkReachableForTests(true);
		Pelkan::InvokeOnMainThread::Instance();
		Pelkan::Tools::CloudServices::Install();
		Pelkan::Tools::FireBaseHelper::Instance().ResetForTests();
		Engine::BackendSdk::Instance().ResetForTests();
		// The play layer's chapter check, in the shape the composition installs.
		DataHooks::IsChapterText = [](std::string_view text, std::string& reason) {
			// Looks at the first character and refuses the bare "[]". A chapter cut off midway
			// would still pass, so the cut-short test depends on the download itself failing and
			// not on this check.
			const bool chapter = !text.empty() && text.front() == '[' && text != "[]";
			if (!chapter)
				reason = "not a chapter";
			return chapter;
		};
	}
	void TearDown() override {
		// Tasks still running may use the singletons, so they are finished before those are reset.
		Settle();
		Pelkan::Tools::FireBaseHelper::Instance().ResetForTests();
		Engine::BackendSdk::Instance().ResetForTests();
		Engine::Device::SetNetworkReachableForTests(std::nullopt);
		ConfigHelper::Instance().DownLoadLevelFileInApp = false;
		fs::remove_all(folder);
	}

	// Without storage the address stays as the settings give it, and the dictionary tests then
	// expect their file from the shipped folder, with no request to the server.
	void StartBackend(bool withStorage) {
		Pelkan::Tools::FireBaseConfig config = FireBaseManager::ConfigFromSettings(std::nullopt, "u-1");
		if (withStorage)
			config.StorageUrl = server.StorageUrl();
		FireBaseManager::Instance().Initial(config);
	}

	void Settle() {
		// A callback run by a frame can start another task, whose result needs a further frame, so
		// a single wait and step would stop halfway along such a chain.
		for (int i = 0; i < 4; ++i) {
			Engine::Task::WaitAllForTests();
			app.Step(1.0 / 60);
		}
	}

	fs::path folder;
	QuillTest::ManualWallClock clock;
	TestCloudServer server;
	Engine::App app{Engine::App::Options{.headless = true}};
};

TEST_F(ContentDownloadTest, AChapterCutShortLeavesNothingBehind) {
	ConfigHelper::Instance().DownLoadLevelFileInApp = true;
	server.SetStorageFile("LevelData", "Word_2.json", CHAPTER);
	server.SetStorageFile("LevelData", "Word_3.json", CHAPTER);
	StartBackend(true);
	bool completed = false;
	// True means that the check was started; its end is told through the callback, which has run
	// once Settle returns.
	EXPECT_TRUE(CommHelper::CheckLevelData(std::stop_source(), [&] { completed = true; }));
	Settle();
	EXPECT_TRUE(completed);
	fs::path levels = ResPath::DownLoadLevelDataPath();
	// Word_1 is not found and skipped; Word_2 and Word_3 arrive; the rest of the twenty are skipped too.
	EXPECT_FALSE(fs::exists(levels / "Word_1.json"));
	EXPECT_TRUE(fs::exists(levels / "Word_2.json"));
	EXPECT_TRUE(fs::exists(levels / "Word_3.json"));
	// One request for each of the twenty files, including those that are not found: a missing file
	// does not end the run.
	EXPECT_EQ(server.RequestsTo(Service::Storage).size(), 20u);

	// Word_2 stays on disk and is not asked for again. The second run therefore requests Word_1,
	// which is not found, and Word_3, which is cut short and ends the run: two requests.
	fs::remove(levels / "Word_3.json");
	server.ClearRequests();
	server.SetBehaviour(Service::Storage, {.CutShort = true});
	completed = false;
	EXPECT_TRUE(CommHelper::CheckLevelData(std::stop_source(), [&] { completed = true; }));
	Settle();
	EXPECT_TRUE(completed);
	// Word_1 is still missing and skipped; Word_3 is cut short: nothing is written and the run stops.
	EXPECT_EQ(server.RequestsTo(Service::Storage).size(), 2u);
	// Looking at the whole folder, and not just for Word_3.json, also rules out a partial or
	// temporary file under another name.
	for (const auto& entry : fs::directory_iterator(levels))
		EXPECT_EQ(entry.path().filename(), "Word_2.json") << entry.path();
}

TEST_F(ContentDownloadTest, ADownloadThatIsNoChapterIsNotKept) {
	ConfigHelper::Instance().DownLoadLevelFileInApp = true;
	// Three ways to fail the chapter check: an empty body, a body that does not start with '[',
	// and an empty list.
	const std::pair<const char*, const char*> bodies[] = {
	    {"Word_2.json", ""}, {"Word_3.json", "<html>Service unavailable</html>"}, {"Word_4.json", "[]"}};
	for (const auto& [name, body] : bodies)
		server.SetStorageFile("LevelData", name, body);
	server.SetStorageFile("LevelData", "Word_5.json", CHAPTER);
	StartBackend(true);
	Engine::Console::Capture console;
	bool completed = false;
	EXPECT_TRUE(CommHelper::CheckLevelData(std::stop_source(), [&] { completed = true; }));
	Settle();
	EXPECT_TRUE(completed);
	fs::path levels = ResPath::DownLoadLevelDataPath();
	for (const auto& [name, body] : bodies) {
		EXPECT_FALSE(fs::exists(levels / name)) << name;
		EXPECT_TRUE(console.Contains(std::string("下载的文件[") + name + "]不是有效的关卡数据")) << name;
	}
	EXPECT_TRUE(fs::exists(levels / "Word_5.json")) << "a refused file does not stop the rest";
}

TEST_F(ContentDownloadTest, TheCheckWaitsForTheBackend) {
	// Before the backend is started the check refuses with false, and a null callback is accepted.
	EXPECT_FALSE(CommHelper::CheckLevelData(std::stop_source(), nullptr));
	StartBackend(true);
	std::stop_source cancelled;
	// The stop is requested before the check begins. The call still returns true and still reports
	// completion, so a caller waiting for the callback is not left hanging, but no file is
	// requested.
	cancelled.request_stop();
	bool completed = false;
	EXPECT_TRUE(CommHelper::CheckLevelData(cancelled, [&] { completed = true; }));
	Settle();
	EXPECT_TRUE(completed);
	EXPECT_TRUE(server.RequestsTo(Service::Storage).empty());
}

TEST_F(ContentDownloadTest, TheDictionaryComesFromTheShippedFolderAndAFailedLoadIsRetried) {
	auto* cache = Engine::GameObject::Create("CacheHelper")->AddComponent<CacheHelper>();
	app.Step(0.01);
	// The backend is not up yet: the download fails, and the loading state ends with it.
	EXPECT_FALSE(cache->GetWordDefination("AARDVARK").has_value());
	Settle();
	EXPECT_EQ(cache->DictionaryStatus(), LoadingStatus::Error);

	StartBackend(false);
	// The earlier error does not stick: this lookup starts a new load. It answers nothing itself,
	// because the load finishes later.
	EXPECT_FALSE(cache->GetWordDefination("AARDVARK").has_value());
	Settle();
	EXPECT_EQ(cache->DictionaryStatus(), LoadingStatus::LoadCompleted);
	auto known = cache->GetWordDefination("AARDVARK");
	ASSERT_TRUE(known && known->Definations);
	EXPECT_FALSE(known->Definations->empty());
	auto unknown = cache->GetWordDefination("QQQZZ");
	// An unknown word gives an entry without definitions, while no entry at all means that the
	// dictionary is not loaded. Callers can tell the two apart.
	ASSERT_TRUE(unknown);
	EXPECT_EQ(unknown->Word, "QQQZZ");
	EXPECT_FALSE(unknown->Definations.has_value());
	EXPECT_TRUE(server.Requests().empty());
	Engine::GameObject::Destroy(cache->gameObject());
}

TEST_F(ContentDownloadTest, ABrokenDictionaryIsSetAsideAndDownloadedAgainOnItsWorker) {
	// The first line is a valid entry, but the last one is not JSON, and that is enough for the
	// whole file to be set aside.
	std::ofstream(folder / "Dictionary.json") << R"({"Word":"CAT","Definations":["a pet"]})"
	                                          << "\n\nnot json\n";
	StartBackend(false);
	auto* cache = Engine::GameObject::Create("CacheHelper")->AddComponent<CacheHelper>();
	app.Step(0.01);
	EXPECT_FALSE(cache->GetWordDefination("CAT").has_value());
	// Parsed on a worker: the lookup itself does not wait for the file.
	EXPECT_EQ(cache->DictionaryStatus(), LoadingStatus::Loading);
	// Several rounds are needed, since parsing, setting the file aside, downloading and parsing
	// again follow one another across tasks and frames.
	for (int i = 0; i < 4; ++i)
		Settle();
	EXPECT_TRUE(fs::exists(folder / "Dictionary.json.unreadable"));
	EXPECT_EQ(cache->DictionaryStatus(), LoadingStatus::LoadCompleted);
	auto known = cache->GetWordDefination("AARDVARK");
	ASSERT_TRUE(known && known->Definations) << "the shipped dictionary replaced the broken one";
	Engine::GameObject::Destroy(cache->gameObject());
}

TEST_F(ContentDownloadTest, WithNoAddressesConfiguredNothingTouchesTheNetwork) {
	// Atomic because requests may be observed from worker threads.
	std::atomic<int> sent = 0;
	Engine::HttpClient::SetObserverForTests([&](const Engine::HttpRequest&) { ++sent; });
	UserInfo& user = UserInfo::Instance();
	user.SetUserId("u-1");
	ConfigHelper::Instance().IsEnableBigQuery = true;
	auto* cache = Engine::GameObject::Create("CacheHelper")->AddComponent<CacheHelper>();
	// Connects the event log to the cache, so the event logged below passes through the telemetry
	// queues as well.
	auto token = Pelkan::EventLog::Instance().OnEvent.Add(
	    Engine::Delegate<std::shared_ptr<Pelkan::EventEntity>>(cache, &CacheHelper::UploadEvent));
	FireBaseManager::Instance().Initial(FireBaseManager::ConfigFromSettings(std::nullopt, "u-1"));

	Pelkan::EventLog::Instance().Info(CommHelper::CreateEventEntity("Test", Pelkan::EventCategory::OpenApp, "", "", "",
	                                                                Pelkan::EventPriority::Normal));
	FireBaseManager::Instance().CheckMyInfo();
	FireBaseManager::Instance().UpdateToCloud();
	Pelkan::Tools::FireBaseHelper::Instance().FetchRemoteConfigAsync([](auto) {});
	CommHelper::CheckLevelData(cache->Cancellation(), nullptr);
	cache->GetWordDefination("CAT");
	for (int i = 0; i < 3; ++i) {
		app.Step(CacheHelper::PUMP_INTERVAL_SECONDS + 0.01);
		Settle();
	}
	// The delegate points at the component, so it is removed before the component is destroyed.
	Pelkan::EventLog::Instance().OnEvent.RemoveToken(token);
	Engine::GameObject::Destroy(cache->gameObject());
	Settle();
	// The observer refers to the local counter and would outlive it if it stayed installed.
	Engine::HttpClient::SetObserverForTests(nullptr);
	ConfigHelper::Instance().IsEnableBigQuery = false;

	EXPECT_EQ(sent.load(), 0);
	EXPECT_TRUE(server.Requests().empty());
	// An upload that had nowhere to go must not mark the profile as checked.
	EXPECT_FALSE(UserInfo::Instance().CheckUserData());
}

TEST_F(ContentDownloadTest, TheChapterCheckIsScheduledFromTheSecondLaunchAtTheThreshold) {
	struct Case {
		int openTimes;
		int passedLevel;
		bool backendReady;
		std::vector<const char*> logged;
		std::vector<const char*> absent;
	};
	// The cases are a first launch, which logs nothing however high the level; a second launch one
	// level short of 1800; the threshold reached without a backend, which retries until it gives
	// up; and the threshold reached with a backend, which runs the check.
	const Case cases[] = {
	    {1, 5000, true, {}, {"没有达到下载关卡数据条件", "开始检查是否需要下载关卡数据..."}},
	    {2, 1799, true, {"没有达到下载关卡数据条件,最小关卡等级:1800"}, {"开始检查是否需要下载关卡数据..."}},
	    {2, 1800, false, {"开始检查是否需要下载关卡数据...", "检查是否需要下载关卡数据失败,超出最大重试次数"}, {}},
	    {2,
	     1800,
	     true,
	     {"开始检查是否需要下载关卡数据...", "正在检查是否需要下载关卡数据文件..."},
	     {"超出最大重试次数"}},
	};
	UserInfo& user = UserInfo::Instance();
	for (const Case& c : cases) {
		// Without this reset, a backend started by one case would still be ready in the next, and
		// the case without a backend would not test its retries.
		Pelkan::Tools::FireBaseHelper::Instance().ResetForTests();
		if (c.backendReady)
			StartBackend(true);
		user.SetOpenGameTimes(c.openTimes);
		user.SetPassedLevel(c.passedLevel);
		Engine::Console::Capture capture;
		auto* cache = Engine::GameObject::Create("CacheHelper")->AddComponent<CacheHelper>();
		app.Step(0.01);
		cache->Initial();
		// Simulates 150 seconds in one-second frames, long enough for the retries to run out in
		// the case without a backend.
		for (int i = 0; i < 150; ++i)
			app.Step(1.0);
		Settle();
		for (const char* text : c.logged)
			EXPECT_TRUE(capture.Contains(text)) << c.passedLevel << " " << text;
		for (const char* text : c.absent)
			EXPECT_FALSE(capture.Contains(text)) << c.passedLevel << " " << text;
		if (!c.backendReady) {
			// The start message is written once per attempt, so its count gives the number of
			// tries before giving up: ten.
			EXPECT_EQ(capture.Count("开始检查是否需要下载关卡数据..."), 10u);
		}
		Engine::GameObject::Destroy(cache->gameObject());
		app.Step(0.01);
		Settle();
	}
	// The profile outlives the test, so the launch count and level are set back to keep later
	// tests from scheduling a check.
	user.SetOpenGameTimes(0);
	user.SetPassedLevel(0);
}

} // namespace
} // namespace Gridwell
