#include "CloudPlay.h"
#include "PlayKit.h"
#include "app/HomePage.h"
#include "app/UIController.h"
#include "core/controls/CountDownControl.h"
#include "core/framework/EventId.h"
#include "core/pages/LoadingMaskLayer.h"
#include "core/pages/PopupManager.h"
#include "core/pages/ScreenManager.h"
#include "core/pages/Toast.h"
#include "core/themes/KvButton.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "economy/gifts/DailyRewardButton.h"
#include "economy/gifts/DailyRewardPopup.h"
#include "economy/gifts/InnerBoxIconControl.h"
#include "economy/gifts/InnerBoxItem.h"
#include "economy/gifts/InnerBoxPopup.h"
#include "economy/gifts/LotteryPopup.h"
#include "economy/rewards/CollectSingleRewardPopup.h"
#include "online/cloud/SystemMessageManager.h"
#include "platform/base/Format.h"
#include "platform/base/WallClock.h"
#include "platform/device/AtomicFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/sdk/AdPanels.h"
#include "platform/sdk/AdSdk.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/TestCloudServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace Gridwell {
namespace {

using Json = nlohmann::json;
using QuillTest::AdPanels;
using QuillTest::AdvanceAds;
using QuillTest::Home;
using QuillTest::InChild;
using QuillTest::Launch;
using QuillTest::Shoot;
using QuillTest::TestCloudServer;
namespace fs = std::filesystem;

Pelkan::PopupManager& Popups() {
	return *Pelkan::PopupManager::Instance();
}

template <class T>
T* PopupOf(const std::string& id) {
	return static_cast<T*>(Popups().GetPopupById(id));
}

bool Shown(const std::string& id) {
	Pelkan::Popup* popup = Popups().GetPopupById(id);
	return popup && popup->IsActive;
}

bool Shown(Engine::GameObject* object) {
	return object && object->ActiveInHierarchy();
}

// The login quest's count of chest days; -1 before the quests start.
int LoginDays() {
	for (const auto& quest : UserInfo::Instance().Quests)
		if (quest.TrigerId == Pelkan::TriggerId::Login() && quest.StageDetail)
			return quest.StageDetail->CurrentValue;
	return -1;
}

Json Profile() {
	UserInfo& user = UserInfo::Instance();
	const auto& last = user.LastGetDailyRewardDate();
	return Json{{"coins", user.Coins()},
	            {"Shuffle", user.FreeToolsTimes()["Shuffle"]},
	            {"Search", user.FreeToolsTimes()["Search"]},
	            {"LettersHint", user.FreeToolsTimes()["LettersHint"]},
	            {"claimed", last ? Engine::Format::DateText(*last) : ""},
	            {"loginDays", LoginDays()}};
}

// What one reward added to the profile between two readings, as "key:count" pairs.
std::string Gained(const Json& before, const Json& after) {
	std::string gained;
	for (const char* key : {"coins", "Shuffle", "Search", "LettersHint"})
		if (int diff = after[key].get<int>() - before[key].get<int>(); diff != 0)
			gained += (gained.empty() ? "" : ",") + std::string(key) + ":" + std::to_string(diff);
	return gained;
}

const char* MONDAY = "Mon, 28 Dec 2026 10:00:00 GMT";
const char* TUESDAY = "Tue, 29 Dec 2026 10:00:00 GMT";

// The whole game against the local cloud stand-in: the internet date comes from its date header and the
// backend starts from the package's certificate.
class GiftsPlayTest : public QuillTest::CloudLaunchTest {
protected:
	GiftsPlayTest() : CloudLaunchTest("quill-gifts-") {}

