/*
 * Follows a rewarded ad from the caller's request through the facade and the SDK back to the
 * profile's count, the thank-you hook, the button event and the caller's own handler. The daily
 * limit, the interval and the rules for the banner are tested the same way, through CommHelper.
 * The profile, the settings, the event manager and the hook are shared by the whole process, so
 * the fixture sets them before a test and puts them back after it. Whether a show pays is decided
 * by a scripted outcome or by a panel the test closes by hand.
 */
#include "AdsFixture.h"
#include "core/framework/EventManager.h"
#include "core/pages/PopupManager.h"
#include "core/pages/Screen.h"
#include "core/pages/ScreenManager.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"

namespace {

using Gridwell::CommHelper;
using Gridwell::ConfigHelper;
using Gridwell::DataHooks;
using Gridwell::UserInfo;
using Pelkan::Ads::RewardInfo;
using ShowOutcome = Engine::AdSdk::ShowOutcome;

// Holds the panel of a show open until the test closes it.
class HeldPresenter : public Engine::AdPresenter {
public:
	// The callback is stored and not called, so the show stays open. Calling panels[n] with true
	// later ends the show as earned, with false as unearned; n follows the order of the shows.
	void ShowPanel(bool, std::function<void(bool)> closed) override { panels.push_back(std::move(closed)); }
	void ShowBanner(int, bool) override {}
	void HideBanner() override {}
	int ScreenWidth() const override { return 1080; }
	int ScreenHeight() const override { return 1920; }
	std::vector<std::function<void(bool)>> panels;
};

class CommHelperAdsTest : public AdsFixture {
protected:
	void SetUp() override {
		AdsFixture::SetUp();
		UserInfo& user = UserInfo::Instance();
		// No ads watched and the earliest date keep the limit and the interval of an earlier test
		// from refusing the first offer.
		user.SetWatchRewardAdTimes(0);
		user.SetLastShowRewardAdTime(Engine::DateTime::MinValue());
		checks = Pelkan::EventManager::Instance().RegisterEventHandler("CheckWatchAdButtonStatus",
		                                                               [this](const Engine::Args&) { ++checked; });
		// Records the card instead of opening a popup: title "Watching", key "Coin" and count 25
		// become "Watching Coin:25".
		DataHooks::ShowSingleRewardPopup = [this](const std::string& title, const std::string& key, int count) {
			thanked.push_back(title + " " + key + ":" + std::to_string(count));
		};
	}

	// The event handler and the hook hold a pointer to this fixture, while the objects that keep
	// them live on. They go before the base class drains, so a close that arrives then no longer
	// reaches them.
	void TearDown() override {
		Pelkan::EventManager::Instance().UnRegisterEventHandler("CheckWatchAdButtonStatus", checks);
		DataHooks::ShowSingleRewardPopup = nullptr;
		ConfigHelper::Instance().MinShowRewardAdInterval = 0;
		ConfigHelper::Instance().IsEnableBannerAd = true;
		AdsFixture::TearDown();
	}

	// A close handler that notes what it got.
	CommHelper::RewardHandler Noting(std::vector<std::string>& into) {
		// The list is held by reference and must outlive the handler. A null reward means the ad
		// closed unearned and is noted as "none".
		return CommHelper::RewardHandler([&into](std::shared_ptr<RewardInfo> reward) {
			into.push_back(reward ? reward->RewardType + ":" + std::to_string(reward->RewardAmount) : "none");
		});
	}

