/*
 * Each test here starts the whole app in a child process against a temporary folder, drives it
 * frame by frame, and returns what it saw as JSON for the parent to check. The folder is the one
 * thing that launches within a test share, so tests about saved state run several children in turn
 * and expect each to find what the one before left. Tables of cases do the reverse and empty the
 * folder before each case. Where a test needs a step of the start-up to fail or answer
 * differently, it swaps a static hook of ServiceLoader in beforeCompose, before the app is put
 * together. One test at the end of the file calls a static rule directly and needs no launch.
 */
#include "app/ServiceLoader.h"

#include "Launch.h"
#include "app/GameController.h"
#include "app/UIController.h"
#include "core/controls/ToggleSlider.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/themes/KvButton.h"
#include "data/hub/CommHelper.h"
#include "data/popups/QuitTipPopup.h"
#include "data/popups/SettingsPopup.h"
#include "data/profile/UserInfo.h"
#include "data/save/FileHelper.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/EnvironmentEntity.h"
#include "data/settings/ResPath.h"
#include "economy/store/IAPManager.h"
#include "economy/store/ProductEntity.h"
#include "platform/base/Format.h"
#include "platform/device/AtomicFile.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::InChild;
using QuillTest::Launch;
namespace fs = std::filesystem;

// The two helpers work on data already brought back from a child, or gathered inside one, so they
// are static and need no running app.
class ServiceLoaderTest : public QuillTest::LaunchTest {
protected:
	ServiceLoaderTest() : LaunchTest("quill-startup-") {}

	// The index of the first line holding the text after position from, or -1.
	static int IndexOf(const std::vector<std::string>& lines, const std::string& text) {
		// The scan starts at index 0 on each call and stops at the first match, so a text logged
		// several times is placed by its earliest line.
		for (size_t i = 0; i < lines.size(); ++i)
			if (lines[i].find(text) != std::string::npos)
				return static_cast<int>(i);
		return -1;
	}

	// Keeps the events in logged order and gives an empty array when none match, so callers can
	// test size() or empty() without a null check.
	static Json EventsOf(const Json& events, int category) {
		Json found = Json::array();
		for (const auto& event : events)
			if (event["category"] == category)
				found.push_back(event);
		return found;
	}
};