	// A server trusting the package's certificate, answering with the given date.
	std::unique_ptr<TestCloudServer> Server(const std::string& date) {
		auto server = std::make_unique<TestCloudServer>();
		QuillTest::TrustPackagedCertificate(*server, Package());
		server->SetDateHeader(date);
		return server;
	}
	Launch::Options Options(TestCloudServer& server, std::function<void()> settings = {}) {
		Launch::Options options;
		options.packageFolder = Package().string();
		options.beforeCompose = [&server, settings] {
			setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
			QuillTest::UseCloud(server);
			ConfigHelper& config = ConfigHelper::Instance();
			config.RemoteConfigUrl = server.ConfigUrl();
			config.NetTimeUrl = server.TimeUrl();
			QuillTest::WithoutTournament();
			if (settings)
				settings();
		};
		return options;
	}
	// Home with the profile seeded past the first run: passed level, coins, no free tools, no ads.
	static void Seed(Launch& launch, int passedLevel, int coins) {
		launch.RunUntilHome();
		UserInfo& user = UserInfo::Instance();
		user.SetPassedLevel(passedLevel);
		user.SetCoins(coins);
		user.SetRemoveAds(true);
		user.SetFreeToolsTimes({{"Shuffle", 0}, {"LettersHint", 0}, {"Search", 0}});
		QuillTest::SkipHomeGuides();
		Pelkan::SaveManager::Instance().Save();
	}
	// The first launch of the inbox plays: a profile past the first run, the day's chests taken.
	Json SeedInbox(const std::function<void()>& settings) {
		return InChild([&] {
			auto server = Server(MONDAY);
			Launch launch(folder / "data", Options(*server, settings));
			Seed(launch, 20, 50);
			UserInfo::Instance().SetLastGetDailyRewardDate(Engine::DateTime(2026, 12, 28));
			Pelkan::SaveManager::Instance().Save();
			return Json{{"profile", Profile()}};
		});
	}
	static Json Problems(const Launch& launch) {
		Json problems = Json::array();
		for (const auto& line : QuillTest::UnexpectedProblems(launch.Problems()))
			problems.push_back(line);
		return problems;
	}
};

// Home offers the chests once per internet day; a claim is paid, marked and saved at the tap, so a kill
// right after that save neither loses it nor pays the day again, and the next day offers them again.
TEST_F(GiftsPlayTest, DailyChestsAreOfferedOncePerInternetDayAndAClaimIsPaidOnceAcrossAKill) {
	Json seeded = InChild([&] {
		auto server = Server(MONDAY);
		Launch launch(folder / "data", Options(*server));
		Seed(launch, 40, 150);
		UserInfo::Instance().SetLastGetDailyRewardDate(Engine::DateTime(2026, 12, 27));
		Pelkan::SaveManager::Instance().Save();
		return Json{{"profile", Profile()}};
	});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();

	const fs::path shot = folder / "daily-chests.png";
	Json killed = InChild([&] {
		auto server = Server(MONDAY);
		Launch launch(folder / "data", Options(*server));
		launch.RunUntilHome();
		launch.Settle(2);
		auto* chests = PopupOf<DailyRewardPopup>("DailyRewardPopup");
		if (!Shown("DailyRewardPopup"))
			return Json{{"offered", false}, {"problems", Problems(launch)}};
		Shoot(launch, shot);
		chests->random.seed(5);
		launch.Tap(chests->box2Button->gameObject());
		// The tap's save holds the reward and the claimed day: stop right after it.
		std::raise(SIGKILL);
		return Json{};
	});
	ASSERT_TRUE(killed.contains("died")) << killed.dump();

	Json after = InChild([&] {
		auto server = Server(MONDAY);
		Launch launch(folder / "data", Options(*server));
		launch.RunUntilHome();
		launch.Settle(2);
		return Json{{"offered", Shown("DailyRewardPopup")}, {"profile", Profile()}, {"problems", Problems(launch)}};
	});
	ASSERT_FALSE(after.contains("died")) << after.dump();
	EXPECT_FALSE(after["offered"].get<bool>());
	EXPECT_EQ(after["profile"]["claimed"], "2026-12-28");
	// Level 40, 150 coins: coins, the shuffle or the letters hint, paid once, and one login day.
	const std::string gained = Gained(seeded["profile"], after["profile"]);
	EXPECT_TRUE(gained == "Shuffle:1" || gained == "LettersHint:1" || gained.rfind("coins:", 0) == 0) << gained;
	// The quests start with the launch at level 40; the claim is the login quest's first day.
	EXPECT_EQ(after["profile"]["loginDays"], 1);
	EXPECT_EQ(after["problems"], Json::array());

	// The next internet day: the chest opens into the single-reward popup, which only shows what was
	// paid; declining the ad still leaves the day claimed.
	Json nextDay = InChild([&] {
		auto server = Server(TUESDAY);
		Launch launch(folder / "data", Options(*server));
		launch.RunUntilHome();
		launch.Settle(2);
		const bool offered = Shown("DailyRewardPopup");
		const Json before = Profile();
		auto* chests = PopupOf<DailyRewardPopup>("DailyRewardPopup");
		launch.Tap(chests->box1Button->gameObject());
		const Json atTap = Profile();
		launch.Settle(3);
		const bool single = Shown("CollectSingleRewardPopup");
		auto* popup = PopupOf<CollectSingleRewardPopup>("CollectSingleRewardPopup");
		launch.Tap(popup->claimButton->gameObject());
		for (int wait = 0; wait < 10 && (Shown("CollectSingleRewardPopup") || Shown("ToolsContainerPopup")); ++wait)
			launch.Settle(1);
		return Json{{"offered", offered},
		            {"single", single},
		            {"before", before},
		            {"atTap", atTap},
		            {"after", Profile()},
		            {"type", chests->_RewardType},
		            {"count", chests->_RewardCount},
		            {"open", Shown("CollectSingleRewardPopup") || Shown("ToolsContainerPopup")},
		            {"problems", Problems(launch)}};
	});
	ASSERT_FALSE(nextDay.contains("died")) << nextDay.dump();
	EXPECT_TRUE(nextDay["offered"].get<bool>());
	EXPECT_TRUE(nextDay["single"].get<bool>());
	const std::string key = nextDay["type"] == "Coin" ? "coins" : nextDay["type"].get<std::string>();
	const std::string paid = key + ":" + std::to_string(nextDay["count"].get<int>());
	EXPECT_EQ(Gained(nextDay["before"], nextDay["atTap"]), paid);
	EXPECT_EQ(Gained(nextDay["before"], nextDay["after"]), paid);
	EXPECT_EQ(nextDay["after"]["claimed"], "2026-12-29");
	EXPECT_EQ(nextDay["after"]["loginDays"].get<int>(), after["profile"]["loginDays"].get<int>() + 1);
	EXPECT_EQ(nextDay["problems"], Json::array());
}

LotteryPopup* OpenLottery(Launch& launch) {
	launch.Tap(UIController::Instance()->lotteryButton->gameObject());
	launch.Settle(1);
	return PopupOf<LotteryPopup>("LotteryPopup");
}

Engine::GameObject* WatchAdButton(LotteryPopup* lottery) {
	return lottery->watchAdObj;
}

// Taps the watch-ad button and watches the rewarded ad to its end; the next ad loads meanwhile.
void WatchAd(Launch& launch, LotteryPopup* lottery) {
	launch.Tap(WatchAdButton(lottery));
	AdvanceAds(launch, 0);
	launch.Settle(Engine::AdPanels::REWARDED_SECONDS + 0.2);
	if (Engine::GameObject* close = AdPanels() ? AdPanels()->CloseButton() : nullptr)
		launch.Tap(close);
	AdvanceAds(launch, 0);
	launch.Settle(0.5);
	AdvanceAds(launch, 2);
}

// How far the wall clock of a lottery launch stands ahead of the launch's manual clock, in ticks.
std::atomic<int64_t> wallClockJump{0};

// The wall clock follows the launch's manual clock plus the jump a play sets (the ads' pause is a timed
// task that ends on the wall clock). Set before the scene is built.
void JumpingWallClock() {
	const Engine::DateTime origin = Engine::DateTime::UtcNow().AddSeconds(-Engine::Time::realtimeSinceStartup());
	Engine::WallClock::SetSource([origin] {
		return Engine::DateTime(origin.AddSeconds(Engine::Time::realtimeSinceStartup()).Ticks() + wallClockJump.load(),
		                        Engine::DateTimeKind::Utc);
	});
}

void JumpSeconds(double seconds) {
	wallClockJump += Engine::TimeSpan::FromSeconds(seconds).Ticks();
}

// The draw a seeded wheel makes at a level where every tool is open.
LotteryPopup::Draw SeededDraw(unsigned seed, bool first) {
	std::mt19937 random(seed);
	return LotteryPopup::RewardFor(std::uniform_int_distribution<int>(first ? 250 : 0, 999)(random));
}

std::string Paid(const LotteryPopup::Draw& draw) {
	const std::string key = std::get<0>(draw) == "Coin" ? "coins" : std::get<0>(draw);
	return key + ":" + std::to_string(std::get<1>(draw));
}

// The wheel's guide gives one free spin; a spin is paid and taken in the save of its tap, so a kill right
// after it pays once; an earned ad adds a spin, the day's counters are kept across a save before the popup
// opens, the day's five ads come 180 s apart and then leave only the stand-by button, and a new local day
// restores them.
TEST_F(GiftsPlayTest, TheLotteryWheelPaysEachSpinOnceAndKeepsTheDaysCountersAcrossRuns) {
	// The wheel is on through the settings file, as the remote configuration leaves it on a device.
	auto lotteryOn = [] {
		QuillTest::SaveSettingsFile({{"EnableLottery", "true"}});
		Engine::AdSdk::Instance().UseManualClock(true);
	};
	Json seeded = InChild([&] {
		auto server = Server(MONDAY);
		Launch launch(folder / "data", Options(*server, lotteryOn));
		Seed(launch, 20, 50);
		UserInfo::Instance().SetLastGetDailyRewardDate(Engine::DateTime(2026, 12, 28));
		Pelkan::SaveManager::Instance().Save();
		return Json{{"profile", Profile()}};
	});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();

	Json guided = InChild([&] {
		auto server = Server(MONDAY);
		Launch launch(folder / "data", Options(*server, lotteryOn));
		launch.RunUntilHome();
		launch.Settle(1);
		LotteryPopup* lottery = OpenLottery(launch);
		const bool guide = Shown(lottery->firstStep);
		launch.Tap(WatchAdButton(lottery));
		if (!guide || lottery->AvailableTimes() != 1 || !Shown(lottery->secondStep))
			return Json{{"guide", guide}, {"spins", lottery->AvailableTimes()}};
		lottery->random.seed(11);
		launch.Tap(lottery->startIobj);
		std::raise(SIGKILL);
		return Json{};
	});
	ASSERT_TRUE(guided.contains("died")) << guided.dump();

	const fs::path shot = folder / "lottery-wheel.png";
	Json played = InChild([&] {
		auto server = Server(MONDAY);
		Launch launch(folder / "data", Options(*server, lotteryOn));
		launch.RunUntilHome();
		AdvanceAds(launch, 0.2);
		AdvanceAds(launch, 2);
		launch.Settle(1);
		const Json afterKill = Profile();
		LotteryPopup* lottery = OpenLottery(launch);
		Json result{{"afterKill", afterKill},
		            {"guideAgain", Shown(lottery->firstStep)},
		            {"counterAfterKill", lottery->startText->text()}};
		// An earned ad: one more spin, one ad fewer, and the pause before the next ad.
		WatchAd(launch, lottery);
		result["counterAfterAd"] = lottery->startText->text();
		result["standBy"] = Shown(lottery->grayButton) && !Shown(lottery->watchAdObj);
		result["countdown"] = Shown(lottery->countDownControl->gameObject());
		const Json beforeSpin = Profile();
		lottery->random.seed(12);
		launch.Tap(lottery->startIobj);
		result["atTap"] = Profile();
		launch.Settle(LotteryPopup::SPIN_SECONDS + 0.05);
		result["shot"] = Shoot(launch, shot);
		result["rotation"] = lottery->lotteryTrans->GetTransform()->LocalRotation();
		launch.Settle(5);
		result["beforeSpin"] = beforeSpin;
		result["after"] = Profile();
		result["collectOpen"] = Shown("CollectRewardPopup") || Shown("ToolsContainerPopup");
		result["interactable"] = lottery->CanvasGroup()->interactable;
		result["problems"] = Problems(launch);
		return result;
	});
	ASSERT_FALSE(played.contains("died")) << played.dump();
	EXPECT_EQ(Gained(seeded["profile"], played["afterKill"]), Paid(SeededDraw(11, true)));
	EXPECT_FALSE(played["guideAgain"].get<bool>());
	EXPECT_EQ(played["counterAfterKill"], "(0/5)");
	EXPECT_EQ(played["counterAfterAd"], "(1/4)");
	EXPECT_TRUE(played["standBy"].get<bool>());
	EXPECT_TRUE(played["countdown"].get<bool>());
	const LotteryPopup::Draw second = SeededDraw(12, false);
	EXPECT_EQ(Gained(played["beforeSpin"], played["atTap"]), Paid(second));
	EXPECT_EQ(Gained(played["beforeSpin"], played["after"]), Paid(second));
	EXPECT_FLOAT_EQ(played["rotation"].get<float>(), -(1440 + LotteryPopup::SegmentAngle(std::get<2>(second))));
	EXPECT_FALSE(played["collectOpen"].get<bool>());
	EXPECT_TRUE(played["interactable"].get<bool>());
	EXPECT_EQ(played["problems"], Json::array());

	// The same local day, with a save before the popup opens: the counters stand. A spin with none left
	// only tells to come back; the day's other four ads, each 180 s after the one before, use up the day.
	Json sameDay = InChild([&] {
		auto server = Server(MONDAY);
		Launch launch(folder / "data", Options(*server, [lotteryOn] {
			              lotteryOn();
			              JumpingWallClock();
		              }));
		launch.RunUntilHome();
		AdvanceAds(launch, 0.2);
		AdvanceAds(launch, 2);
		launch.Settle(1);
		Pelkan::SaveManager::Instance().Save();
		LotteryPopup* lottery = OpenLottery(launch);
		Json result{{"counter", lottery->startText->text()}};
		const Json before = Profile();
		launch.Tap(lottery->startIobj);
		result["tapWithoutSpins"] = Gained(before, Profile());
		lottery->Lottery();
		launch.Frame();
		result["toast"] = Pelkan::Toast::Instance()->displayText->text();
		result["afterToast"] = {lottery->startText->text(), Gained(before, Profile())};
		launch.Settle(3);
		Json gaps = Json::array();
		for (int ad = 0; ad < 4; ++ad) {
			if (!Shown(WatchAdButton(lottery)))
				break;
			WatchAd(launch, lottery);
			if (ad == 3)
				break;
			// The next ad only once the pause has run out on the wall clock.
			const int pause = ConfigHelper::Instance().LotteryIntervalSeconds;
			JumpSeconds(pause - 10);
			launch.Settle(1);
			const bool early = Shown(WatchAdButton(lottery));
			JumpSeconds(10);
			launch.Settle(1);
			gaps.push_back({early, Shown(WatchAdButton(lottery))});
		}
		result["gaps"] = gaps;
		auto standBy = [lottery] {
			return Json{Shown(lottery->grayButton), Shown(WatchAdButton(lottery)), lottery->grayButtonText->text(),
			            lottery->startText->text()};
		};
		result["spent"] = standBy();
		result["shot"] = Shoot(launch, folder / "lottery-come-back-tomorrow.png");
		// Closed and opened again the same day.
		launch.Tap(lottery->closeButton);
		launch.Settle(1);
		lottery = OpenLottery(launch);
		result["reopened"] = standBy();
		result["problems"] = Problems(launch);
		return result;
	});
	ASSERT_FALSE(sameDay.contains("died")) << sameDay.dump();
	EXPECT_EQ(sameDay["counter"], "(0/4)");
	EXPECT_EQ(sameDay["tapWithoutSpins"], "");
	EXPECT_EQ(sameDay["toast"], "Come back tomorrow !");
	EXPECT_EQ(sameDay["afterToast"], (Json{"(0/4)", ""}));
	EXPECT_EQ(sameDay["gaps"], (Json{{false, true}, {false, true}, {false, true}})) << sameDay.dump();
	const Json spent{true, false, "COME BACK TOMORROW", "(4/0)"};
	EXPECT_EQ(sameDay["spent"], spent);
	EXPECT_TRUE(sameDay["shot"].get<bool>());
	EXPECT_EQ(sameDay["reopened"], spent);
	EXPECT_EQ(sameDay["problems"], Json::array());

	// A new local day restores the ads and drops the four spins left over.
	Json nextDay = InChild([&] {
		const auto start = std::chrono::steady_clock::now();
		const Engine::DateTime tomorrow = Engine::DateTime::UtcNow().AddDays(1);
		Engine::WallClock::SetSource([start, tomorrow] {
			return tomorrow.AddSeconds(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
		});
		auto server = Server(TUESDAY);
		Launch launch(folder / "data", Options(*server, lotteryOn));
		launch.RunUntilHome();
		launch.Settle(2);
		if (Shown("DailyRewardPopup"))
			Popups().Hide("DailyRewardPopup");
		launch.Settle(1);
		LotteryPopup* lottery = OpenLottery(launch);
		return Json{{"counter", lottery->startText->text()}};
	});
	ASSERT_FALSE(nextDay.contains("died")) << nextDay.dump();
	EXPECT_EQ(nextDay["counter"], "(0/5)");
}

std::vector<InnerBoxItem*> Rows(InnerBoxPopup* inbox) {
	std::vector<InnerBoxItem*> rows;
	for (Engine::GameObject* child : inbox->itemContianer->gameObject()->Children())
		if (child->ActiveSelf())
			if (auto* row = child->GetComponent<InnerBoxItem>())
				rows.push_back(row);
	return rows;
}

Json Titles(InnerBoxPopup* inbox) {
	Json titles = Json::array();
	for (InnerBoxItem* row : Rows(inbox))
		titles.push_back(row->title->text());
	return titles;
}

// The operator's two gifts of the inbox plays.
Json TwoGifts() {
	return Json::array({
	    {{"Id", "m1"},
	     {"Title", "SORRY"},
	     {"Describe", "For the outage."},
	     {"RewardType", "Coin"},
	     {"RewardQuantity", 100}},
	    {{"Id", "m2"},
	     {"Title", "WELCOME BACK"},
	     {"Describe", "Tools for you."},
	     {"RewardType", "Search"},
	     {"RewardQuantity", 2}},
	});
}

// The inbox on, without the local gifts, so only the cloud's show.
// The inbox is on through the settings file, as the remote configuration leaves it on a device.
void InboxOn() {
	QuillTest::SaveSettingsFile({{"EnableSystemMessage", "true"},
	                             {"EnableLocalSystemReward", "false"},
	                             {"EnableLocalLeaderboardReward", "false"}});
}

bool LoadingMaskShown() {
	auto* mask = Pelkan::LoadingMaskLayer::Instance();
	return mask && mask->loadRect && mask->loadRect->gameObject()->ActiveInHierarchy();
}

// Home's inbox icon, its badge and, once tapped, the popup's rows.
Json OpenInbox(Launch& launch) {
	InnerBoxIconControl* icon = Home()->innerBoxIcon;
	Json seen{{"icon", Shown(icon->gameObject())},
	          {"badge", Shown(icon->numerContainer) ? icon->numberText->text() : ""}};
	launch.Tap(icon->gameObject());
	launch.Settle(1.5);
	seen["rows"] = Titles(PopupOf<InnerBoxPopup>("InnerBoxPopup"));
	return seen;
}

// Claims the first row left; what the profile holds at the tap and after the collect popup went.
Json ClaimFirstRow(Launch& launch, InnerBoxPopup* inbox) {
	std::vector<InnerBoxItem*> rows = Rows(inbox);
	if (rows.empty())
		return nullptr;
	launch.Tap(rows[0]->clamButton);
	Json claim{{"atTap", Profile()}, {"collect", Shown("CollectRewardPopup")}, {"rowsLeft", Titles(inbox)}};
	launch.Settle(4);
	claim["after"] = Profile();
	return claim;
}

// The first launch of the inbox plays: a profile past the first run, the day's chests taken.
// The inbox through Home's icon against the local server's inbox document: two rows claimed in turn, each
// paid and marked in the save of its tap, so a kill right after the second claim pays it once; an entry
// the collection cannot pay never shows.
TEST_F(GiftsPlayTest, TheInboxShowsTheCloudsGiftsAndPaysEachClaimOnce) {
	Json inboxDocument = TwoGifts();
	inboxDocument.push_back({{"Id", "m3"}, {"Title", "BEES"}, {"RewardType", "Bee"}, {"RewardQuantity", 1}});
	auto serve = [&] {
		auto server = Server(MONDAY);
		server->SetNode("SystemMessage/player-1", inboxDocument);
		return server;
	};
	const Json seeded = SeedInbox(InboxOn);
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();

	const fs::path shot = folder / "inbox-two-rows.png";
	Json claimed = InChild([&] {
		auto server = serve();
		Launch launch(folder / "data", Options(*server, InboxOn));
		launch.RunUntilHome();
		launch.Settle(4);
		Json result = OpenInbox(launch);
		auto* inbox = PopupOf<InnerBoxPopup>("InnerBoxPopup");
		result["shot"] = Shoot(launch, shot);
		if (Rows(inbox).size() != 2)
			return result;
		result["first"] = ClaimFirstRow(launch, inbox);
		std::vector<InnerBoxItem*> rows = Rows(inbox);
		if (rows.size() != 1)
			return result;
		launch.Tap(rows[0]->clamButton);
		// The claim's save holds the tools and the collected id: stop right after it.
		std::raise(SIGKILL);
		return result;
	});
	ASSERT_TRUE(claimed.contains("died")) << claimed.dump();

	Json after = InChild([&] {
		auto server = serve();
		Launch launch(folder / "data", Options(*server, InboxOn));
		launch.RunUntilHome();
		launch.Settle(4);
		InnerBoxIconControl* icon = Home()->innerBoxIcon;
		Json result{{"profile", Profile()}, {"badge", Shown(icon->numerContainer)}};
		result["rows"] = OpenInbox(launch)["rows"];
		auto* inbox = PopupOf<InnerBoxPopup>("InnerBoxPopup");
		result["blank"] = Shown(inbox->blankContiner);
		launch.Tap(inbox->closeButton);
		launch.Settle(1);
		result["closed"] = !Shown("InnerBoxPopup");
		result["problems"] = Problems(launch);
		// The start-up's read of the cloud's messages.
		result["read"] = {launch.Logged("正在查询[player-1]系统消息..."), launch.Logged("查询系统消息返回结果:")};
		return result;
	});
	ASSERT_FALSE(after.contains("died")) << after.dump();
	EXPECT_EQ(after["read"], (Json{true, true}));
	EXPECT_EQ(Gained(seeded["profile"], after["profile"]), "coins:100,Search:2");
	EXPECT_FALSE(after["badge"].get<bool>());
	EXPECT_EQ(after["rows"], Json::array());
	EXPECT_TRUE(after["blank"].get<bool>());
	EXPECT_TRUE(after["closed"].get<bool>());
	// The entry the collection cannot pay is named each time the cloud sends it, and nothing else warns.
	EXPECT_EQ(after["problems"], Json::array({"[WARN][SystemMessageManager] 奖励[BEES(m3)]无法发放(1个Bee),已跳过"}));
}

// Two rows claimed in turn through Home's icon: the badge counts them, a claim hides its row and pays at the
// tap, the collect popup only shows what was paid, and the last claim leaves the empty view and no badge.
TEST_F(GiftsPlayTest, TwoInboxRowsAreClaimedInTurnAndTheBadgeFollows) {
	const Json seeded = SeedInbox(InboxOn);
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	Json seen = InChild([&] {
		auto server = Server(MONDAY);
		server->SetNode("SystemMessage/player-1", TwoGifts());
		Launch launch(folder / "data", Options(*server, InboxOn));
		launch.RunUntilHome();
		launch.Settle(4);
		Json result = OpenInbox(launch);
		auto* inbox = PopupOf<InnerBoxPopup>("InnerBoxPopup");
		if (Rows(inbox).size() != 2)
			return result;
		result["first"] = ClaimFirstRow(launch, inbox);
		result["second"] = ClaimFirstRow(launch, inbox);
		result["blank"] = Shown(inbox->blankContiner);
		launch.Tap(inbox->closeButton);
		launch.Settle(1);
		result["badgeAfter"] = Shown(Home()->innerBoxIcon->numerContainer);
		result["problems"] = Problems(launch);
		return result;
	});
	ASSERT_FALSE(seen.contains("died")) << seen.dump();
	EXPECT_TRUE(seen["icon"].get<bool>());
	EXPECT_EQ(seen["badge"], "2");
	EXPECT_EQ(seen["rows"], (Json{"SORRY", "WELCOME BACK"}));
	EXPECT_EQ(Gained(seeded["profile"], seen["first"]["atTap"]), "coins:100");
	EXPECT_TRUE(seen["first"]["collect"].get<bool>());
	EXPECT_EQ(seen["first"]["rowsLeft"], (Json{"WELCOME BACK"}));
	EXPECT_EQ(Gained(seeded["profile"], seen["first"]["after"]), "coins:100");
	EXPECT_EQ(seen["second"]["rowsLeft"], Json::array());
	EXPECT_TRUE(seen["blank"].get<bool>());
	EXPECT_FALSE(seen["badgeAfter"].get<bool>());
	EXPECT_EQ(Gained(seeded["profile"], seen["second"]["after"]), "coins:100,Search:2");
	EXPECT_EQ(seen["problems"], Json::array());
}

// An inbox switched on after the first run has no loaded state saved: the popup's mask covers the list
// while the cloud read runs and goes when it ends, with the gifts when the server answers late, and with
// the empty view when it errs or stalls past the read's time-out.
TEST_F(GiftsPlayTest, TheInboxMaskStaysWhileTheCloudReadRunsAndGoesWhenItEnds) {
	const Json seeded = SeedInbox({});
	ASSERT_FALSE(seeded.contains("died")) << seeded.dump();
	using Service = TestCloudServer::Service;
	struct Case {
		const char* name;
		TestCloudServer::Behaviour database;
		int timeOutSeconds;
		Json rows;
		// What every warning of the launch names: the failed reads (the profile's and the inbox's).
		const char* failure;
	};
	const std::vector<Case> cases = {
	    {"errs", {500, 3000, false, false}, 10, Json::array(), "refused by the test server"},
	    {"stalls past the time-out", {0, 3000, false, false}, 2, Json::array(), "timed out"},
	    {"answers late", {0, 3000, false, false}, 10, Json{"SORRY", "WELCOME BACK"}, nullptr},
	};
	for (const Case& each : cases) {
		Json seen = InChild([&] {
			auto server = Server(MONDAY);
			server->SetNode("SystemMessage/player-1", TwoGifts());
			server->SetBehaviour(Service::Database, each.database);
			const int timeOut = each.timeOutSeconds;
			Launch launch(folder / "data", Options(*server, [timeOut] {
				              InboxOn();
				              ConfigHelper::Instance().FirebaseDatabaseTimeOut = timeOut;
			              }));
			launch.RunUntilHome();
			// Home's opening brings the icon in.
			for (int wait = 0; wait < 60 && !Shown(Home()->innerBoxIcon->gameObject()); ++wait)
				launch.Settle(0.05);
			auto* inbox = PopupOf<InnerBoxPopup>("InnerBoxPopup");
			launch.Tap(Home()->innerBoxIcon->gameObject());
			launch.Frame();
			Json result{{"readEnded", SystemMessageManager::Instance().CloudReadEnded()},
			            {"opened", Shown("InnerBoxPopup")},
			            {"maskWhileReading", LoadingMaskShown()}};
			if (!each.failure) {
				// Once the popup has slid in.
				launch.Settle(0.5);
				result["shot"] = Shoot(launch, folder / "inbox-loading.png");
			}
			for (int wait = 0; wait < 30 && LoadingMaskShown(); ++wait)
				launch.Settle(0.5);
			result["maskAfter"] = LoadingMaskShown();
			result["rows"] = Titles(inbox);
			result["blank"] = Shown(inbox->blankContiner);
			launch.Tap(inbox->closeButton);
			launch.Settle(1);
			result["closed"] = !Shown("InnerBoxPopup");
			result["problems"] = Problems(launch);
			return result;
		});
		ASSERT_FALSE(seen.contains("died")) << each.name << seen.dump();
		EXPECT_FALSE(seen["readEnded"].get<bool>()) << each.name;
		EXPECT_TRUE(seen["maskWhileReading"].get<bool>()) << each.name;
		EXPECT_FALSE(seen["maskAfter"].get<bool>()) << each.name;
		EXPECT_EQ(seen["rows"], each.rows) << each.name;
		EXPECT_EQ(seen["blank"].get<bool>(), each.rows.empty()) << each.name;
		EXPECT_TRUE(seen["closed"].get<bool>()) << each.name;
		bool inboxFailureLogged = false;
		for (const auto& line : seen["problems"]) {
			const std::string text = line.get<std::string>();
			EXPECT_TRUE(each.failure && text.find(each.failure) != std::string::npos) << each.name << ": " << text;
			inboxFailureLogged |= text.find("获取系统消息失败") != std::string::npos;
		}
		EXPECT_EQ(inboxFailureLogged, each.failure != nullptr) << each.name;
	}
}

} // namespace
} // namespace Gridwell