	// The token needed to take the handler off again; the number of events is kept in checked.
	uint64_t checks = 0;
	int checked = 0;
	std::vector<std::string> thanked;
};

TEST_F(CommHelperAdsTest, OffersARewardedAdOnlyWithinTheDailyLimitAndTheInterval) {
	Start(Units({}, {}, {"r1"}));
	struct Case {
		int watched;
		int interval;
		double secondsSinceReward;
		bool offered;
		const char* logged;
	};
	// At most 100 ads count for a day, so 100 watched is refused and 99 is offered. With an
	// interval of 30 s a reward 20 s ago refuses and one 31 s ago does not. A negative time stands
	// for no known reward.
	const Case cases[] = {
	    {100, 0, 1e9, false, "超出最大广告展示次数:100"},
	    {99, 0, 0, true, nullptr},
	    {0, 30, 20, false, "最小时间间隔:30s"},
	    {0, 30, 31, true, nullptr},
	    // After a relaunch the time of the last reward is the earliest date again.
	    {0, 30, -1, true, nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.watched) + " watched, interval " + std::to_string(c.interval));
		Engine::Console::Capture capture;
		UserInfo& user = UserInfo::Instance();
		user.SetWatchRewardAdTimes(c.watched);
		ConfigHelper::Instance().MinShowRewardAdInterval = c.interval;
		// The time is set back from CommHelper's own local time. The few moments until the check
		// do not matter, as 20 and 31 lie at least a second from the limit on the side they test.
		user.SetLastShowRewardAdTime(c.secondsSinceReward < 0
		                                 ? Engine::DateTime::MinValue()
		                                 : CommHelper::LocalNow().AddSeconds(-c.secondsSinceReward));
		EXPECT_EQ(CommHelper::EnabledShowRewardAd(), c.offered);
		if (c.logged) {
			EXPECT_TRUE(capture.Contains(c.logged));
		}
	}
}

TEST_F(CommHelperAdsTest, TheCommonRewardPaysTwentyFiveCoinsThroughTheThankYouCardAndCountsOnlyEarnedAds) {
	Start(Units({}, {}, {"r1"}));
	std::vector<std::string> closes;
	sdk.ScriptShow("r1", ShowOutcome::CloseEarly);
	ASSERT_TRUE(CommHelper::WatchRewardAd("Game", true, nullptr, Noting(closes)));
	Advance(2);
	EXPECT_EQ(UserInfo::Instance().WatchRewardAdTimes(), 0);
	EXPECT_TRUE(thanked.empty());
	EXPECT_EQ(checked, 1) << "an unearned close still has the buttons tested again";
	// r1 is the only unit, so its reload has to arrive before a second ad can be watched.
	Advance(2);

	sdk.ScriptShow("r1", ShowOutcome::EarnThenClose);
	ASSERT_TRUE(CommHelper::WatchRewardAd("Game", true, nullptr, Noting(closes)));
	Advance(2);
	EXPECT_EQ(UserInfo::Instance().WatchRewardAdTimes(), 1);
	EXPECT_EQ(thanked, std::vector<std::string>{"Watching Coin:25"});
	EXPECT_EQ(checked, 2);
	EXPECT_EQ(closes, (std::vector<std::string>{"none", "Coin:25"}));
	// Two watches leave one listener behind, and closes holds one entry per watch, so the first
	// handler did not run again for the second ad.
	EXPECT_EQ(ads->AdEventSet.OnRewardAdClosed.Count(), 1u) << "the common handler removed itself";
}

TEST_F(CommHelperAdsTest, AnAdThatNeverClosedLeavesNoHandlerForTheNextOne) {
	HeldPresenter presenter;
	sdk.SetPresenter(&presenter);
	// Two units, so that a second ad is ready while the panel of the first is still open.
	Start(Units({}, {}, {"r1", "r2"}));
	std::vector<std::string> lottery, game;
	auto lotteryHandler = Noting(lottery);
	// The first ad's panel never closes (the app was sent away); its handler is given again.
	ASSERT_TRUE(CommHelper::WatchRewardAd("LotteryPopup", false, nullptr, lotteryHandler));
	Drain();
	ASSERT_EQ(presenter.panels.size(), 1u);
	// The same handler object is passed again on purpose: it must replace its earlier
	// registration, not add a second one.
	ASSERT_TRUE(CommHelper::WatchRewardAd("LotteryPopup", false, nullptr, lotteryHandler));
	Drain();
	ASSERT_EQ(presenter.panels.size(), 2u);
	presenter.panels[1](true);
	Drain();
	EXPECT_EQ(lottery, std::vector<std::string>{"Coin:25"}) << "a handler given twice runs once";
	EXPECT_EQ(UserInfo::Instance().WatchRewardAdTimes(), 1) << "and the ad counts once";

	// Another caller's ad after one that never closed: the stale lottery handler stays out of it.
	Advance(2);
	ASSERT_TRUE(CommHelper::WatchRewardAd("LotteryPopup", false, nullptr, lotteryHandler));
	Drain();
	ASSERT_TRUE(CommHelper::WatchRewardAd("Game", true, nullptr, Noting(game)));
	Drain();
	// The panels are now 0 and 2 for the lottery, left open, 1 for the lottery, closed, and 3 for
	// the game, which is the one closed here.
	presenter.panels.back()(true);
	Drain();
	EXPECT_EQ(lottery.size(), 1u);
	EXPECT_EQ(game, std::vector<std::string>{"Coin:25"});
	// The lottery calls pass false and get no thank-you card; the one card comes from the game's
	// call, which passes true.
	EXPECT_EQ(thanked.size(), 1u);
	EXPECT_EQ(UserInfo::Instance().WatchRewardAdTimes(), 2);
	presenter.panels[0](false);
	presenter.panels[2](false);
	Drain();
	EXPECT_EQ(lottery.size(), 1u) << "a late close of a forgotten ad pays nobody";
	EXPECT_EQ(UserInfo::Instance().WatchRewardAdTimes(), 2);
	// The presenter is a local of this test, so the SDK must let go of it before it is destroyed.
	sdk.SetPresenter(nullptr);
}

