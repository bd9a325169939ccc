/*
 * Tests FireBaseManager and the FireBaseHelper beneath it against a local server: profile upload
 * and lookup, database paths, leaderboards, inbox and push token, remote configuration, file
 * downloads, and the analytics and crash logs. A test usually sets the server's data or behaviour,
 * starts the backend, makes a call, runs Settle so that workers and dispatcher finish, and then
 * checks the answer, the request or the console. Several tests also make calls before the start,
 * where the code must refuse and send nothing. The fixture resets the singletons before and after
 * each test.
 */
#include "online/cloud/FireBaseManager.h"

#include "OnlineTestSupport.h"
#include "core/framework/EventId.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/EnvironmentEntity.h"
#include "data/settings/GameContext.h"
#include "online/cloud/FireBaseApi.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/device/Device.h"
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

using QuillTest::TestCloudServer;
using Service = TestCloudServer::Service;
using Pelkan::Tools::FireBaseHelper;
namespace fs = std::filesystem;

// Made on first use and then shared. The server is told to trust this certificate and Config hands
// the same one to the backend; a new one per call would leave the two sides with different
// certificates.
const QuillTest::TestCertificate& Certificate() {
	static const QuillTest::TestCertificate certificate = QuillTest::TestCertificate::Make("vintorakle");
	return certificate;
}

// A started backend against the local server, a temporary data folder and a headless frame loop
// whose dispatcher delivers the callbacks.
class FireBaseManagerTest : public testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-online-");
		fs::remove_all(folder);
		// The WordDictionary folder has to exist beforehand, because std::ofstream creates files
		// but not directories and DownloadFailuresMapToCodes writes a dictionary into it.
		fs::create_directories(folder / "cloud" / "WordDictionary");
		Engine::Device::SetPersistentDataPath(folder);
		Pelkan::InvokeOnMainThread::Instance();
		server.TrustCertificate(Certificate(), server.TokenUrl());
		FireBaseHelper::Instance().ResetForTests();
		Engine::BackendSdk::Instance().ResetForTests();
	}
	void TearDown() override {
		// Callbacks still pending refer to the fixture and the singletons, so they run out before
		// the reset.
		Settle();
		FireBaseHelper::Instance().ResetForTests();
		Engine::BackendSdk::Instance().ResetForTests();
		fs::remove_all(folder);
	}

	// Without a server the addresses and the certificate bytes stay at their defaults and just the
	// local folder is set, which makes downloads read from that folder.
	Pelkan::Tools::FireBaseConfig Config(bool withServer = true) {
		Pelkan::Tools::FireBaseConfig config;
		config.ProjectId = "quillmoor";
		config.ServiceAccountEmail = "game@quillmoor.test";
		config.Scope = "db";
		config.CertificatePassword = Certificate().Password;
		config.LocalStorageFolder = (folder / "cloud").string();
		if (withServer) {
			config.CerFileBytes = Certificate().Pkcs12;
			config.DatabaseUrl = server.DatabaseUrl();
			config.TokenUrl = server.TokenUrl();
			config.RemoteConfigUrl = server.ConfigUrl();
			config.StorageUrl = server.StorageUrl();
		}
		return config;
	}

	void Start(bool withServer = true) { FireBaseManager::Instance().Initial(Config(withServer)); }

	// Lets the workers finish and the dispatcher run what they handed back, twice for chains.
	void Settle() {
		for (int i = 0; i < 3; ++i) {
			Engine::Task::WaitAllForTests();
			app.Step(1.0 / 60);
		}
	}

	// TheFullRecordKeepsItsMemberOrder repeats these values word for word in its expected console
	// line and request body, so a change here must be made there too.
	static void FillProfile(UserInfo& user) {
		user.SetUserId("3f2a9c");
		user.SetFacebookId("");
		user.SetUserName("Ann");
		user.SetCoins(420);
		user.SetGameScore(3100);
		user.SetPassedLevel(57);
		user.SetPassedQuoteLevelNum(4);
		user.SetHeadImage("Inner:owl");
		// An absent time is a case of its own: it is written as null in the record and as nothing
		// after the label in the console line.
		user.SetLastLoginTime(std::nullopt);
		user.SetRateStar(4);
		user.SetRemoveAds(true);
		user.SetCosts(*Engine::Decimal::Parse("4.99"));
		user.SetOpenGameTimes(9);
		user.SetOpenTime(Engine::DateTime(2026, 5, 4, 9, 30, 0, 0, Engine::DateTimeKind::Utc));
		user.SetPurchasedGoods({"remove_ads"});
		user.SetFreeToolsTimes({{"Shuffle", 2}});
		auto environment = std::make_shared<Pelkan::Model::EnvironmentEntity>();
		environment->SetDeviceId("dev-1");
		environment->SetDeviceName("Desk");
		environment->SetDeviceType("PC");
		environment->SetLanguage("English");
		environment->SetRegion("NZ");
		user.SetEnvironmentInfo(environment);
		Pelkan::Model::GameContext::Instance().SetAppVersion("1.2.0");
	}

	fs::path folder;
	QuillTest::ManualWallClock clock;
	TestCloudServer server;
	Engine::App app{Engine::App::Options{.headless = true}};
};

