/*
 * Runs the Admob adapter against the scripted SDK and checks its unit order, pools and time-outs.
 * A test scripts how a unit will answer, starts the facade, lets SDK time pass and then reads the
 * adapter's own fields. A script has to be in place before the request it answers. Advance returns
 * after the main thread has run what the SDK posted, so the fields can be read right after it. The
 * real-clock test has no such step and polls instead.
 */
#include "AdsFixture.h"
#include "core/framework/Log.h"
#include "platform/base/WallClock.h"

#include <chrono>
#include <functional>
#include <thread>

namespace {

using LoadOutcome = Engine::AdSdk::LoadOutcome;
using ShowOutcome = Engine::AdSdk::ShowOutcome;

class AdmobNetworkTest : public AdsFixture {
protected:
	// The log level and the clock source outlive a test. The sources set below refer to locals of
	// the test body, which are gone by now, so the reset comes before the base class drains the
	// SDK.
	void TearDown() override {
		Engine::WallClock::Reset();
		Pelkan::Log::SetLogLevel(Pelkan::LogType::Info);
		AdsFixture::TearDown();
	}
};

TEST_F(AdmobNetworkTest, ABannerFailsOverThroughItsUnitsAndStartsAgainAfterTheLast) {
	Engine::Console::Capture capture;
	Pelkan::Log::SetLogLevel(Pelkan::LogType::Debug);
	sdk.ScriptLoad("a", {LoadOutcome::Fail, 1, "no fill"});
	sdk.ScriptLoad("b", {LoadOutcome::Load, 1});
	bool loaded = false;
	ads->AdEventSet.OnBannerAdLoaded.Add([&](const Pelkan::Ads::AdContext&) { loaded = true; });
	// Start is not used here: its extra two seconds would run past the failure of "a" before the
	// state in between could be checked.
	ads->Initial({network}, Units({"a", "b"}, {}, {}));
	Advance(0.1);
	ASSERT_EQ(network->_BannerView->AdUnitId(), "a");
	network->LoadBannerAd();
	EXPECT_TRUE(capture.Contains("横幅广告已在加载中...")) << "one request at a time";
	Advance(1);
	EXPECT_TRUE(capture.Contains("横幅广告加载失败,no fill"));
	ASSERT_EQ(network->_BannerView->AdUnitId(), "b") << "the next unit is asked at once";
	Advance(1);
	EXPECT_TRUE(loaded);
	EXPECT_TRUE(network->EnableShowBannerAd());
	// The index points past the unit last asked, so 2 with two units means that none is left to
	// try.
	EXPECT_EQ(network->_BannerAdIndex, 2);

	// The loaded unit fails on a later refresh: every unit has failed, so the next round starts over.
	sdk.ScriptLoad("b", {LoadOutcome::Fail, 1, "expired"});
	// Loading through the view itself leaves the index at 2, so this failure finds no further unit
	// and the round ends.
	network->_BannerView->LoadAd();
	Advance(1);
	EXPECT_TRUE(capture.Contains("横幅广告所有广告单元全部加载失败,重置下标"));
	EXPECT_EQ(network->_BannerAdIndex, 0);
	EXPECT_FALSE(network->EnableShowBannerAd());
	// The reset alone requests nothing, as the index of 0 shows; it takes this call to ask "a"
	// again.
	network->LoadBannerAd();
	EXPECT_EQ(network->_BannerView->AdUnitId(), "a");
}

TEST_F(AdmobNetworkTest, AnUnloadedEntryIsReplacedOnceItHasWaitedTheTimeOut) {
	const Engine::DateTime start = Engine::DateTime::UtcNow();
	Engine::WallClock::SetSource([&] { return start; });
	sdk.ScriptLoad("i1", {LoadOutcome::Never});
	sdk.ScriptLoad("r1", {LoadOutcome::Never});
	Start(Units({}, {"i1"}, {"r1"}));
	ASSERT_EQ(network->_InterstitialAds.size(), 1u);
	auto firstInterstitial = network->_InterstitialAds[0].AdSource;
	auto firstRewarded = network->_RewardedAds[0].AdSource;
	// The limit is inclusive: at 59 s the waiting entry stays, at 60 s a new one takes its place.
	for (auto [seconds, replaced] : {std::pair{59, false}, std::pair{60, true}}) {
		// The seconds are copied into the lambda because the source stays installed after this
		// pass of the loop has ended.
		Engine::WallClock::SetSource([&, seconds = seconds] { return start.AddSeconds(seconds); });
		network->LoadInterstitialAd();
		network->LoadRewardedAd();
		ASSERT_EQ(network->_InterstitialAds.size(), 1u);
		ASSERT_EQ(network->_RewardedAds.size(), 1u);
		EXPECT_EQ(network->_InterstitialAds[0].AdSource != firstInterstitial, replaced) << seconds << " s";
		EXPECT_EQ(network->_RewardedAds[0].AdSource != firstRewarded, replaced) << seconds << " s";
	}
	EXPECT_TRUE(firstInterstitial->IsDestroyed()) << "a replaced interstitial is destroyed";
	EXPECT_FALSE(firstRewarded->IsDestroyed()) << "a replaced rewarded ad is only dropped";
}

TEST_F(AdmobNetworkTest, PoolsHoldOneAdPerUnitAndRefillWhenAnAdCloses) {
	Start(Units({}, {"i1", "i2"}, {"r1", "r2"}));
	ASSERT_EQ(network->_InterstitialAds.size(), 2u);
	network->LoadInterstitialAd();
	network->LoadRewardedAd();
	EXPECT_EQ(network->_InterstitialAds.size(), 2u);
	EXPECT_EQ(network->_RewardedAds.size(), 2u);

	sdk.ScriptShow("i1", ShowOutcome::Panel);
	network->ShowInterstitialAd();
	// The adapter clears this field when the ad closes, so a handle is kept to check the ad
	// afterwards.
	auto shown = network->_CurrentIntertistialAd;
	ASSERT_TRUE(shown);
	ASSERT_EQ(network->_InterstitialAds.size(), 1u);
	EXPECT_EQ(network->_InterstitialAds[0].AdUnitId, "i2") << "showing one leaves the other";
	Drain();
	EXPECT_EQ(network->_InterstitialAds.size(), 2u) << "the close asked the shown unit anew";
	EXPECT_TRUE(shown->IsDestroyed());
	EXPECT_FALSE(network->_CurrentIntertistialAd);

	network->ShowRewardedAd();
	EXPECT_EQ(network->_RewardedAds.size(), 1u);
	Drain();
	EXPECT_EQ(network->_RewardedAds.size(), 2u);
	Advance(2);
	EXPECT_TRUE(network->EnableShowRewardedAd());
}

// On the real clock, as on a phone: the start, the first loads and the reload after an ad closed each
// come when due, with no other call to wake the SDK.
TEST_F(AdmobNetworkTest, OnTheRealClockTheReloadAfterAnAdClosesComesByItself) {
	sdk.UseManualClock(false);
	sdk.SetDefaultLoad({LoadOutcome::Load, 0.05});
	// Nothing else runs the main-thread queue here, so each poll does it, as a frame would. 2000
	// polls of 10 ms give up after some 20 seconds.
	auto comes = [&](const std::function<bool()>& condition) {
		// Bounded by a count of polls, far beyond the few tenths of a second the SDK takes.
		for (int poll = 0; poll < 2000; ++poll) {
			Pelkan::InvokeOnMainThread::Instance()->RunActions();
			if (condition())
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		return false;
	};
	ads->Initial({network}, Units({}, {}, {"r1"}));
	ASSERT_TRUE(comes([&] { return network->EnableShowRewardedAd(); })) << "the first load";
	// With a single unit the id cannot tell the reload from the shown ad, so the object itself is
	// compared.
	auto shown = network->_RewardedAds[0].AdSource;
	network->ShowRewardedAd();
	EXPECT_TRUE(comes([&] {
		return !network->_RewardedAds.empty() && network->_RewardedAds[0].AdSource != shown &&
		       network->_RewardedAds[0].AdSource->IsLoaded();
	})) << "the close asked anew and the reload arrived by itself";
}

TEST_F(AdmobNetworkTest, AFailedLoadLeavesThePoolUntilTheNextRequest) {
	// The failure after 1 s falls within the time that Start lets pass, so the entry is already
	// gone when Start returns.
	sdk.ScriptLoad("i1", {LoadOutcome::Fail, 1, "no fill"});
	Start(Units({}, {"i1"}, {}));
	EXPECT_TRUE(network->_InterstitialAds.empty());
	sdk.ScriptLoad("i1", {LoadOutcome::Load, 1});
	EXPECT_FALSE(ads->EnableShowInterstitialAd()) << "asking finds nothing and requests again";
	// An entry counts as soon as it is requested; it can be shown only after the load has
	// answered, one second later.
	EXPECT_EQ(network->_InterstitialAds.size(), 1u);
	Advance(1);
	EXPECT_TRUE(ads->EnableShowInterstitialAd());
}

TEST_F(AdmobNetworkTest, StartsTheSdkWithItsOptionsAndNoUnitsMeansNoRequests) {
	Engine::Console::Capture capture;
	Start(Units({}, {}, {}));
	EXPECT_TRUE(sdk.PauseOnBackground());
	EXPECT_EQ(sdk.Configuration().TagForChildDirectedTreatment, -1);
	EXPECT_TRUE(sdk.Configuration().TestDeviceIds.empty());
	EXPECT_TRUE(capture.Contains("广告初始化完成"));
	EXPECT_TRUE(capture.Contains("没有可用的横幅广告单元"));
	EXPECT_TRUE(capture.Contains("没有可用的插屏广告单元"));
	EXPECT_TRUE(capture.Contains("没有可用的激励视频广告单元"));
	EXPECT_FALSE(ads->EnableShowRewardAd());
}

} // namespace