// Checks the start-up from three sides: the progress values reported, the moment Home appears, and
// the order of the log lines that the services write.
TEST_F(ServiceLoaderTest, BringsTheServicesUpInOrderAndShowsHomeAfterTheFloor) {
	Json seen = InChild([&] {
		Launch launch(folder);
		// If Home does not show within 600 frames this stays at -1, and the lower bound on homeAt
		// below then fails.
		double homeAt = -1;
		for (int frame = 0; frame < 600 && homeAt < 0; ++frame) {
			launch.Frame();
			if (launch.CurrentScreen() == "Home")
				homeAt = Engine::Time::realtimeSinceStartup();
		}
		// The last markers in the list are written after Home is up, so the log is read only after
		// two more seconds.
		launch.Settle(2);
		return Json{{"lines", launch.Lines()}, {"progress", launch.Progress()}, {"homeAt", homeAt}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	// The size is asserted first because the loop indexes the reported values by the expected
	// ones. The comparison has a tolerance since the values are floats that have passed through
	// JSON.
	const std::vector<float> expected = {0.2f, 0.35f, 0.5f, 0.8f, 1.0f};
	ASSERT_EQ(seen["progress"].size(), expected.size()) << seen["progress"].dump();
	for (size_t i = 0; i < expected.size(); ++i)
		EXPECT_NEAR(seen["progress"][i].get<float>(), expected[i], 1e-5);
	// Home must wait for the 1.5 s floor and then come promptly: the accepted window runs from 1.5
	// s to 1.55 s, with a tiny allowance below for rounding.
	EXPECT_GE(seen["homeAt"].get<double>(), 1.5 - 1e-6);
	EXPECT_LT(seen["homeAt"].get<double>(), 1.5 + 3.0 / 60);

	// Each marker is a line its service writes when the driver reaches it.
	const std::vector<std::string> order = {
	    "已实现玩法",                    // game sources registered in the creation hook
	    "TUNINGFORK",                    // external SDKs on the first frame
	    "按高裁剪",                      // screen adaptation
	    "配置文件内容为空,使用缺省配置", // saved configuration
	    "初始化音频资源",                // sound after the profile
	    "正在从列表移除不可购买的商品",  // catalogue adjustment
	    "当前用户ID为:",                 // user id
	    "正在初始化广告 ...",            // ads
	    "未达到金猪商品展示最小关卡",                  // piggy bank
	    "自动上报内购事件",              // social account
	    "正在初始化界面...",             // UI start-up inside the game controller's
	    "初始化界面完成",                // Home shown
	    "Begin read fbi cert",           // backend clients
	    "Begin read gci cert",
	    "正在初始化IAP...", // after start-up
	    "系统消息功能已关闭",
	    "秘密单词功能已关闭",
	    "首次打开APP",
	};
	const auto lines = seen["lines"].get<std::vector<std::string>>();
	// Starting at -1 makes a missing first marker fail too, since IndexOf then gives -1 and -1 is
	// not greater than -1.
	int previous = -1;
	for (const std::string& marker : order) {
		const int at = IndexOf(lines, marker);
		EXPECT_GT(at, previous) << marker;
		// Taking the maximum keeps one bad marker from loosening the checks after it. With
		// positions 4, -1, 3 the second fails, and the third is still compared with 4 and fails
		// too; plain assignment would let it pass.
		previous = std::max(previous, at);
	}
}

// Both runs use the same folder, so the second must read the launch count that the first stored.
// The first run logs an event of category 0 and none of category 1, and the second run the
// reverse.
TEST_F(ServiceLoaderTest, CountsLaunchesWithAFirstOpenThenAnOpenAppEvent) {
	std::vector<Json> launches;
	for (int run = 0; run < 2; ++run) {
		launches.push_back(InChild([&] {
			Launch launch(folder);
			const bool home = launch.RunUntilHome();
			launch.Settle(2);
			// The process ends with this lambda, so the count has to be in the folder by then for
			// the next run to read 2.
			launch.Pause();
			return Json{{"home", home}, {"times", UserInfo::Instance().OpenGameTimes()}, {"events", launch.Events()}};
		}));
	}
	ASSERT_TRUE(launches[0]["home"].get<bool>()) << launches[0].dump();
	EXPECT_EQ(launches[0]["times"], 1);
	const Json first = EventsOf(launches[0]["events"], 0);
	ASSERT_EQ(first.size(), 1u);
	EXPECT_EQ(first[0]["remark"], "首次打开APP");
	EXPECT_FALSE(first[0]["parameters"].contains("OpenGameTimes"));
	EXPECT_TRUE(EventsOf(launches[0]["events"], 1).empty());

	EXPECT_EQ(launches[1]["times"], 2);
	EXPECT_TRUE(EventsOf(launches[1]["events"], 0).empty());
	const Json second = EventsOf(launches[1]["events"], 1);
	ASSERT_EQ(second.size(), 1u);
	EXPECT_EQ(second[0]["remark"], "第2次打开APP");
	// The count is compared as text here, while the profile's own counter above is compared as a
	// number.
	EXPECT_EQ(second[0]["third"], "2");
	EXPECT_TRUE(second[0]["parameters"].contains("Tool"));
}

// Three launches in a fixed order: 1.0.0, 1.0.0 again, then 1.1.0. Each is judged against the
// version that the previous launch left in the folder, so swapping or dropping a run changes what
// the later ones should report.
TEST_F(ServiceLoaderTest, AVersionChangeLogsTheUpgradeAndDeletesTheSavedConfiguration) {
	const fs::path conf = folder / "conf";
	// Only the first call writes the configuration. The later calls pass false so that they see
	// whether that same file has survived, not a fresh copy.
	auto run = [&](const std::string& version, bool writeConf) {
		return InChild([&] {
			Launch launch(folder, Launch::Options{.version = version});
			if (writeConf)
				Pelkan::Tools::FileHelper::SaveBinary(conf, R"({"InitialCoins":"300"})", true);
			launch.RunUntilHome();
			launch.Settle(2);
			launch.Pause();
			Json upgrades = Json::array();
			for (const auto& event : EventsOf(launch.Events(), 18))
				if (event["sub"] == "AppUpgrade")
					upgrades.push_back(event);
			// The file is looked for after the start-up and the pause, so the answer covers a
			// deletion at either point.
			return Json{{"upgrades", upgrades}, {"conf", fs::exists(conf)}};
		});
	};
	Json first = run("1.0.0", true);
	EXPECT_TRUE(first["upgrades"].empty()) << first.dump();
	EXPECT_TRUE(first["conf"].get<bool>()) << "a first run keeps the file";
	Json same = run("1.0.0", false);
	EXPECT_TRUE(same["upgrades"].empty());
	EXPECT_TRUE(same["conf"].get<bool>());
	// The change of version has two effects that are checked together: a single upgrade event that
	// names both versions, and the removal of the file that the two earlier runs kept.
	Json upgraded = run("1.1.0", false);
	ASSERT_EQ(upgraded["upgrades"].size(), 1u) << upgraded.dump();
	EXPECT_EQ(upgraded["upgrades"][0]["third"], "1.1.0");
	EXPECT_EQ(upgraded["upgrades"][0]["remark"], "从1.0.0升级到1.1.0");
	EXPECT_FALSE(upgraded["conf"].get<bool>());
}

TEST_F(ServiceLoaderTest, TheSavedConfigurationAppliesOverTheDefaultsAndItsProductListWins) {
	// The product list travels as a string inside the configuration, so it is dumped to text once
	// here and again as part of the whole object; the app has to parse it twice.
	Json product = {{"Id", "coins_small"}, {"ProductId", "coins_small"}, {"Price", 1.99}, {"Coins", 500}};
	// Each value is a string and tries a different conversion: a plain number, a number with a
	// trailing letter, a flag in capitals, a date, a key that may not be set this way, and a
	// nested list.
	Json conf = {{"InitialCoins", "350"},
	             {"ShowBannerAdLevel", "7x"},
	             {"EnableQuests", "FALSE"},
	             {"DisplayLeaderboardDate", "2021-01-02"},
	             {"TriggerDownloadCloudLevelFileMinLevel", "5"},
	             {"ProductList", Json::array({product}).dump()}};
	Pelkan::Tools::FileHelper::SaveBinary(folder / "conf", conf.dump(), true);
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		const ConfigHelper& config = ConfigHelper::Instance();
		// An empty product list gives an empty id instead of reading element 0, so a list that
		// failed to load shows up as a failed check and not as a crash of the child.
		return Json{{"coins", UserInfo::Instance().Coins()},
		            {"InitialCoins", config.InitialCoins},
		            {"ShowBannerAdLevel", config.ShowBannerAdLevel},
		            {"EnableQuests", config.EnableQuests},
		            {"leaderboardYear", config.DisplayLeaderboardDate.Year()},
		            {"trigger", config.TriggerDownloadCloudLevelFileMinLevel},
		            {"products", config.ProductList.size()},
		            {"product", config.ProductList.empty() ? "" : config.ProductList[0]->Id}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_EQ(seen["InitialCoins"], 350);
	EXPECT_EQ(seen["coins"], 350) << "the first run's coins come from the saved configuration";
	EXPECT_EQ(seen["ShowBannerAdLevel"], 5) << "an unreadable value keeps the default";
	EXPECT_EQ(seen["EnableQuests"], false);
	EXPECT_EQ(seen["leaderboardYear"], 2021);
	EXPECT_EQ(seen["trigger"], 1800) << "not remotely settable";
	// A size of 1 shows that the saved list replaces the default one; had it been appended, any
	// default product would still be counted.
	EXPECT_EQ(seen["products"], 1);
	EXPECT_EQ(seen["product"], "coins_small");
}

// Each case hands a fetched map straight to OnRemoteConfigFetched after Home is up, then checks
// the resulting settings, whether the map was saved, and whether its arrival was announced.
TEST_F(ServiceLoaderTest, ARemoteConfigurationIsFilteredForThePlatformAndTheVersion) {
	struct Case {
		const char* name;
		ServiceLoader::ConfigMap map;
		int InitialCoins;
		bool UseBackupLevel;
		// This says whether the map was accepted, not whether a value changed: "12ab" leaves
		// InitialCoins at 200, yet that map is still saved and announced. A map refused for its
		// version, or an empty one, is neither.
		bool saved;
	};
	// VersionList is split at semicolons and compared piece by piece. ";1.0.0;;2.0" holds two
	// empty pieces that do no harm and one that matches, while in "1.0.0 ;2.0" the first piece
	// keeps its blank and matches nothing, so InitialCoins stays at 200 instead of 450.
	const Case cases[] = {
	    {"android wins over plain, iOS dropped",
	     {{"InitialCoins", "300"}, {"InitialCoins_Android", "400"}, {"InitialCoins_IOS", "500"}},
	     400,
	     false,
	     true},
	    {"suffixed flag", {{"UseBackupLevel_Android", "true"}}, 200, true, true},
	    {"version listed among empty pieces",
	     {{"InitialCoins", "450"}, {"VersionList", ";1.0.0;;2.0"}},
	     450,
	     false,
	     true},
	    {"version with a trailing blank does not match",
	     {{"InitialCoins", "450"}, {"VersionList", "1.0.0 ;2.0"}},
	     200,
	     false,
	     false},
	    {"letters leave the value", {{"InitialCoins", "12ab"}}, 200, false, true},
	    {"empty map", {}, 200, false, false},
	};
	for (const Case& c : cases) {
		// A configuration saved by one case would make the next look saved and would change its
		// starting values. The folder itself goes too, so it is created again.
		fs::remove_all(folder);
		fs::create_directories(folder);
		Json seen = InChild([&] {
			Launch launch(folder);
			launch.RunUntilHome();
			// 999 differs from each InitialCoins value in the table, so a fetch that reset the
			// balance would be noticed.
			UserInfo::Instance().SetCoins(999);
			int changed = 0;
			Pelkan::EventManager::Instance().RegisterEventHandler("GetRemoteConfigSuccess",
			                                                      [&changed](const Engine::Args&) { ++changed; });
			// The counter and the settings are read right after this call with no frame between,
			// so the fetch has to be applied, saved and announced before it returns.
			ServiceLoader::OnRemoteConfigFetched(c.map);
			return Json{{"InitialCoins", ConfigHelper::Instance().InitialCoins},
			            {"UseBackupLevel", ConfigHelper::Instance().UseBackupLevel},
			            {"coins", UserInfo::Instance().Coins()},
			            {"announced", changed},
			            {"saved", fs::exists(folder / "conf")}};
		});
		EXPECT_EQ(seen["InitialCoins"], c.InitialCoins) << c.name;
		EXPECT_EQ(seen["UseBackupLevel"], c.UseBackupLevel) << c.name;
		EXPECT_EQ(seen["saved"], c.saved) << c.name;
		EXPECT_EQ(seen["announced"], c.saved ? 1 : 0) << c.name;
		// First-run coins are given once; a fetch never takes the player's balance.
		EXPECT_EQ(seen["coins"], 999) << c.name;
	}
}

// Flips the switches through the popup's own controls in one launch, then reads both the profile
// and the popup in the next.
TEST_F(ServiceLoaderTest, SettingsSwitchesSurviveARestart) {
	Json first = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1);
		auto* popups = Pelkan::PopupManager::Instance();
		popups->Show("SettingPopup");
		launch.Settle(0.5);
		auto* settings = static_cast<SettingsPopup*>(popups->GetPopupById("SettingPopup"));
		const bool shownOn = settings->musicToggle->IsOn();
		// Music is flipped once and sound twice. Music must therefore come back off and sound on,
		// which would catch the two flags being stored in each other's place.
		settings->musicToggle->ChangeStatus();
		settings->soundToggle->ChangeStatus();
		settings->soundToggle->ChangeStatus();
		launch.Settle(0.5);
		launch.Pause();
		return Json{{"shownOn", shownOn}, {"music", UserInfo::Instance().IsMusicOn()}};
	});
	EXPECT_TRUE(first["shownOn"].get<bool>()) << first.dump();
	EXPECT_FALSE(first["music"].get<bool>());
	Json second = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		auto* popups = Pelkan::PopupManager::Instance();
		popups->Show("SettingPopup");
		launch.Settle(0.5);
		auto* settings = static_cast<SettingsPopup*>(popups->GetPopupById("SettingPopup"));
		return Json{{"music", UserInfo::Instance().IsMusicOn()},
		            {"sound", UserInfo::Instance().IsSoundOn()},
		            {"musicShown", settings->musicToggle->IsOn()}};
	});
	// The stored flag and the position of the switch are checked separately, since a popup could
	// open showing its default while the profile holds the right value.
	EXPECT_FALSE(second["music"].get<bool>()) << second.dump();
	EXPECT_FALSE(second["musicShown"].get<bool>());
	EXPECT_TRUE(second["sound"].get<bool>());
}