TEST_F(FireBaseManagerTest, TheFullRecordKeepsItsMemberOrder) {
	UserInfo& user = UserInfo::Instance();
	FillProfile(user);
	// Starts from false, so the true at the end can come from nothing but the finished upload.
	user.SetCheckUserData(false);
	Start();
	Engine::Console::Capture capture;
	FireBaseManager::Instance().UpdateToCloud();
	EXPECT_TRUE(
	    capture.Contains("保存用户[3f2a9c]数据,Id:3f2a9c,AccountType:Anonymous,得分:3100,等级:57,金币:420,名言等级:4,,"
	                     "名称:Ann,图像:Inner:owl,评分:4,消费:$4.99,去广告:True,最后游戏时间:2026-05-04 09:30:00,"
	                     "最后登陆时间:,已购买商品:remove_ads,玩过每日挑战:False,备注:Shuffle:2"));
	// The call returns before the server has answered, so the flag must still be unset here. It is
	// set once the write has succeeded.
	EXPECT_FALSE(user.CheckUserData());
	Settle();
	auto writes = server.RequestsTo(Service::Database);
	ASSERT_EQ(writes.size(), 1u);
	EXPECT_EQ(writes[0].Method, "PATCH");
	EXPECT_EQ(writes[0].Path, "/UserInfo/3f2a9c.json");
	EXPECT_EQ(writes[0].Query, "print=silent");
	// The body is compared as text, so the order of the members counts as well as their values.
	// The price is a number and not a string, unset values are null, and the user's id is left
	// out, since the path already carries it.
	EXPECT_EQ(
	    writes[0].Body,
	    R"({"Name":"Ann","AccountType":0,"Coins":420,"GameScore":3100,"PassedLevel":57,"DailyPuzzleHistory":"",)"
	    R"("PassedQuoteLevelNum":4,"HeadImage":"Inner:owl","LastLoginTime":null,"OpenGameTimes":9,"RemoveAds":true,)"
	    R"("LastOpenTime":"2026-05-04 09:30:00","MyStarNum":4,"Costs":4.99,"PurchasedIds":"remove_ads",)"
	    R"("HasPlayDailyPuzzle":false,"Remark":"Shuffle:2","DeviceId":"dev-1","DeviceName":"Desk",)"
	    R"("DeviceType":"PC","OS":"","Language":"English","Version":"1.2.0","Region":"NZ","CountryCode":null,)"
	    R"("MacAddress":null})");
	EXPECT_TRUE(user.CheckUserData());
}

TEST_F(FireBaseManagerTest, ACloudNumberPastItsFieldKeepsTheDefaultAndIsReported) {
	Engine::Console::Capture console;
	// Five of the six numbers do not fit their field: 2147483648 is one more than a signed 32-bit
	// integer can hold, and the others are far larger in size. The 7 is fine and must survive next
	// to them, so one bad number does not spoil the record.
	FireBaseManager::Entity entity = FireBaseManager::ParseRecord(
	    R"({"Coins":1e20,"GameScore":-1e300,"PassedLevel":2147483648,"OpenGameTimes":7,"MyStarNum":1e20,"AccountType":1e300})",
	    "u");
	// Compares with a freshly made entity and not with literals, so the test still holds if a
	// default changes.
	const FireBaseManager::Entity defaults;
	EXPECT_EQ(entity.Coins, defaults.Coins);
	EXPECT_EQ(entity.GameScore, defaults.GameScore);
	EXPECT_EQ(entity.PassedLevel, defaults.PassedLevel);
	// The record's MyStarNum is read into MarkScore.
	EXPECT_EQ(entity.MarkScore, defaults.MarkScore);
	EXPECT_EQ(entity.AccountType, defaults.AccountType);
	EXPECT_EQ(entity.OpenGameTimes, 7);
	EXPECT_TRUE(console.Contains("[WARN][FireBaseManager] Coins of 1e+20 is not a usable number"));
	// One warning for each refused number and none for the good one.
	EXPECT_EQ(console.Count("is not a usable number"), 5u);
}

