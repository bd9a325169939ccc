/*
 * Covers the life of a player profile: first-run defaults, restoring from and writing backup keys,
 * switching accounts, merging with a cloud record, and saving through SaveManager. Each fixture
 * test starts with a fresh folder, save store and preference store, and the events sent on the way
 * are collected for checking. UserInfoEx works on a UserInfo passed to it, but some tests use the
 * shared instance and must clean up after themselves. Work done on other threads or queued for
 * writing has to be waited for before its result is checked.
 */
#include "data/profile/UserInfoEx.h"

#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/CommHelper.h"
#include "data/save/FileHelper.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "online/http/IHttpHelper.h"
#include "platform/app/App.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"
#include "platform/threading/Task.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace Gridwell {
namespace {

using Json = nlohmann::ordered_json;
using Backup = std::map<std::string, std::string>;
namespace fs = std::filesystem;

// Returns a pointer into holder, so holder must outlive its use and must not be changed meanwhile.
// A missing parameter reads as empty text.
const char* ValueText(const Pelkan::EventParameters& parameters, const char* name, std::string& holder) {
	const auto* value = parameters.Find(name);
	holder = value ? Pelkan::EventValueText(*value) : "";
	return holder.c_str();
}

// A fresh data folder, save store and preference store per test; events are collected.
class ProfileStoreTest : public ::testing::Test {
protected:
	void SetUp() override {
		folder = QuillTest::TestFolderFor("quill-profile-");
		fs::remove_all(folder);
		fs::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		Engine::PreferenceStore::ResetForTests();
		Pelkan::SaveManager::Instance().ResetForTests();
		// Deliberately not 200: a backup with an unreadable coin count falls back to 200, so the
		// two sources can be told apart.
		ConfigHelper::Instance().InitialCoins = 150;
		// The handler refers to this fixture, so its token is kept and TearDown removes it; a
		// later event would otherwise reach a destroyed object.
		eventToken = Pelkan::EventLog::Instance().OnEvent.Add(Engine::Delegate<std::shared_ptr<Pelkan::EventEntity>>(
		    [this](std::shared_ptr<Pelkan::EventEntity> event) { events.push_back(event); }));
	}
	void TearDown() override {
		// Done first, so that no background task still works on the stores or the folder while
		// they are being reset and deleted.
		Engine::Task::WaitAllForTests();
		Pelkan::EventLog::Instance().OnEvent.RemoveToken(eventToken);
		Pelkan::SaveManager::Instance().ResetForTests();
		ConfigHelper::Instance().InitialCoins = 200;
		fs::remove_all(folder);
	}

	static void WriteBackup(const Backup& backup) {
		for (const auto& [key, value] : backup)
			Engine::PreferenceStore::SetString(key, value);
	}
	std::vector<std::string> ThirdCategories() const {
		std::vector<std::string> categories;
		for (const auto& event : events)
			categories.push_back(event->ThirdCategory);
		return categories;
	}