// Walks both answers in one session: back, stay, back again, quit. The first answer must leave the
// app running and the popup closed, or the second half would prove nothing.
TEST_F(ServiceLoaderTest, TheBackKeyOnHomeAsksBeforeQuitting) {
	Json seen = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		launch.Settle(1);
		auto* popups = Pelkan::PopupManager::Instance();
		launch.PressBack();
		launch.Frame();
		const bool asked = popups->CheckPopupIsActive("QuitTipPopup");
		launch.Settle(0.5);
		auto* quit = static_cast<QuitTipPopup*>(popups->GetPopupById("QuitTipPopup"));
		quit->stayButton->InvokeClick();
		launch.Settle(0.5);
		// Sampled before the second press of back, because that press opens the popup again.
		const bool stayed = !launch.App().QuitRequested() && !popups->CheckPopupIsActive("QuitTipPopup");
		launch.PressBack();
		launch.Frame();
		launch.Settle(0.5);
		quit->quitButton->InvokeClick();
		launch.Frame();
		// Stays null when no event of category 2 was logged, which the is_object assertion below
		// catches before its fields are read. If there are several, the last one is kept.
		Json quitEvent;
		for (const auto& event : launch.Events())
			if (event["category"] == 2)
				quitEvent = event;
		// Today's date is taken in the same child that logged the event, so both come from the
		// same clock and time zone.
		return Json{{"asked", asked},
		            {"stayed", stayed},
		            {"quit", launch.App().QuitRequested()},
		            {"quitEvent", quitEvent},
		            {"today", Engine::Format::DateText(CommHelper::LocalToday())},
		            {"logged", launch.Logged("退出游戏")}};
	});
	EXPECT_TRUE(seen["asked"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["stayed"].get<bool>());
	EXPECT_TRUE(seen["quit"].get<bool>());
	const Json& event = seen["quitEvent"];
	ASSERT_TRUE(event.is_object()) << seen.dump();
	EXPECT_EQ(event["sub"], seen["today"]);
	EXPECT_EQ(event["third"], "");
	EXPECT_EQ(event["remark"], "退出游戏");
	// A few seconds of play: well under a minute, to one decimal place.
	EXPECT_LT(std::stod(event["parameters"]["PlayTime"].get<std::string>()), 1.0) << event.dump();
	EXPECT_TRUE(event["parameters"].contains("Other")) << event.dump();
	EXPECT_TRUE(seen["logged"].get<bool>());
}