TEST_F(CommHelperAdsTest, WithoutALoadedAdTheOfferIsRefusedWithTheToast) {
	sdk.ScriptLoad("r1", {Engine::AdSdk::LoadOutcome::Never});
	Start(Units({}, {}, {"r1"}));
	std::vector<std::string> closes;
	EXPECT_FALSE(CommHelper::WatchRewardAd("Game", true, nullptr, Noting(closes)));
	// A refusal must leave no listener behind, or it would answer the close of some later ad.
	EXPECT_EQ(ads->AdEventSet.OnRewardAdClosed.Count(), 0u);
	EXPECT_FALSE(CommHelper::EnabledShowRewardAd());
}

// The page and the dialog answer with a flag that the test flips for each case, so the real
// managers can be asked without real pages.
class Page : public Pelkan::Screen {
public:
	std::string Id() const override { return "Game"; }
	bool EnableShowAd() const override { return allowed; }
	bool allowed = true;
};

class Dialog : public Pelkan::Popup {
public:
	std::string Id() const override { return "Dialog"; }
	bool EnableShowAd() const override { return allowed; }
	bool allowed = true;
};

TEST_F(CommHelperAdsTest, ShowsTheBannerOnlyPastTheLevelWhereScreenAndPopupsAllowIt) {
	Start(Units({"b1"}, {}, {}));
	Engine::GameObject* pages = Engine::GameObject::Create("Pages");
	auto* screens = pages->AddComponent<Pelkan::ScreenManager>();
	auto* popups = pages->AddComponent<Pelkan::PopupManager>();
	auto* screen = Engine::GameObject::Create("Game")->AddComponent<Page>();
	auto* dialog = Engine::GameObject::Create("Dialog")->AddComponent<Dialog>();
	screens->currentScreen = screen;
	struct Case {
		int passed;
		bool screenAllows, popupAllows, removed, enabled;
		// Empty means that the call must leave the banner as it was, which is visible, because the
		// loop shows it first.
		std::optional<bool> shown;
	};
	// Four passed levels hide the banner and five show it, unless the screen or a popup refuses.
	// With ads removed or the banner disabled the call returns without touching it.
	const Case cases[] = {
	    {4, true, true, false, true, false},  {5, true, true, false, true, true}, {5, false, true, false, true, false},
	    {5, true, false, false, true, false}, {5, true, true, true, true, {}},    {5, true, true, false, false, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "passed " << c.passed << ", screen " << c.screenAllows << ", popup "
		                                << c.popupAllows << ", removed " << c.removed << ", enabled " << c.enabled);
		UserInfo& user = UserInfo::Instance();
		user.SetPassedLevel(c.passed);
		user.SetRemoveAds(c.removed);
		ConfigHelper::Instance().IsEnableBannerAd = c.enabled;
		screen->allowed = c.screenAllows;
		dialog->allowed = c.popupAllows;
		// The list is filled directly, which makes the dialog count as open without going through
		// the opening of a popup.
		popups->_ActivePopups = {dialog};
		// A known state before the call: shown and visible, so an untouched banner stays up.
		ads->ShowBannerAd();
		ASSERT_TRUE(network->BannerAdIsVisable());
		CommHelper::ShowBannerAd();
		EXPECT_EQ(network->BannerAdIsVisable(), c.shown.value_or(true));
	}
	popups->_ActivePopups.clear();
	// SetUp does not reset this flag, so it is put back here for the tests that follow.
	UserInfo::Instance().SetRemoveAds(false);
}

} // namespace