	fs::path folder;
	std::vector<std::shared_ptr<Pelkan::EventEntity>> events;
	uint64_t eventToken = 0;
};

using UserInfoExTest = ProfileStoreTest;

TEST_F(UserInfoExTest, AProfileWithoutProgressIsRestoredFromTheBackupKeys) {
	struct Case {
		Backup backup;
		int level;
		int coins;
		std::vector<std::string> events;
	};
	// The level decides whether a backup counts. Unreadable coins still give a successful restore
	// with 200 coins, while a level that is no number rejects everything, even the readable 35.
	// Coins without a level are reported as a format error, and no keys at all mean a new player
	// and no event.
	const Case cases[] = {
	    {{{"PassedLevel", "120"}, {"Coins", "35"}}, 120, 35, {"Success"}},
	    {{{"PassedLevel", "120"}, {"Coins", "many"}}, 120, 200, {"Success"}},
	    {{{"PassedLevel", "x"}, {"Coins", "35"}}, 0, 150, {"ErrorContent"}},
	    {{{"Coins", "35"}}, 0, 150, {"ErrorFormat"}},
	    {{}, 0, 150, {}},
	};
	for (const auto& c : cases) {
		// All cases run in one test, so the keys and events of the previous one are cleared by
		// hand.
		Engine::PreferenceStore::DeleteAll();
		WriteBackup(c.backup);
		events.clear();
		UserInfo user;
		user.ParseData(Json());

		UserInfoEx::SetUserDefaultInfo(user);

		EXPECT_EQ(user.PassedLevel(), c.level) << c.backup.size();
		EXPECT_EQ(user.Coins(), c.coins) << c.level;
		EXPECT_EQ(ThirdCategories(), c.events) << c.level;
		if (c.level > 0) {
			// A restored player has been here before, so this must not look like a first launch.
			EXPECT_GE(user.OpenGameTimes(), 2);
		}
	}
}

TEST_F(UserInfoExTest, TheRestoreEventsCarryTheirContent) {
	// The level parses as a number but is negative, so it is refused as wrong content.
	WriteBackup({{"PassedLevel", "-4"}, {"Coins", "35"}});
	UserInfo user;
	UserInfoEx::SetUserDefaultInfo(user);
	std::string holder;

	ASSERT_EQ(events.size(), 1u);
	EXPECT_EQ(events[0]->Module, "ServiceLoader");
	EXPECT_EQ(events[0]->SubCategory, "Recovery");
	EXPECT_EQ(events[0]->EventCategory, Pelkan::EventCategory::Feedback);
	EXPECT_EQ(events[0]->Remark, "数据内容不正确");
	// Only the keys that were found are listed, in alphabetical order.
	EXPECT_STREQ(ValueText(events[0]->Parameters, "Content", holder), "Coins:35,PassedLevel:-4");
	EXPECT_TRUE(events[0]->Parameters.Contains("FPS"));
}

TEST_F(UserInfoExTest, RestoresToolsAndDailyPuzzleHistory) {
	WriteBackup({{"PassedLevel", "3"},
	             {"FreeToolsTimes", "Shuffle:2,bad,Search:x,Bee:1"},
	             {"DailyPuzzleHistory", "3,0,x,5"},
	             {"HasPurchaseVip", "True"},
	             {"PassedQuoteLevelNum", "4"}});
	UserInfo user;

	UserInfoEx::SetUserDefaultInfo(user);

	EXPECT_EQ(user.FreeToolsTimes().at("Shuffle"), 2);
	EXPECT_EQ(user.FreeToolsTimes().at("Search"), 0);
	EXPECT_EQ(user.FreeToolsTimes().at("Bee"), 1);
	EXPECT_EQ(user.GameContext().DailyPuzzleHistory(), (std::set<int>{3, 5}));
	// A restored history shows that the player knows the daily puzzle, so its guides are marked as
	// seen.
	EXPECT_TRUE(user.GuidContext().HasPlayDailyPuzzle);
	EXPECT_TRUE(user.GuidContext().HasShowExtraWordGuideInDailyPuzzle);
	EXPECT_TRUE(user.HasPurchaseVip);
	EXPECT_EQ(user.PassedQuoteLevelNum(), 4);
}

TEST_F(UserInfoExTest, AProfileWithProgressIgnoresTheBackupKeys) {
	WriteBackup({{"PassedLevel", "120"}, {"Coins", "35"}});
	UserInfo user;
	user.SetPassedLevel(5);
	user.SetCoins(9);

	UserInfoEx::SetUserDefaultInfo(user);

	// Any progress in the profile outranks the backup, even when the backup is far ahead with 120.
	EXPECT_EQ(user.PassedLevel(), 5);
	EXPECT_EQ(user.Coins(), 9);
	EXPECT_TRUE(events.empty());
}

TEST_F(UserInfoExTest, FillsFirstRunDefaultsAndDeviceFacts) {
	UserInfo user;
	user.ParseData(Json());

	UserInfoEx::SetUserDefaultInfo(user);

	std::vector<std::string> tools;
	for (const auto& [key, count] : user.FreeToolsTimes()) {
		tools.push_back(key);
		EXPECT_EQ(count, 0);
	}
	// The tools come back in the order they were added, not alphabetically, and that order carries
	// over into the backup text.
	EXPECT_EQ(tools, (std::vector<std::string>{"Shuffle", "Search", "LettersHint", "Coin", "Bee"}));
	// Compared as text, so the order of the counters is checked along with their names.
	EXPECT_EQ(
	    user.OtherInfo.dump(),
	    R"({"OpenStoreTimes":0,"UseShuffleToolTimes":0,"UseSearchToolTimes":0,"UseLettersHintTimes":0,"UseBeeTimes":0})");
	ASSERT_TRUE(user.EnvironmentInfo());
	EXPECT_EQ(user.EnvironmentInfo()->AppName(), "Quillmoor");
	EXPECT_EQ(user.EnvironmentInfo()->PackageName(), "com.kv.wordgame.quillmoor");
	EXPECT_EQ(user.EnvironmentInfo()->DeviceId(), Engine::Device::UniqueId());
}

TEST_F(UserInfoExTest, BackupKeysAreWrittenOnlyWithProgress) {
	UserInfo user;
	// Without progress the result is empty, so a new profile has nothing with which to replace an
	// earlier backup.
	EXPECT_TRUE(UserInfoEx::GetBackupData(user).empty());

	user.SetPassedLevel(12);
	user.SetCoins(40);
	user.FreeToolsTimes()["Shuffle"] = 2;
	user.FreeToolsTimes()["Search"] = 0;
	user.GameContext().DailyPuzzleHistory() = {4, 9};
	Backup backup = UserInfoEx::GetBackupData(user);

	EXPECT_EQ(backup.at("PassedLevel"), "12");
	EXPECT_EQ(backup.at("Coins"), "40");
	// A tool with a count of zero is written too.
	EXPECT_EQ(backup.at("FreeToolsTimes"), "Shuffle:2,Search:0");
	// Written with a capital letter, the same form the restore reads.
	EXPECT_EQ(backup.at("HasPurchaseVip"), "False");
	EXPECT_EQ(backup.at("DailyPuzzleHistory"), "4,9");
}

TEST_F(UserInfoExTest, AnAccountSwitchForgetsThePreviousAccountsBackup) {
	WriteBackup({{"PassedLevel", "120"}, {"Coins", "35"}});
	UserInfo user;
	user.SetPassedLevel(120);
	user.SetPassedQuoteLevelNum(6);
	user.SetRemoveAds(true);
	user.FreeToolsTimes()["Shuffle"] = 3;
	UserInfo fresh;
	fresh.SetCoins(150);

	// The reset must also delete the backup keys. With the level back at 0, the next line would
	// otherwise restore level 120 of the previous account.
	user.ResetUserInfo(fresh);
	UserInfoEx::SetUserDefaultInfo(user);

	EXPECT_EQ(user.PassedLevel(), 0);
	EXPECT_EQ(user.OpenGameTimes(), 1);
	EXPECT_EQ(user.Coins(), 150);
	EXPECT_FALSE(user.RemoveAds());
	// Quote progress and tool counts survive the switch, unlike level, coins and removed ads.
	EXPECT_EQ(user.PassedQuoteLevelNum(), 6);
	EXPECT_EQ(user.FreeToolsTimes().at("Shuffle"), 3);
	EXPECT_FALSE(Engine::PreferenceStore::HasKey("PassedLevel"));
	EXPECT_TRUE(events.empty());
}

TEST_F(UserInfoExTest, KeysAndToolCounts) {
	UserInfo user;
	user.SetUserId("device-1");
	user.SetCoins(77);
	user.FreeToolsTimes()["Search"] = 4;

	EXPECT_EQ(UserInfoEx::GetKey(user), "device-1");
	user.SetFacebookId("123");
	// Once a Facebook id is set, the key is built from it and no longer from the user id.
	EXPECT_EQ(UserInfoEx::GetKey(user), "fb_123");
	// Coin is answered from the coin balance rather than from the tool counts, and a tool that was
	// never stored counts as 0.
	EXPECT_EQ(UserInfoEx::GetFreeToolTimes(user, "Coin"), 77);
	EXPECT_EQ(UserInfoEx::GetFreeToolTimes(user, "Search"), 4);
	EXPECT_EQ(UserInfoEx::GetFreeToolTimes(user, "Bee"), 0);
}

// Registers itself as the current HTTP helper while it lives and answers at once with a fixed
// address and country.
class GeoIpServer : public Pelkan::IHttpHelper {
public:
	GeoIpServer() { SetCurrent(this); }
	~GeoIpServer() override { SetCurrent(nullptr); }
	std::future<Pelkan::ResultEntity> RequestAsync(const std::string&, const std::optional<std::string>&,
	                                               const std::string&, const std::map<std::string, std::string>&,
	                                               int) override {
		++requests;
		std::promise<Pelkan::ResultEntity> reply;
		reply.set_value({true, "", "", R"({"ip":"198.51.100.7","countryCode":"PT"})", ""});
		return reply.get_future();
	}
	// Atomic because the lookup runs on a worker while the test reads the count.
	std::atomic<int> requests = 0;
};

TEST_F(UserInfoExTest, TheGeoIpAnswerReachesTheProfileOnTheMainThread) {
	Engine::App app(Engine::App::Options{.headless = true});
	// Called for its effect alone: the dispatcher has to exist in this app before a worker hands
	// anything to it.
	Pelkan::InvokeOnMainThread::Instance();
	GeoIpServer server;
	UserInfo user;
	ConfigHelper::Instance().GeoIpUrl = "https://geoip.example.test/json";

	UserInfoEx::SetUserDefaultInfo(user);
	Engine::Task::WaitAllForTests();
	// The configuration is shared, and the next test relies on the address being empty.
	ConfigHelper::Instance().GeoIpUrl.clear();
	// The worker has finished by now, but its answer is only queued; the profile changes during
	// the step below and so on the main thread.
	EXPECT_TRUE(user.EnvironmentInfo()->IP().empty());

	app.Step(1.0 / 60);
	EXPECT_EQ(user.EnvironmentInfo()->IP(), "198.51.100.7");
	EXPECT_EQ(user.EnvironmentInfo()->Region(), "PT");
}

TEST_F(UserInfoExTest, WithoutAGeoIpAddressThereIsNoLookup) {
	Engine::App app(Engine::App::Options{.headless = true});
	Pelkan::InvokeOnMainThread::Instance();
	GeoIpServer server;
	UserInfo user;

	UserInfoEx::SetUserDefaultInfo(user);
	Engine::Task::WaitAllForTests();
	app.Step(1.0 / 60);
	EXPECT_TRUE(user.EnvironmentInfo()->IP().empty());
	// Checked besides the empty IP, because an answer that was fetched and then dropped would
	// leave it empty as well.
	EXPECT_EQ(server.requests.load(), 0);
}

TEST(UserInfoExDeviceName, KeepsOnlyAllowedCharactersAndAtMostFifty) {
	// Letters, spaces, apostrophes, dashes and the three-byte characters stay. Four-byte
	// characters, the tab and the invalid byte FF are cut out without leaving a gap, so a name
	// made only of such characters becomes empty. Sixty letters are shortened to fifty.
	const std::pair<std::string, std::string> cases[] = {
	    {"Ann's Phone 2", "Ann's Phone 2"},
	    {"Ann\xF0\x9F\x92\xA1Phone", "AnnPhone"},
	    {"\xE5\xB0\x8F\xE6\x98\x8E-\xE6\x89\x8B\xE6\x9C\xBA", "\xE5\xB0\x8F\xE6\x98\x8E-\xE6\x89\x8B\xE6\x9C\xBA"},
	    {"tab\there", "tabhere"},
	    {"\xF0\x9F\x92\xA1\xF0\x9F\x92\xA1", ""},
	    {std::string(60, 'a'), std::string(50, 'a')},
	    {"bad\xFFutf8", "badutf8"},
	};
	for (const auto& [raw, cleaned] : cases)
		EXPECT_EQ(UserInfoEx::CleanDeviceName(raw), cleaned) << raw;
}

using ProfileSaveTest = ProfileStoreTest;

TEST_F(ProfileSaveTest, TheTokenIsInTheSaveFileButNotInTheClearCopy) {
	UserInfo user;
	user.SetPassedLevel(3);
	user.SetToken("secret-token");
	auto& store = Pelkan::SaveManager::Instance();
	store.Register(&user);

	store.Save();
	// Writes are queued, so the file can only be read reliably after they have finished.
	Engine::FinishWritesInOrder();

	auto file = Pelkan::Tools::FileHelper::ReadBinary(store.SaveFilePath().string(), true);
	ASSERT_TRUE(file);
	EXPECT_EQ(Json::parse(*file)["UserInfo"]["Token"], "secret-token");
	std::string clear = Engine::PreferenceStore::GetString(Pelkan::SaveManager::_PlayerFabsSaveKey);
	ASSERT_FALSE(clear.empty());
	// The preference copy holds the same profile as readable text, so the token must be left out
	// of it.
	EXPECT_FALSE(Json::parse(clear)["UserInfo"].contains("Token"));
}

TEST_F(ProfileSaveTest, EachLoadCountsOneMoreLaunch) {
	// Every run resets the store and creates a new profile, so the count can only grow through
	// what the run before saved.
	for (int run = 1; run <= 3; run++) {
		auto& store = Pelkan::SaveManager::Instance();
		store.ResetForTests();
		UserInfo user;
		store.Register(&user);
		user.ParseData(store.LoadSave(&user));
		EXPECT_EQ(user.OpenGameTimes(), run);
		user.SetPassedLevel(1);
		store.Save();
	}
}

// Records the ids sent on the event bus while it lives.
class SentEvents {
public:
	// The handlers hold a pointer to this object, so it must stay where it was created; the
	// destructor unregisters them with the stored tokens.
	explicit SentEvents(std::vector<std::string> ids) {
		for (const auto& id : ids)
			tokens.emplace_back(id, Pelkan::EventManager::Instance().RegisterEventHandler(
			                            id, Pelkan::EventManager::EventHandler(
			                                    [this, id](const Engine::Args&) { sent.push_back(id); })));
	}
	~SentEvents() {
		for (const auto& [id, token] : tokens)
			Pelkan::EventManager::Instance().UnRegisterEventHandler(id, token);
	}