TEST_F(FireBaseManagerTest, AFailedUploadLeavesTheProfileUnchecked) {
	UserInfo& user = UserInfo::Instance();
	FillProfile(user);
	user.SetCheckUserData(false);
	server.SetBehaviour(Service::Database, {.FailStatus = 500});
	Start();
	Engine::Console::Capture capture;
	FireBaseManager::Instance().UpdateToCloud();
	Settle();
	// The flag stays false after a server error, so the profile does not pass for saved when it
	// was not.
	EXPECT_FALSE(user.CheckUserData());
	EXPECT_TRUE(capture.Contains("保存用户[3f2a9c]数据失败,"));
}

TEST_F(FireBaseManagerTest, CheckMyInfoAnswersWithTheRecordOrNothing) {
	UserInfo& user = UserInfo::Instance();
	FillProfile(user);
	std::vector<Engine::Args> answers;
	auto token = Pelkan::EventManager::Instance().RegisterEventHandler(
	    Pelkan::EventId::CheckMyInfo(), [&](const Engine::Args& args) { answers.push_back(args); });
	Start();
	// Nothing is stored for this user yet. The event is raised all the same, with no arguments, so
	// a listener can tell "no record" from "no answer so far".
	FireBaseManager::Instance().CheckMyInfo();
	Settle();
	server.SetNode("UserInfo/3f2a9c", {{"Name", "Ann"},
	                                   {"PassedLevel", 80},
	                                   {"MyStarNum", 5},
	                                   {"LastLoginTime", nullptr},
	                                   {"LastOpenTime", "2026-05-01 08:00:00"},
	                                   {"Costs", 9.98},
	                                   {"DeviceId", "ignored"}});
	FireBaseManager::Instance().CheckMyInfo();
	Settle();
	// Removed before the first ASSERT, which would leave the test early and keep a handler that
	// refers to the local vector.
	Pelkan::EventManager::Instance().UnRegisterEventHandler(Pelkan::EventId::CheckMyInfo(), token);

	ASSERT_EQ(answers.size(), 2u);
	EXPECT_TRUE(answers[0].empty());
	ASSERT_EQ(answers[1].size(), 1u);
	// any_cast needs exactly this shared_ptr type and throws for another one, so the type put into
	// the event is part of what is tested.
	auto record = std::any_cast<std::shared_ptr<Pelkan::FirebaseEntity>>(answers[1][0]);
	// The stored node has no id; it is filled in from the key that was asked for.
	EXPECT_EQ(record->Id, "3f2a9c");
	EXPECT_EQ(record->PassedLevel, 80);
	EXPECT_EQ(record->MarkScore, 5);
	EXPECT_FALSE(record->LastLoginTime.has_value());
	EXPECT_EQ(record->LastOpenTime, Engine::DateTime(2026, 5, 1, 8, 0, 0));
	// Compared as text, which would show a rounding error from a trip through binary floating
	// point.
	EXPECT_EQ(record->Costs.ToString(), "9.98");
}

TEST_F(FireBaseManagerTest, QueriesCallBackOnlyWithAnAnswer) {
	Start();
	int single = 0;
	// Optional, so that a callback that has not come can be told from one that brought an empty
	// map.
	std::optional<std::map<std::string, std::shared_ptr<Pelkan::FirebaseEntity>>> many;
	server.SetBehaviour(Service::Database, {.FailStatus = 500});
	FireBaseManager::Instance().QueryUserInfo("a", [&](std::shared_ptr<Pelkan::FirebaseEntity>) { ++single; });
	Settle();
	// Neither a server error nor an unreadable body reaches the callback. A caller that has to
	// react to failure gets no signal from this query.
	EXPECT_EQ(single, 0);
	server.SetBehaviour(Service::Database, {.Garbage = true});
	FireBaseManager::Instance().QueryUserInfo("a", [&](std::shared_ptr<Pelkan::FirebaseEntity>) { ++single; });
	Settle();
	EXPECT_EQ(single, 0);

	server.SetBehaviour(Service::Database, {});
	server.SetNode("UserInfo/b", {{"Coins", 7}});
	FireBaseManager::Instance().QueryUserInfo(std::vector<std::string>{"a", "b"},
	                                          [&](auto records) { many = std::move(records); });
	Settle();
	ASSERT_TRUE(many.has_value());
	// User "a" has no record and is left out of the map, not entered as null.
	ASSERT_EQ(many->size(), 1u);
	EXPECT_EQ(many->at("b")->Coins, 7);
	// The map still holds the one entry from the previous query, so finding it empty shows that
	// the callback came even with no ids to ask for.
	FireBaseManager::Instance().QueryUserInfo(std::vector<std::string>{},
	                                          [&](auto records) { many = std::move(records); });
	Settle();
	EXPECT_TRUE(many->empty());
}