// A failed load must cost neither the old file nor the new session: the unreadable bytes move to
// save.unreadable unchanged, and the coins set afterwards are found by the next launch.
TEST_F(ServiceLoaderTest, AnUnreadableProfileIsMovedAsideAndTheSessionIsStillSaved) {
	const std::string garbage = "not a save file at all";
	// Written again from a child process, the garbage would replace the save that the first launch
	// leaves for the second to read.
	if (!QuillTest::InChildProcess()) {
		ASSERT_TRUE(Engine::WriteFileAtomic(folder / "save", garbage));
	}
	Json first = InChild([&] {
		Launch launch(folder, Launch::Options{.beforeCompose = [] {
			              ServiceLoader::ProfileLoader = [] {
				              UserInfo::Instance().Initial();
				              throw std::runtime_error("the profile record cannot be read");
			              };
		              }});
		const bool home = launch.RunUntilHome();
		UserInfo::Instance().SetCoins(777);
		launch.Pause();
		return Json{{"home", home}, {"reported", launch.Logged("初始化用户数据")}};
	});
	EXPECT_TRUE(first["home"].get<bool>()) << first.dump();
	EXPECT_TRUE(first["reported"].get<bool>());
	auto aside = Engine::ReadFile(folder / "save.unreadable");
	ASSERT_TRUE(aside.has_value());
	EXPECT_EQ(*aside, garbage);
	// This launch keeps the normal loader, so it also shows that the save written after the
	// failure can be read.
	Json second = InChild([&] {
		Launch launch(folder);
		launch.RunUntilHome();
		return Json{{"coins", UserInfo::Instance().Coins()}};
	});
	EXPECT_EQ(second["coins"], 777) << "the session after the failed load was saved";
}