	std::vector<std::string> sent;

private:
	std::vector<std::pair<std::string, uint64_t>> tokens;
};

TEST_F(UserInfoExTest, ACloudRecordMergesByTheRulesOfEachField) {
	UserInfo user;
	user.SetCosts(*Engine::Decimal::Parse("19.98"));
	user.SetUserName("Local");
	user.SetOpenGameTimes(2);
	user.GuidContext().HasPlayDailyPuzzle = true;
	Pelkan::FirebaseEntity cloud;
	cloud.Costs = *Engine::Decimal::Parse("9.99");
	cloud.Name = "Cloud";
	cloud.HeadImage = "Inner:cat";
	cloud.MarkScore = 4;
	cloud.OpenGameTimes = 3;

	// Each field has its own rule. The higher cost 19.98 and the existing name stay, the empty
	// head image and rating are filled from the cloud, and the larger launch count 3 wins. The
	// daily puzzle flag is overwritten by the cloud's value even though it was true locally.
	UserInfoEx::RenewUserInfo(user, cloud);

	EXPECT_EQ(user.Costs(), *Engine::Decimal::Parse("19.98"));
	EXPECT_EQ(user.UserName(), "Local");
	EXPECT_EQ(user.HeadImage(), "Inner:cat");
	EXPECT_EQ(user.RateStar(), 4);
	EXPECT_EQ(user.OpenGameTimes(), 3);
	EXPECT_FALSE(user.GuidContext().HasPlayDailyPuzzle);
	EXPECT_FALSE(user.GuidContext().HasTipQuest);

	cloud.Costs = *Engine::Decimal::Parse("25");
	cloud.OpenGameTimes = 5;
	// Only positive numbers survive, so this gives 7 and 9.
	cloud.DailyPuzzleHistory = "7,,0,x,9";
	UserInfoEx::RenewUserInfo(user, cloud);

	EXPECT_EQ(user.Costs(), *Engine::Decimal::Parse("25"));
	EXPECT_EQ(user.GameContext().DailyPuzzleHistory(), (std::set<int>{7, 9}));
	// The record's own flags were not touched between the two merges, so the guide flags follow
	// from the fields changed above.
	EXPECT_TRUE(user.GuidContext().HasPlayDailyPuzzle);
	EXPECT_TRUE(user.GuidContext().HasTipQuest);
	EXPECT_TRUE(user.GuidContext().HasGuideLotteryOperate);
}

TEST_F(UserInfoExTest, ACloudPurchaseRemovesAdsAndPrunesTheCatalogueOnce) {
	auto& profile = UserInfo::Instance();
	profile.SetRemoveAds(false);
	int adLayerCalls = 0;
	int catalogueCalls = 0;
	DataHooks::RemoveAdsOfAdLayer = [&] { adLayerCalls++; };
	DataHooks::RemoveUnpurchasableProductOfCatalogue = [&] { catalogueCalls++; };
	SentEvents events({"RemoveAds", "ProductInfoChanged"});
	Pelkan::FirebaseEntity cloud;
	cloud.RemoveAds = true;
	cloud.PurchasedIds = "remove_ads,,coins_1";

	UserInfoEx::RenewUserInfo(profile, cloud);
	// Merging the same record twice separates one-time effects from repeated ones: ads are removed
	// and announced once, while the catalogue is pruned and announced on each merge.
	UserInfoEx::RenewUserInfo(profile, cloud);
	// The hooks refer to local counters, so they are cleared before the test returns.
	DataHooks::RemoveAdsOfAdLayer = nullptr;
	DataHooks::RemoveUnpurchasableProductOfCatalogue = nullptr;

	EXPECT_TRUE(profile.RemoveAds());
	EXPECT_TRUE(profile.GuidContext().HasTipRemoveAds);
	EXPECT_EQ(profile.PurchasedGoods(), (std::set<std::string>{"coins_1", "remove_ads"}));
	EXPECT_EQ(adLayerCalls, 1);
	EXPECT_EQ(catalogueCalls, 2);
	EXPECT_EQ(events.sent, (std::vector<std::string>{"RemoveAds", "ProductInfoChanged", "ProductInfoChanged"}));
	// The shared profile would otherwise carry the purchase into later tests.
	profile.SetRemoveAds(false);
	profile.PurchasedGoods().clear();
}

TEST_F(UserInfoExTest, TheCloudRecordCarriesTheProfile) {
	UserInfo user;
	user.SetUserId("dev-1");
	user.SetUserName("Ann");
	user.SetPassedLevel(33);
	user.SetCoins(120);
	user.SetRateStar(5);
	user.PurchasedGoods() = {"a", "b"};
	user.GameContext().DailyPuzzleHistory() = {2, 8};
	user.GuidContext().HasPlayDailyPuzzle = true;

	Pelkan::FirebaseEntity anonymous = UserInfoEx::ToFirebaseEntity(user);
	EXPECT_EQ(anonymous.Id, "dev-1");
	EXPECT_EQ(anonymous.AccountType, AccountType::Anonymous);
	// The remark carries the tool counts, and this profile has none yet.
	EXPECT_EQ(anonymous.Remark, "");
	EXPECT_EQ(anonymous.MarkScore, 5);
	EXPECT_EQ(anonymous.PurchasedIds, "a,b");
	EXPECT_EQ(anonymous.DailyPuzzleHistory, "2,8");
	EXPECT_TRUE(anonymous.HasPlayDailyPuzzle);
	EXPECT_EQ(anonymous.LastOpenTime, user.OpenTime());

	user.SetFacebookId("123");
	user.FreeToolsTimes()["Shuffle"] = 2;
	user.FreeToolsTimes()["Bee"] = 0;
	Pelkan::FirebaseEntity linked = UserInfoEx::ToFirebaseEntity(user);
	// Linking changes both the id and the account type, while level and coins are carried as
	// before.
	EXPECT_EQ(linked.Id, "fb_123");
	EXPECT_EQ(linked.AccountType, AccountType::Facebook);
	EXPECT_EQ(linked.Remark, "Shuffle:2,Bee:0");
	EXPECT_EQ(linked.PassedLevel, 33);
	EXPECT_EQ(linked.Coins, 120);
}

TEST_F(ProfileSaveTest, BackupKeysAreSavedOnlyOnceThereIsProgress) {
	UserInfo user;
	auto& store = Pelkan::SaveManager::Instance();
	store.Register(&user);
	// The function refers to the local profile but lives in the shared store, so it is removed at
	// the end.
	store.GetDataFun = [&] { return std::optional(UserInfoEx::GetBackupData(user)); };

	store.Save();
	EXPECT_FALSE(Engine::PreferenceStore::HasKey("PassedLevel"));

	user.SetPassedLevel(4);
	user.HasPurchaseVip = true;
	store.Save();
	EXPECT_EQ(Engine::PreferenceStore::GetString("PassedLevel"), "4");
	EXPECT_EQ(Engine::PreferenceStore::GetString("HasPurchaseVip"), "True");

	user.SetPassedLevel(0);
	store.Save();
	// With the level at 0 there is no backup data, and saving then leaves the old keys alone
	// instead of erasing them.
	EXPECT_EQ(Engine::PreferenceStore::GetString("PassedLevel"), "4");
	store.GetDataFun = nullptr;
}

TEST_F(ProfileSaveTest, ABrokenNestedRecordIsRepairedByTheNextSave) {
	auto& store = Pelkan::SaveManager::Instance();
	// The tool context is stored as JSON text inside the JSON document, and this text does not
	// parse.
	Json document{{"UserInfo", {{"PassedLevel", 9}, {"ToolContext", "{broken"}, {"Coins", 3}}}};
	Pelkan::Tools::FileHelper::SaveBinary(store.SaveFilePath().string(), document.dump(), true);
	UserInfo user;
	store.Register(&user);

	// One unreadable nested record must not make the whole profile fail to load.
	EXPECT_NO_THROW(user.ParseData(store.LoadSave(&user)));
	store.Save();
	Engine::FinishWritesInOrder();

	auto saved = Json::parse(*Pelkan::Tools::FileHelper::ReadBinary(store.SaveFilePath().string(), true));
	EXPECT_EQ(saved["UserInfo"]["PassedLevel"], 9);
	// The next save writes a valid record with default values, while the level read from the same
	// file is kept.
	EXPECT_EQ(Json::parse(saved["UserInfo"]["ToolContext"].get<std::string>())["CurrentBounsStage"], 0);
}

TEST_F(ProfileSaveTest, TheLoadedProfileCountsScoreFromTheEventBus) {
	auto& profile = UserInfo::Instance();
	profile.Initial();
	// The profile is shared and may already hold a score, so only the difference of 12 is checked.
	int before = profile.GameContext().ScoreInThisWeek();

	Pelkan::EventManager::Instance().SendEvent("GainScore", Engine::MakeArgs(12));
	Pelkan::EventManager::Instance().SendEvent("LevelCompelted", Engine::MakeArgs(0, true));

	EXPECT_EQ(profile.GameContext().ScoreInThisWeek(), before + 12);
	EXPECT_EQ(profile.GameContext().CompletedLevelsInCurrentSession(), 1);
	EXPECT_GE(profile.OpenGameTimes(), 1);
}

} // namespace
} // namespace Gridwell