TEST_F(FireBaseManagerTest, WritesBeforeReadinessSendNothing) {
	// Has to be set before Start, because the dependency check is part of starting and its failure
	// keeps the backend from becoming ready.
	Engine::BackendSdk::Instance().SetDependencyStatusForTests(
	    Engine::BackendSdk::DependencyStatus::UnavailableMissing);
	int ran = 0;
	auto hook = FireBaseManager::Instance().InitialCompletedAcion.Add([&] { ++ran; });
	Engine::Console::Capture capture;
	Start();
	EXPECT_TRUE(capture.Contains("缺少Firebase正常运行所需要的的依赖:UnavailableMissing"));
	EXPECT_FALSE(FireBaseManager::Instance().UpdateGameData(Pelkan::FirebaseEntity{}));
	EXPECT_FALSE(FireBaseManager::Instance().IsInitialized());
	EXPECT_TRUE(capture.Contains("当前环境不支持FireBase"));
	std::optional<std::pair<int, std::string>> failure;
	FireBaseHelper::Instance().DownloadBytes(
	    "LevelData", "Word_1.json", [](std::string) {},
	    [&](int code, std::string message) {
		    failure = {code, message};
	    });
	// Checked before any frame or wait: when the backend is not ready, the failure callback runs
	// inside the call itself, with code 0.
	ASSERT_TRUE(failure.has_value());
	EXPECT_EQ(*failure, (std::pair<int, std::string>{0, "未初始化"}));
	Settle();
	FireBaseManager::Instance().InitialCompletedAcion.RemoveToken(hook);
	// The completion hook stands for success, so a failed start must not run it.
	EXPECT_EQ(ran, 0);
	EXPECT_TRUE(server.Requests().empty());
}

TEST_F(FireBaseManagerTest, ReadinessRunsTheHooksOnce) {
	int ran = 0;
	auto hook = FireBaseManager::Instance().InitialCompletedAcion.Add([&] { ++ran; });
	Start();
	// A second start with the backend already up must not run the hooks again.
	Start();
	FireBaseManager::Instance().InitialCompletedAcion.RemoveToken(hook);
	EXPECT_EQ(ran, 1);
	EXPECT_TRUE(FireBaseManager::Instance().UpdateGameData(Pelkan::FirebaseEntity{}));
}

TEST_F(FireBaseManagerTest, KeysStayOneSegmentOfThePath) {
	// Ids in plain form pass unchanged. In the others the characters that could split or end the
	// path turn into underscores: in "../SystemMessage/x" the two dots and the slash become three
	// of them and the later slash a fourth, so the result stays inside UserInfo.
	const std::pair<const char*, const char*> cases[] = {
	    {"3f2a9c", "UserInfo/3f2a9c.json"},
	    {"fb_1234", "UserInfo/fb_1234.json"},
	    {"../SystemMessage/x", "UserInfo/___SystemMessage_x.json"},
	    {"a.b#c", "UserInfo/a_b_c.json"},
	};
	for (const auto& [id, path] : cases)
		EXPECT_EQ(FireBaseManager::GetPath(OperatorType::UserInfo, id), path) << id;
	EXPECT_EQ(FireBaseManager::GetPath(OperatorType::FCM, "k"), "FCM/k.json");
}