// The source of the advertising id throws in the middle of the start-up; the error has to be
// logged and the remaining steps still have to run.
TEST_F(ServiceLoaderTest, AStepThatThrowsIsReportedAndTheStartUpStillReachesHome) {
	Json seen = InChild([&] {
		Launch launch(folder, Launch::Options{.beforeCompose = [] {
			              ServiceLoader::AdvertiserIdSource = []() -> std::string {
				              throw std::runtime_error("the advertising id service broke");
			              };
		              }});
		const bool home = launch.RunUntilHome(12);
		launch.Settle(1);
		// loaderUp means the start-up got stuck: it is true when no progress was reported or the
		// last value is below 0.8. Ending at 0.5 gives true, ending at 1.0 gives false. The user
		// id is not checked and serves the failure message.
		return Json{{"home", home},
		            {"reported", launch.Logged("未知错误")},
		            {"loaderUp", launch.Progress().empty() ? true : launch.Progress().back() < 0.8f},
		            {"userId", UserInfo::Instance().UserId()}};
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["home"].get<bool>()) << seen.dump();
	EXPECT_TRUE(seen["reported"].get<bool>());
	EXPECT_FALSE(seen["loaderUp"].get<bool>());
}

// An order in the PURCHASED state must remove the ads, be recorded as owned and take the product
// out of the list; the other two states must do none of these.
TEST_F(ServiceLoaderTest, OrdersFoundAtStartGrantRemoveAdsOnlyWhenPurchased) {
	struct Case {
		int purchaseState;
		bool removed;
	};
	for (const Case& c : {Case{Pelkan::IAP::OrderEntity::PURCHASED, true}, Case{1, false}, Case{2, false}}) {
		fs::remove_all(folder);
		fs::create_directories(folder);
		Json seen = InChild([&] {
			Launch launch(folder);
			launch.RunUntilHome();
			// The purchase layer starts once start-up has ended, a second after Home.
			launch.Settle(2);
			Pelkan::IAP::OrderEntity order;
			order.orderId = "GPA.1";
			order.productId = ResPath::RemoveAdsProductId;
			order.purchaseState = c.purchaseState;
			auto removeAds = std::make_shared<ProductEntity>();
			removeAds->Id = removeAds->ProductId = ResPath::RemoveAdsProductId;
			removeAds->RemoveAds = true;
			// The product is put in the list by hand so that the refused orders have something to
			// leave in place. Without it, offered could be false for want of a product and not
			// because a purchase removed it.
			ConfigHelper::Instance().ProductList.push_back(removeAds);
			// Raises the event that reports retrieved orders, as if the store had answered. The
			// results are read straight afterwards, so the handlers must finish within the call.
			Pelkan::IAP::IAPManager::Instance().IAPEvent.OnPurchasedRetrieved.Invoke({order});
			const auto& goods = UserInfo::Instance().PurchasedGoods();
			const auto& products = ConfigHelper::Instance().ProductList;
			const bool offered = std::any_of(products.begin(), products.end(), [](const auto& product) {
				return product->ProductId == ResPath::RemoveAdsProductId;
			});
			return Json{{"removed", UserInfo::Instance().RemoveAds()},
			            {"owned", goods.count(ResPath::RemoveAdsProductId) > 0},
			            {"offered", offered}};
		});
		EXPECT_EQ(seen["removed"], c.removed) << c.purchaseState << seen.dump();
		EXPECT_EQ(seen["owned"], c.removed) << c.purchaseState;
		EXPECT_EQ(seen["offered"], !c.removed) << "the remove-ads product leaves the store once ads are gone";
	}
}

// Hyphens do not count, and the id must consist of one repeated digit to be refused: a mix of 0
// and f passes, and so does a row of capital F.
TEST(ServiceLoaderUserId, RefusesIdsMadeOnlyOfZerosOrLowerCaseFs) {
	const std::pair<const char*, bool> cases[] = {
	    {"00000000-0000-0000-0000-000000000000", true},  {"ffffffff-ffff-ffff-ffff-ffffffffffff", true},
	    {"0000ffff-0000-ffff-0000-ffff0000ffff", false}, {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", false},
	    {"38400000-8cf0-11bd-b23e-10b96e40000d", false},
	};
	for (const auto& [id, refused] : cases)
		EXPECT_EQ(ServiceLoader::IsRefusedAdvertiserId(id), refused) << id;
}

// Follows the fallback chain for the user id. An empty answer is asked for again, 20 times in the
// log, whereas "00000000-0000" is an answer and so is refused without a retry; both then end at
// the device id. With the device id blanked as well, a generated id is used.
TEST_F(ServiceLoaderTest, WithoutAnAdvertisingIdTheDeviceIdThenAGuidBecomesTheUserId) {
	struct Case {
		const char* advertisingId;
		bool withDevice;
	};
	for (const Case& c : {Case{"", true}, Case{"00000000-0000", true}, Case{"", false}}) {
		fs::remove_all(folder);
		fs::create_directories(folder);
		Json seen = InChild([&] {
			// The text is copied into a string and captured by value, so the hook owns its own
			// copy for as long as it is installed.
			std::string answer = c.advertisingId;
			Launch launch(folder, Launch::Options{.beforeCompose = [answer] {
				              ServiceLoader::AdvertiserIdSource = [answer] { return answer; };
			              }});
			// The device facts are set by the first-run defaults; take them away before the id rule runs.
			for (int frame = 0; frame < 30 && UserInfo::Instance().EnvironmentInfo() == nullptr; ++frame)
				launch.Frame();
			// The wait above gives up after 30 frames, so the environment may still be null here
			// and is tested before use.
			if (!c.withDevice && UserInfo::Instance().EnvironmentInfo())
				UserInfo::Instance().EnvironmentInfo()->SetDeviceId("");
			launch.RunUntilHome(12);
			const auto& environment = UserInfo::Instance().EnvironmentInfo();
			// Retries are counted from the log, one per matching line, as each comparison adds 0
			// or 1.
			size_t attempts = 0;
			for (const auto& line : launch.Lines())
				attempts += line.find("获取广告ID失败,正在进行第") != std::string::npos;
			return Json{{"id", UserInfo::Instance().UserId()},
			            {"device", environment ? environment->DeviceId() : ""},
			            {"attempts", attempts}};
		});
		const std::string id = seen["id"];
		EXPECT_EQ(seen["attempts"], std::string(c.advertisingId).empty() ? 20 : 0) << seen.dump();
		if (c.withDevice) {
			EXPECT_EQ(id, seen["device"].get<std::string>());
		} else {
			// A generated id differs from run to run, so its form is checked instead: 32
			// lower-case hexadecimal digits without hyphens.
			EXPECT_EQ(id.size(), 32u) << id;
			EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
		}
	}
}

} // namespace
} // namespace Gridwell
