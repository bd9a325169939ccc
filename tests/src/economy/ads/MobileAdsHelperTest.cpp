/*
 * Checks the facade between the game and the ad network: what a close carries, on which thread
 * listeners run, and what still works after ads are removed or before the start. Events raised on
 * the SDK's thread, or on a test's own, are queued and reach the listeners when the main thread
 * runs its actions. That is why a test drains the queue before it looks at results. The banner
 * height is tested without the fixture, since it needs nothing but the screen's measures.
 */
#include "AdsFixture.h"
#include "data/settings/GameContext.h"
#include "platform/base/WallClock.h"

#include <optional>
#include <thread>

namespace {

using Pelkan::Ads::RewardInfo;
using ShowOutcome = Engine::AdSdk::ShowOutcome;

class MobileAdsHelperTest : public AdsFixture {
protected:
	// Shows one rewarded ad asking for 25 coins; what the close listeners received comes back.
	std::optional<std::shared_ptr<RewardInfo>> WatchOnce() {
		auto asked = std::make_shared<RewardInfo>();
		asked->Source = "Game";
		asked->RewardType = "Coin";
		asked->RewardAmount = 25;
		// Two levels of empty: no value means that no close arrived, a null pointer inside means a
		// close without a reward.
		std::optional<std::shared_ptr<RewardInfo>> received;
		const auto mainThread = std::this_thread::get_id();
		uint64_t token = ads->AdEventSet.OnRewardAdClosed.Add([&](std::shared_ptr<RewardInfo> reward) {
			EXPECT_EQ(std::this_thread::get_id(), mainThread) << "listeners run on the main thread";
			received = reward;
		});
		ads->ShowRewardAd(asked);
		// Every callback of the show reaches the main thread in one pass, as within one frame.
		Drain();
		// The listener writes to locals of this method, so it has to go before they do.
		ads->AdEventSet.OnRewardAdClosed.RemoveToken(token);
		// Gives the shown unit time to load again, so that the next call finds an ad.
		Advance(2);
		return received;
	}
};

TEST_F(MobileAdsHelperTest, ARewardedCloseCarriesOnlyTheRewardEarnedSinceItsOwnAdOpened) {
	struct Case {
		const char* name;
		std::vector<ShowOutcome> shows;
		std::vector<bool> paid;
	};
	// The two-ad cases put an unpaid ad right after a paid one: a reward left over from the first
	// would make the second close look paid. The facade is started once, so state could carry over
	// between cases as well.
	const Case cases[] = {
	    {"earned", {ShowOutcome::EarnThenClose}, {true}},
	    {"closed early", {ShowOutcome::CloseEarly}, {false}},
	    {"failed to show", {ShowOutcome::FailToShow}, {false}},
	    {"a paid ad, then one closed early", {ShowOutcome::EarnThenClose, ShowOutcome::CloseEarly}, {true, false}},
	    {"a paid ad, then one that failed", {ShowOutcome::EarnThenClose, ShowOutcome::FailToShow}, {true, false}},
	};
	Start(Units({}, {}, {"r1"}));
	for (const Case& c : cases) {
		for (size_t i = 0; i < c.shows.size(); ++i) {
			SCOPED_TRACE(std::string(c.name) + ", ad " + std::to_string(i + 1));
			ASSERT_TRUE(ads->EnableShowRewardAd());
			sdk.ScriptShow("r1", c.shows[i]);
			auto received = WatchOnce();
			ASSERT_TRUE(received.has_value()) << "every show ends in one close";
			ASSERT_EQ(*received != nullptr, c.paid[i]);
			if (*received) {
				// The network pays 10 "coins" of its own; the caller's ask is what counts.
				EXPECT_EQ((*received)->RewardType, "Coin");
				EXPECT_EQ((*received)->RewardAmount, 25);
				EXPECT_EQ((*received)->Source, "Game");
				// The name is the one field taken from the network; type, amount and source come
				// from the request.
				EXPECT_EQ((*received)->RewardName, "coins");
				EXPECT_EQ((*received)->AdContext.PlatformType, Pelkan::Ads::AdPlatformType::Admob);
			}
		}
	}
}

TEST_F(MobileAdsHelperTest, RaisersFromManyThreadsDeliverOnTheMainThreadInOrder) {
	std::vector<std::string> seen;
	ads->AdEventSet.OnRewardAdOpened.Add([&](const Pelkan::Ads::AdContext&) { seen.push_back("open"); });
	ads->AdEventSet.OnRewardAdClosed.Add(
	    [&](std::shared_ptr<RewardInfo> reward) { seen.push_back(reward ? "paid" : "unpaid"); });
	auto asked = std::make_shared<RewardInfo>();
	asked->RewardType = "Coin";
	asked->RewardAmount = 25;
	// The events are raised directly, without the SDK. Odd rounds skip the reward, so a reward
	// kept from the round before would turn their "unpaid" into "paid".
	std::thread raiser([&] {
		for (int i = 0; i < 50; ++i) {
			ads->AdEventSet.SetCurrentReward(asked);
			ads->AdEventSet.RewardedAdOpened(*network);
			if (i % 2 == 0)
				ads->AdEventSet.RewardedAdRewarded(*network, "", "coins", 10);
			ads->AdEventSet.RewardedAdClosed(*network);
		}
	});
	// The main thread drains while the raiser is still at work.
	for (int i = 0; i < 20; ++i)
		Pelkan::InvokeOnMainThread::Instance()->RunActions();
	// After the join nothing more can be posted, so one last pass delivers the rest. The list
	// needs no lock, as the listeners run on this thread.
	raiser.join();
	Pelkan::InvokeOnMainThread::Instance()->RunActions();
	// Fifty rounds give an open and a close each. Round 3 is found at 6 and 7 and must read
	// "open", "unpaid"; the reward event has no listener here and adds nothing.
	ASSERT_EQ(seen.size(), 100u);
	for (int i = 0; i < 50; ++i) {
		EXPECT_EQ(seen[2 * i], "open");
		EXPECT_EQ(seen[2 * i + 1], i % 2 == 0 ? "paid" : "unpaid") << "ad " << i;
	}
}

TEST_F(MobileAdsHelperTest, RemovingAdsStopsInterstitialLoadsButKeepsRewardedAds) {
	Start(Units({"b1"}, {"i1"}, {"r1"}));
	ASSERT_TRUE(network->EnableShowBannerAd());
	bool removed = false;
	ads->AdEventSet.OnAdsRemoved.Add([&] { removed = true; });
	ads->RemoveAds();
	Drain();
	EXPECT_TRUE(removed);
	EXPECT_FALSE(network->_BannerView) << "the banner is gone for good";
	EXPECT_FALSE(ads->EnableShowBannerAd());

	// Use up the loaded interstitial, then ask again: nothing new is requested.
	network->ShowInterstitialAd();
	Advance(2);
	// Asking for an ad normally requests a missing one, which would make the pool grow. The size
	// is noted first so that the check holds whatever is still pooled.
	const size_t pooled = network->_InterstitialAds.size();
	EXPECT_FALSE(ads->EnableShowInterstitialAd());
	EXPECT_EQ(network->_InterstitialAds.size(), pooled);

	ASSERT_TRUE(ads->EnableShowRewardAd());
	sdk.ScriptShow("r1", ShowOutcome::EarnThenClose);
	auto received = WatchOnce();
	ASSERT_TRUE(received.has_value());
	EXPECT_TRUE(*received);
}

TEST_F(MobileAdsHelperTest, ABannerAlreadyOnScreenStaysTheOnlyOne) {
	Start(Units({"b1"}, {}, {}));
	ads->ShowBannerAd();
	auto view = network->_BannerView;
	ASSERT_TRUE(view && view->IsShown());
	ads->ShowBannerAd();
	// The same object, not just a visible banner: a second view would leave the first one on
	// screen with nobody to hide it.
	EXPECT_EQ(network->_BannerView, view);
	EXPECT_TRUE(network->BannerAdIsVisable());
	ads->HideBannerAd();
	EXPECT_FALSE(view->IsShown());
}

TEST_F(MobileAdsHelperTest, NothingWorksBeforeTheStart) {
	Engine::Console::Capture capture;
	EXPECT_FALSE(ads->EnableShowRewardAd());
	EXPECT_FALSE(ads->EnableShowInterstitialAd());
	ads->ShowRewardAd(std::make_shared<RewardInfo>());
	EXPECT_TRUE(capture.Contains("广告模块未初始化"));
	// The refused request must not be kept either, or a later close could pay it.
	EXPECT_FALSE(ads->CurrentReward());
}

TEST(MobileAdsHelper, KeepsTheTallStripOnlyForTallScreensOfMoreThan720Dp) {
	struct Case {
		float width, height, dpi;
		double expected;
	};
	// In dp, that is pixels times 160 by dpi, the heights are about 851, 698, 2560 and 585. The
	// first is tall and above 720 and gets 180. The third has the dp but not the tall shape, the
	// fourth has the shape but not the dp; both get 100.
	for (const Case& c : {Case{1080, 2340, 440, 180}, Case{1080, 1920, 440, 100}, Case{1080, 1920, 120, 100},
	                      Case{1080, 2340, 640, 100}}) {
		auto& screen = Pelkan::Model::GameContext::Instance();
		screen.SetScreenWidth(c.width);
		screen.SetScreenHeight(c.height);
		screen.SetDPI(c.dpi);
		Pelkan::Ads::MobileAdsHelper ads;
		EXPECT_EQ(ads.GetBannerHeightInPixels(), c.expected) << c.width << "x" << c.height << " at " << c.dpi;
		// At 96 dpi the last case would have 3900 dp and earn the tall strip, so a height worked
		// out anew would show up here. The helper is made per case because it keeps its first
		// answer.
		screen.SetDPI(96);
		EXPECT_EQ(ads.GetBannerHeightInPixels(), c.expected) << "kept for the run";
	}
}

} // namespace