TEST_F(FireBaseManagerTest, AnalyticsParametersKeepTheirKinds) {
	Start();
	Pelkan::EventParameters parameters;
	parameters.Set("Level", int32_t{12});
	parameters.Set("FPS", 59.5);
	parameters.Set("EventTime", Engine::DateTime(2024, 3, 1, 8, 0, 0));
	parameters.Set("IsRemoveAds", true);
	FireBaseHelper::Instance().Event("EndPlay", parameters);
	// Read without Settle: the event is in the file when the call returns, as one JSON object on
	// its own line.
	std::ifstream in(folder / "analytics.jsonl");
	std::string line;
	ASSERT_TRUE(std::getline(in, line));
	auto logged = nlohmann::json::parse(line);
	EXPECT_EQ(logged["name"], "EndPlay");
	// Numbers stay numbers, while the time and the boolean are written as text, the latter with a
	// capital letter.
	EXPECT_EQ(
	    logged["params"],
	    nlohmann::json::parse(R"({"Level":12,"FPS":59.5,"EventTime":"2024-03-01 08:00:00","IsRemoveAds":"True"})"));
}

TEST_F(FireBaseManagerTest, CrashReportsCarryTheTitleAndEveryParameter) {
	auto parameters = std::make_shared<Pelkan::EventParameters>();
	parameters->Set("Module", "CacheHelper");
	parameters->Set("Level", int32_t{3});
	auto error = std::make_exception_ptr(std::runtime_error("disk full"));
	FireBaseHelper::Instance().ReportException("加载词典", error, parameters);
	EXPECT_FALSE(fs::exists(folder / "crashes.jsonl")); // dropped before the backend is ready
	Start();
	FireBaseHelper::Instance().ReportException("加载词典", error, parameters);
	std::ifstream in(folder / "crashes.jsonl");
	std::string line;
	// The report made before the start left no file, so the first line belongs to the second
	// report.
	ASSERT_TRUE(std::getline(in, line));
	auto report = nlohmann::json::parse(line);
	// Crash keys are all text, so the integer 3 arrives as "3". The title joins the parameters
	// under a key of its own.
	EXPECT_EQ(report["keys"], nlohmann::json::parse(R"({"ExcepTitle":"加载词典","Module":"CacheHelper","Level":"3"})"));
	EXPECT_NE(report["exception"].get<std::string>().find("disk full"), std::string::npos);
}

TEST_F(FireBaseManagerTest, RemoteConfigurationIsThrottledAndKeepsSecretsOutOfTheLog) {
	server.SetRemoteConfig({{"InitialCoins", "300"}, {"GoogleApiKey", "k-123"}, {"EnableQuests", "false"}});
	Start();
	std::vector<std::map<std::string, std::string>> answers;
	Engine::Console::Capture capture;
	FireBaseHelper::Instance().FetchRemoteConfigAsync([&](auto values) { answers.push_back(values); });
	Settle();
	ASSERT_EQ(answers.size(), 1u);
	EXPECT_EQ(answers[0].size(), 3u);
	// The callback receives the full value. Keeping it out of view applies to the console alone,
	// where just the number of entries is expected.
	EXPECT_EQ(answers[0]["GoogleApiKey"], "k-123");
	EXPECT_TRUE(capture.Contains("远程配置项总数:3"));
	EXPECT_FALSE(capture.Contains("k-123"));

	// The clock stands still unless it is advanced here, so this is exactly 60 seconds after the
	// first fetch. The second one is held back: no callback and no request.
	clock.Advance(60);
	FireBaseHelper::Instance().FetchRemoteConfigAsync([&](auto values) { answers.push_back(values); });
	Settle();
	EXPECT_EQ(answers.size(), 1u);
	EXPECT_TRUE(capture.Contains("Fetch throttled until "));
	EXPECT_EQ(server.RequestsTo(Service::Config).size(), 1u);

	// 60 + 300 = 360 seconds have now passed since the first fetch, which is enough for the next
	// one to go through.
	clock.Advance(5 * 60);
	FireBaseHelper::Instance().FetchRemoteConfigAsync([&](auto values) { answers.push_back(values); });
	Settle();
	EXPECT_EQ(answers.size(), 2u);
}

