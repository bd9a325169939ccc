#pragma once

#include "core/framework/InvokeOnMainThread.h"
#include "economy/ads/AdmobNetwork.h"
#include "economy/ads/MobileAdsHelper.h"
#include "platform/app/App.h"
#include "platform/base/Console.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/AdSdk.h"
#include "tests/support/HeadlessUi.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh facade over the real adapter and the scripted SDK, on the SDK's manual clock. Advance lets
// SDK time pass: the SDK thread runs what fell due, then the main thread runs what it posted.
class AdsFixture : public testing::Test {
protected:
	using AdSdk = Engine::AdSdk;

	void SetUp() override {
		sdk.ResetForTests();
		sdk.UseManualClock(true);
		Pelkan::InvokeOnMainThread::Instance();
		network = Engine::GameObject::Create("Ads")->AddComponent<Pelkan::Ads::AdmobNetwork>();
		ads = std::make_unique<Pelkan::Ads::MobileAdsHelper>();
		Pelkan::Ads::IMobileAds::SetCurrent(ads.get());
	}

	void TearDown() override {
		Drain();
		Pelkan::Ads::IMobileAds::SetCurrent(nullptr);
		sdk.ResetForTests();
		sdk.UseManualClock(false);
	}

	static Pelkan::Ads::AdsConfig Units(std::vector<std::string> banner, std::vector<std::string> interstitial,
	                                    std::vector<std::string> rewarded) {
		Pelkan::Ads::AdsConfig config;
		config.IsShowBannerAd = true;
		config.BannerAdUnits = std::move(banner);
		config.IntertistialAdUnits = std::move(interstitial);
		config.RewardAdUnits = std::move(rewarded);
		return config;
	}

	// Starts the facade and lets every first load answer.
	void Start(const Pelkan::Ads::AdsConfig& config) {
		ads->Initial({network}, config);
		Advance(0.1);
		Advance(2);
	}

	void Advance(double seconds) {
		sdk.Advance(seconds);
		Drain();
	}

	void Drain() {
		sdk.WaitIdle();
		Pelkan::InvokeOnMainThread::Instance()->RunActions();
	}

	Engine::App app{QuillTest::HeadlessOptions()};
	AdSdk& sdk = AdSdk::Instance();
	Pelkan::Ads::AdmobNetwork* network = nullptr;
	std::unique_ptr<Pelkan::Ads::MobileAdsHelper> ads;
};