TEST_F(FireBaseManagerTest, DownloadFailuresMapToCodes) {
	server.SetStorageFile("LevelData", "Word_1.json", "{}");
	struct Case {
		const char* name;
		bool withServer;
		TestCloudServer::Behaviour behaviour;
		const char* file;
		// A missing file gives -1, a server error or a cut-short body gives 100. The success
		// callback of the test itself writes the 1.
		int code; // 1: success
	};
	std::ofstream(folder / "cloud" / "WordDictionary" / "Dictionary.json") << "{}\n";
	const Case cases[] = {
	    {"present", true, {}, "Word_1.json", 1},
	    {"missing", true, {}, "Word_2.json", -1},
	    {"storage down", true, {.FailStatus = 500}, "Word_1.json", 100},
	    {"cut short", true, {.CutShort = true}, "Word_1.json", 100},
	    {"shipped folder", false, {}, "Dictionary.json", 1},
	    {"missing in the shipped folder", false, {}, "Other.json", -1},
	};
	for (const Case& c : cases) {
		// Puts the helper back to its unstarted state, so that the configuration of this case
		// takes effect and not that of the one before.
		FireBaseHelper::Instance().ResetForTests();
		FireBaseManager::Instance().Initial(Config(c.withServer));
		server.SetBehaviour(Service::Storage, c.behaviour);
		// Atomic because the callbacks may run on a worker thread.
		std::atomic<int> code = 0;
		std::string folderName = c.withServer ? "LevelData" : "WordDictionary";
		FireBaseHelper::Instance().DownloadBytes(
		    folderName, c.file, [&](std::string) { code = 1; }, [&](int failure, std::string) { code = failure; });
		// No frame is run: waiting for the tasks is enough here, as these callbacks do not go
		// through the dispatcher.
		Engine::Task::WaitAllForTests();
		EXPECT_EQ(code.load(), c.code) << c.name;
	}
}

TEST_F(FireBaseManagerTest, GroupScoresKeepOnlyWholeNumbersAndAFailedRequestFailsTheRead) {
	const std::string path = "GroupLeaderboard/NewUser/Data";
	// One score of each kind: 12 is usable, -1 is negative, 1.5 is a fraction and "7" is text. The
	// id "d" is asked for below but does not exist, so just "a" comes back.
	server.SetNode(path, {{"a", 12}, {"b", -1}, {"c", 1.5}, {"e", "7"}});
	Start();
	struct Case {
		const char* name;
		std::vector<std::string> ids;
		TestCloudServer::Behaviour behaviour;
		// An empty map means that the read worked and found no scores; no value means that the
		// read failed. Callers need the difference so that an outage does not look like an empty
		// board.
		std::optional<std::map<std::string, int>> expected;
	};
	const Case cases[] = {
	    {"scores", {"a", "b", "c", "d", "e"}, {}, std::map<std::string, int>{{"a", 12}}},
	    {"no ids", {}, {}, std::map<std::string, int>{}},
	    {"nobody scored yet", {"d"}, {}, std::map<std::string, int>{}},
	    {"server error", {"a"}, {.FailStatus = 500}, std::nullopt},
	    {"garbage", {"a"}, {.Garbage = true}, std::nullopt},
	    {"cut short", {"a"}, {.CutShort = true}, std::nullopt},
	};
	for (const Case& c : cases) {
		server.SetBehaviour(Service::Database, c.behaviour);
		int calls = 0;
		std::optional<std::map<std::string, int>> seen;
		FireBaseManager::Instance().QueryGroupLeaderboardScore(path, c.ids, [&](auto scores) {
			// Counted separately because seen stays empty both when the read fails and when no
			// callback comes. The count of one tells these apart.
			++calls;
			if (scores)
				seen = *scores;
		});
		Settle();
		EXPECT_EQ(calls, 1) << c.name;
		EXPECT_EQ(seen, c.expected) << c.name;
	}
}

// The inbox read says whether it asked, and logs the ask and what came back; the push token is stored
// under the player's key.
TEST_F(FireBaseManagerTest, TheInboxReadAndTheTokenWriteUseThePlayersKey) {
	int answers = 0;
	// Refused before the start with false. Its callback counts into answers, which must still be
	// zero at the end of the test.
	EXPECT_FALSE(FireBaseManager::Instance().GetSystemMessage([&](auto) { ++answers; }));
	FireBaseManager::Instance().WriteToken("early");
	Start();
	// The inbox and the push token are both stored under this derived key, so the test takes it
	// from the same function and does not assume that it equals the user id.
	const std::string key = UserInfoEx::GetKey(UserInfo::Instance());
	Engine::Console::Capture capture;
	std::vector<std::optional<std::string>> seen;
	EXPECT_TRUE(FireBaseManager::Instance().GetSystemMessage([&](auto text) { seen.push_back(text); }));
	Settle();
	server.SetNode("SystemMessage/" + key, {{"m1", {{"Title", "Hi"}}}});
	EXPECT_TRUE(FireBaseManager::Instance().GetSystemMessage([&](auto text) { seen.push_back(text); }));
	Settle();
	ASSERT_EQ(seen.size(), 2u);
	// An empty inbox is an answer too: the callback comes, but without text.
	EXPECT_FALSE(seen[0].has_value());
	ASSERT_TRUE(seen[1].has_value());
	// Compared after parsing, so spacing and member order in the returned text do not matter.
	EXPECT_EQ(nlohmann::json::parse(*seen[1]), nlohmann::json({{"m1", {{"Title", "Hi"}}}}));
	EXPECT_TRUE(capture.Contains("正在查询[" + key + "]系统消息..."));
	EXPECT_TRUE(capture.Contains("我的系统消息为空"));
	EXPECT_TRUE(capture.Contains("查询系统消息返回结果:" + *seen[1]));
	EXPECT_EQ(answers, 0) << "not ready: never answered";

	FireBaseManager::Instance().WriteToken("tok-1");
	Settle();
	EXPECT_EQ(server.Node("FCM/" + key), nlohmann::json({{"Token", "tok-1"}}));
	EXPECT_TRUE(capture.Contains("保存 FCM token成功"));
}

TEST_F(FireBaseManagerTest, GroupMembersAndWritesFollowTheirPaths) {
	const std::string users = "GroupLeaderboard/NewUser/Users";
	// Before readiness the read answers none at once and the writes start nothing.
	int early = 0;
	// Adds 2 for a list and 1 for none, so a total of 1 means one callback without a list, made
	// before the call returned.
	FireBaseManager::Instance().GetGroudLeaderboardUsers(users, [&](auto list) { early += list ? 2 : 1; });
	EXPECT_EQ(early, 1);
	EXPECT_FALSE(FireBaseManager::Instance().RenewGroupLeaderboardScore("GroupLeaderboard/NewUser/Data", "a", 3));

	Start();
	GroupLeaderboardDTO me{"me-1", "Ann", "Inner:Head_01", Engine::DateTime(2026, 5, 4, 10, 0, 0, 0, Engine::DateTimeKind::Utc)};
	EXPECT_TRUE(FireBaseManager::Instance().SaveGroupLeaderboard(users, me));
	EXPECT_TRUE(FireBaseManager::Instance().RenewGroupLeaderboardScore("GroupLeaderboard/NewUser/Data", "me-1", 3));
	// An id that is no plain segment is never written.
	me.Id = "../UserInfo/x";
	// GetPath replaces awkward characters, but here the id is refused outright with false, so no
	// row is stored under a changed name.
	EXPECT_FALSE(FireBaseManager::Instance().SaveGroupLeaderboard(users, me));
	Settle();
	EXPECT_EQ(server.Node(users + "/me-1"),
	          nlohmann::json({{"Id", "me-1"}, {"Name", "Ann"}, {"Image", "Inner:Head_01"}, {"StartTime", "2026-05-04 10:00:00"}}));
	EXPECT_EQ(server.Node("GroupLeaderboard/NewUser/Data/me-1"), 3);

	struct Case {
		const char* name;
		TestCloudServer::Behaviour behaviour;
		int rows; // -1: none
	};
	// The single row is the member saved above. The last case delays the answer by 2500 ms against
	// a limit of one second, which must end like an error and not in an endless wait.
	for (const Case& c : {Case{"list", {}, 1}, Case{"error", {.FailStatus = 503}, -1}, Case{"garbage", {.Garbage = true}, -1},
	                      Case{"late past the time-out", {.DelayMilliseconds = 2500}, -1}}) {
		server.SetBehaviour(Service::Database, c.behaviour);
		// The time-out is part of the configuration, so the helper is reset before it is started
		// with the shorter one.
		FireBaseHelper::Instance().ResetForTests();
		auto config = Config();
		config.DatabaseTimeOutSeconds = 1;
		FireBaseManager::Instance().Initial(config);
		// Starts at -2, a value the callback cannot produce, so a callback that never comes is not
		// mistaken for the -1 of a failed read.
		int rows = -2;
		FireBaseManager::Instance().GetGroudLeaderboardUsers(users, [&](auto list) { rows = list ? static_cast<int>(list->size()) : -1; });
		Settle();
		EXPECT_EQ(rows, c.rows) << c.name;
	}
}

} // namespace
} // namespace Gridwell

namespace Gridwell {
namespace {

// One query makes two reads, rows and thresholds, each with its own callback, plus a shared one
// for failure. The test runs the same query against good data, a failing server, an unreadable
// threshold table and a missing row list, to show how far the two parts depend on each other.
TEST_F(FireBaseManagerTest, BoardReadsOrderTheRowsReadTheThresholdsAndReportEveryFailure) {
	// Stored with the second place first, so that the expected order "a", "b" shows that the rows
	// are sorted on arrival.
	server.SetNode(
	    "LeaderBoard/Weekly/Data",
	    nlohmann::json::array({{{"UserId", "b"}, {"Name", "Bo"}, {"Score", 80}, {"Rank", 2}, {"AccountType", 1}},
	                           {{"UserId", "a"}, {"Name", "<b>Al</b>"}, {"Score", 90}, {"Rank", 1}, {"Level", 7}}}));
	server.SetNode("NewLeaderBoard/Weekly/Thresholds", {{"100", "Top 10%"}, {"20", "Top 80%"}});
	struct Answer {
		std::vector<std::string> rows;
		std::optional<std::map<int32_t, std::string>> thresholds;
		// Tells a threshold callback that brought no table from one that did not come at all.
		bool thresholdsCame = false;
		int failures = 0;
	};
	// The callbacks refer to the local answer, so Settle has to run before the lambda returns. It
	// uses EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a
	// value.
	auto query = [this] {
		Answer answer;
		const bool started = FireBaseManager::Instance().QueryLeaderBoard(
		    LeaderboardType::Weekly,
		    [&answer](LeaderboardType, const auto& rows) {
			    for (const auto& row : rows)
				    answer.rows.push_back(row.UserId + ":" + row.Name);
		    },
		    [&answer](LeaderboardType, const auto& table) {
			    answer.thresholdsCame = true;
			    answer.thresholds = table;
		    },
		    [&answer](LeaderboardType) { ++answer.failures; });
		Settle();
		EXPECT_TRUE(started);
		return answer;
	};
	// Before the start the query is refused with false, and null callbacks are accepted.
	EXPECT_FALSE(FireBaseManager::Instance().QueryLeaderBoard(LeaderboardType::Weekly, nullptr, nullptr, nullptr));
	Start();
	Answer good = query();
	// The markup in the name comes through unchanged; this layer does not strip it.
	EXPECT_EQ(good.rows, (std::vector<std::string>{"a:<b>Al</b>", "b:Bo"}));
	ASSERT_TRUE(good.thresholds.has_value());
	// The keys are stored as text and read as integers, which puts 20 before 100. Sorted as text,
	// "100" would come first.
	EXPECT_EQ(*good.thresholds, (std::map<int32_t, std::string>{{20, "Top 80%"}, {100, "Top 10%"}}));
	EXPECT_EQ(good.failures, 0);

	server.SetBehaviour(Service::Database, {.FailStatus = 500});
	Answer failed = query();
	EXPECT_TRUE(failed.rows.empty());
	EXPECT_FALSE(failed.thresholdsCame);
	EXPECT_EQ(failed.failures, 1) << "told once, though both reads failed";
	// Puts the server back to normal, so the next query fails on its data alone.
	server.SetBehaviour(Service::Database, {});

	server.SetNode("NewLeaderBoard/Weekly/Thresholds", {{"many", "?"}});
	Answer unreadable = query();
	// The key "many" is not a number. The callback still comes, without a table, and this does not
	// count as a failure, since the rows arrived.
	EXPECT_TRUE(unreadable.thresholdsCame);
	EXPECT_FALSE(unreadable.thresholds.has_value());
	EXPECT_EQ(unreadable.failures, 0);

	// Without rows the thresholds are still asked for and handed on.
	server.SetNode("NewLeaderBoard/Weekly/Thresholds", {{"50", "Top 50%"}});
	server.SetNode("LeaderBoard/Weekly/Data", nullptr);
	Answer empty = query();
	EXPECT_TRUE(empty.rows.empty());
	// Missing rows count as a failure even though the server answered, while the threshold table
	// still reaches its callback.
	EXPECT_EQ(empty.failures, 1);
	ASSERT_TRUE(empty.thresholds.has_value());
	EXPECT_EQ(*empty.thresholds, (std::map<int32_t, std::string>{{50, "Top 50%"}}));
}

} // namespace
} // namespace Gridwell
