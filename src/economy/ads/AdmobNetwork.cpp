/*
 * Drives the ad SDK for banners, interstitials and rewarded ads. Load calls create SDK objects and
 * attach handlers, the handlers hop to the main thread through OnMain, and there they update the
 * state and report to the event hub. Showing a full-screen ad takes it out of its pool, and its
 * close or failed show triggers a load that fills the gap. Initial has to come first, since it
 * sets the self reference, the configuration and the hub that the rest relies on.
 */
#include "economy/ads/AdmobNetwork.h"

#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <exception>

namespace Pelkan::Ads {

namespace Format = Engine::Format;
using Engine::AdSdk;

namespace {

// An expired weak pointer arrives here as null and matches nothing, so callers get end() and must
// test for it before erasing.
template <class List, class Ad>
typename List::iterator Find(List& list, const std::shared_ptr<Ad>& ad) {
	return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return ad && entry.AdSource == ad; });
}

// Whether an entry asked for at created has waited the time-out or longer.
bool TimedOut(const Engine::DateTime& created, int timeOutSeconds) {
	// Reaching the limit counts: with 60 seconds, an age of 59.9 is not timed out and 60 is.
	return (Engine::DateTime::Now() - created).TotalSeconds() >= timeOutSeconds;
}

} // namespace

// The target is resolved when the work runs, not when it is posted, because the adapter may go
// away in between. The work is then dropped.
void AdmobNetwork::OnMain(const Engine::Ref<AdmobNetwork>& target, std::function<void(AdmobNetwork&)> work) {
	InvokeOnMainThread::Action([target, work = std::move(work)] {
		if (AdmobNetwork* network = target.Get())
			work(*network);
	});
}

void AdmobNetwork::Initial(const AdsConfig& config, Ads::AdEventSet& events, std::function<void()> onCompleted) {
	Log::Info(_LogTag, "正在初始化AdmobNetwork ...");
	// Set before any SDK call, because the handlers copy self when they are created.
	self = this;
	// A copy, so later changes in the caller's configuration, such as the facade's IsRemoveAds, do
	// not reach this adapter. The hub below is kept by address and must outlive it.
	_AdsConfig = config;
	_AdEventSet = &events;
	AdSdk& sdk = AdSdk::Instance();
	sdk.SetAppPauseOnBackground(true);
	sdk.SetRequestConfiguration({-1, {}});
	// onCompleted runs on the main thread once the SDK reports back, so it may start loading ads
	// directly.
	sdk.Initialize([target = self, onCompleted = std::move(onCompleted)] {
		OnMain(target, [onCompleted](AdmobNetwork&) {
			Log::Info(_LogTag, "广告初始化完成");
			if (onCompleted)
				onCompleted();
		});
	});
}

// Only an exact Top gives the top edge; the other settings, TopLeft and TopRight included, give
// the bottom.
AdSdk::AdPosition AdmobNetwork::Position() const {
	return _AdsConfig.BannerPosition == BannerPosition::Top ? AdSdk::AdPosition::Top : AdSdk::AdPosition::Bottom;
}

// Tries one unit per call. _BannerAdIndex names the next unit and moves on before the result is
// known. With two units, the first call takes unit 0 and leaves 1; a failure loads unit 1 and
// leaves 2; a second failure sets the index back to 0 and stops until somebody calls again.
void AdmobNetwork::LoadBannerAd() {
	const auto& units = _AdsConfig.BannerAdUnits;
	if (units.empty()) {
		Log::Error(_LogTag, "没有可用的横幅广告单元");
		return;
	}
	if (_BannerIsLoading) {
		Log::DebugLog(_LogTag, "横幅广告已在加载中...");
		return;
	}
	// All units have been taken. This call only wraps the index; the next one loads from unit 0.
	if (_BannerAdIndex >= static_cast<int>(units.size())) {
		Log::Error(_LogTag, Format::Fill("已配置的{0}个横幅广告单元全部加载失败", units.size()));
		_BannerAdIndex = 0;
		return;
	}
	Log::Info(_LogTag, "准备加载横幅广告");
	// The old view is destroyed before a new one takes its place, so this adapter holds one banner
	// at a time.
	if (_BannerView)
		_BannerView->Destroy();
	const std::string unit = units[static_cast<size_t>(_BannerAdIndex++)];
	_BannerIsLoading = true;
	_BannerView = AdSdk::BannerView::Create(unit, Position());
	// The view owns the handlers below, so a shared pointer captured in them would form a cycle
	// and keep the view alive for good.
	std::weak_ptr<AdSdk::BannerView> view = _BannerView;
	// A callback of a view that was replaced meanwhile is dropped.
	auto current = [view](AdmobNetwork& network) { return network._BannerView && network._BannerView == view.lock(); };
	// Whether the view is still current is asked on the main thread, since it can be replaced
	// between the SDK's call and the posted work.
	_BannerView->OnAdLoaded = [target = self, current] {
		OnMain(target, [current](AdmobNetwork& network) {
			if (current(network))
				network.OnBannerLoaded();
		});
	};
	_BannerView->OnAdFailedToLoad = [target = self, current](const std::string& message) {
		OnMain(target, [current, message](AdmobNetwork& network) {
			if (current(network))
				network.OnBannerFailed(message);
		});
	};
	// A banner's opening is what gets reported as a click. It is not tied to the current view, so
	// a click on one just replaced still counts.
	_BannerView->OnAdOpening = [target = self] {
		OnMain(target, [](AdmobNetwork& network) {
			if (network._AdEventSet)
				network._AdEventSet->BannerAdClicked(network);
		});
	};
	Log::Info(_LogTag, "正在加载横幅广告(广告单元:" + unit + ")...");
	// Comes after the handlers are attached, so no result can arrive unheard.
	_BannerView->LoadAd();
}

// The caller has checked that _BannerView is the view that loaded, so it is not null here. Loading
// only makes the banner available; showing it remains a separate call.
void AdmobNetwork::OnBannerLoaded() {
	_BannerIsLoading = false;
	_BannerAdLoadSuccess = true;
	Log::Info(_LogTag, Format::Fill("横幅广告加载完成,高度:{0},宽度:{1}", _BannerView->HeightInPixels(),
	                                _BannerView->WidthInPixels()));
	if (_AdEventSet)
		_AdEventSet->BannerAdLoaded(*this);
}

void AdmobNetwork::OnBannerFailed(const std::string& message) {
	_BannerAdLoadSuccess = false;
	// Must be cleared before LoadBannerAd below, which returns at once while a load is marked as
	// running.
	_BannerIsLoading = false;
	_BannerAdIsVisable = false;
	Log::Error(_LogTag, "横幅广告加载失败," + message);
	if (_BannerAdIndex < static_cast<int>(_AdsConfig.BannerAdUnits.size())) {
		LoadBannerAd();
	} else {
		Log::Error(_LogTag, "横幅广告所有广告单元全部加载失败,重置下标");
		// There is no retry from here. The next LoadBannerAd starts the list over.
		_BannerAdIndex = 0;
	}
}

// Does not check that the banner has loaded; the facade asks EnableShowBannerAd first. The
// position is applied again on each show.
void AdmobNetwork::ShowBannerAd() {
	Log::DebugLog(_LogTag, "展示横幅广告");
	if (!_BannerView)
		return;
	_BannerView->SetPosition(Position());
	Log::DebugLog(_LogTag, "设置横幅广告位置");
	_BannerView->Show();
	_BannerAdIsVisable = true;
}

// The view and its load result are kept, so the banner can be shown again without a new request.
void AdmobNetwork::HideBannerAd() {
	if (!_BannerView)
		return;
	_BannerAdIsVisable = false;
	_BannerView->Hide();
}

// Touches the banner only. The pools stay: the facade refuses interstitials by its own flag and
// goes on offering rewarded ads.
void AdmobNetwork::RemoveAds() {
	if (!_BannerView)
		return;
	_BannerView->Hide();
	_BannerView->Destroy();
	_BannerView.reset();
	_BannerAdLoadSuccess = false;
	_BannerAdIsVisable = false;
}

bool AdmobNetwork::EnableShowInterstitialAd() {
	return std::any_of(_InterstitialAds.begin(), _InterstitialAds.end(),
	                   [](const InterstitialContext& entry) { return entry.AdSource->IsLoaded(); });
}

// Brings the pool back to one ad per configured unit. A unit without an entry is requested, one
// that is loaded or still within its time-out is left alone, and one that is unloaded and too old
// is replaced. With a time-out of 60, an unloaded ad requested 20 seconds ago stays and one from
// 60 seconds ago is exchanged. Repeated calls therefore do not pile up requests.
void AdmobNetwork::LoadInterstitialAd() {
	const auto& units = _AdsConfig.IntertistialAdUnits;
	if (units.empty()) {
		Log::Error(_LogTag, "没有可用的插屏广告单元");
		return;
	}
	Log::DebugLog(_LogTag, Format::Fill("插屏广告队列数:{0},正在加载广告...", _InterstitialAds.size()));
	for (const std::string& unit : units) {
		auto found = std::find_if(_InterstitialAds.begin(), _InterstitialAds.end(),
		                          [&](const InterstitialContext& entry) { return entry.AdUnitId == unit; });
		if (found == _InterstitialAds.end()) {
			Log::Info(_LogTag, "插屏广告队列无广告单元[" + unit + "]");
			AddInterstitial(unit);
		} else if (!found->AdSource->IsLoaded() && TimedOut(found->CreateTime, _AdsConfig.TimeOut)) {
			Log::Info(_LogTag, Format::Fill("插屏广告单元[{0}]未加载成功且时间超出{1}s", unit, _AdsConfig.TimeOut));
			// Copied first because erase invalidates found; the copy keeps the ad alive until it
			// is destroyed.
			InterstitialContext stale = *found;
			_InterstitialAds.erase(found);
			DestroyInterstitial(stale);
			AddInterstitial(unit);
		}
	}
	Log::DebugLog(_LogTag, Format::Fill("插屏广告队列数:{0}", _InterstitialAds.size()));
}

void AdmobNetwork::AddInterstitial(const std::string& unit) {
	Log::Info(_LogTag, "创建插屏广告单元[" + unit + "]对象");
	auto ad = Interstitial::Create(unit);
	// Weak for the same reason as in LoadBannerAd: the ad owns the handler that captures it.
	std::weak_ptr<Interstitial> weak = ad;
	ad->OnAdLoaded = [target = self] {
		OnMain(target, [](AdmobNetwork& network) {
			if (network._AdEventSet)
				network._AdEventSet->InterstitialAdLoaded(network);
		});
	};
	ad->OnAdFailedToLoad = [target = self, weak](const std::string& message) {
		OnMain(target, [weak, message](AdmobNetwork& network) { network.OnInterstitialFailed(weak, message); });
	};
	ad->OnAdOpening = [target = self] {
		OnMain(target, [](AdmobNetwork& network) {
			if (network._AdEventSet)
				network._AdEventSet->InterstitialAdOpened(network);
		});
	};
	ad->OnAdClosed = [target = self] { OnMain(target, [](AdmobNetwork& network) { network.OnInterstitialClosed(); }); };
	// A show that fails raises nothing (no ad was on screen) but frees the ad, so the pool refills.
	ad->OnAdFailedToShow = [target = self](const std::string& message) {
		OnMain(target, [message](AdmobNetwork& network) {
			Log::Error(_LogTag, "插屏广告展示失败," + message);
			if (network._CurrentIntertistialAd)
				network.DestroyInterstitial(
				    {network._CurrentIntertistialAd, network._CurrentIntertistialAd->AdUnitId()});
			network._CurrentIntertistialAd.reset();
			network.LoadInterstitialAd();
		});
	};
	ad->LoadAd();
	// The entry gets its time stamp here. A failure reported on the SDK's thread still finds it,
	// because the handling is posted to the main thread, which is busy with this call.
	_InterstitialAds.emplace_back(ad, unit);
}

// Erasing the entry frees the unit at once instead of blocking it until the time-out. Nothing is
// requested here; the next LoadInterstitialAd sees the gap. An ad that has already been replaced
// and released is only logged.
void AdmobNetwork::OnInterstitialFailed(const std::weak_ptr<Interstitial>& ad, const std::string& message) {
	auto found = Find(_InterstitialAds, ad.lock());
	if (found != _InterstitialAds.end()) {
		Log::Info(_LogTag, "插屏广告(AdUnitId:[" + found->AdUnitId + "])加载失败,错误信息:" + message);
		_InterstitialAds.erase(found);
	} else {
		Log::Info(_LogTag, "插屏广告加载失败,错误信息:" + message);
	}
}

// The shown ad left the pool in ShowInterstitialAd, so its unit is missing there and the load at
// the end requests it again.
void AdmobNetwork::OnInterstitialClosed() {
	if (_AdEventSet)
		_AdEventSet->InterstitialAdClosed(*this);
	if (_CurrentIntertistialAd)
		DestroyInterstitial({_CurrentIntertistialAd, _CurrentIntertistialAd->AdUnitId()});
	_CurrentIntertistialAd.reset();
	LoadInterstitialAd();
}

// An exception from the SDK is logged and goes no further, so the callers still reach their
// refill.
void AdmobNetwork::DestroyInterstitial(const InterstitialContext& context) {
	try {
		Log::DebugLog(_LogTag, "销毁插屏广告单元[" + context.AdUnitId + "]对象");
		context.AdSource->Destroy();
	} catch (const std::exception& error) {
		Log::Error(_LogTag, std::string("销毁插屏广告对象:") + error.what());
	}
}

// Takes the first loaded entry, which is the one requested longest ago. It leaves the pool before
// Show, so it can't be offered twice, and _CurrentIntertistialAd holds it until it closes or fails
// to show. With nothing loaded, only the log line is written.
void AdmobNetwork::ShowInterstitialAd() {
	Log::DebugLog(_LogTag, "展示插屏广告");
	auto found = std::find_if(_InterstitialAds.begin(), _InterstitialAds.end(),
	                          [](const InterstitialContext& entry) { return entry.AdSource->IsLoaded(); });
	if (found != _InterstitialAds.end()) {
		_CurrentIntertistialAd = found->AdSource;
		_InterstitialAds.erase(found);
		_CurrentIntertistialAd->Show();
	}
	Log::DebugLog(_LogTag, Format::Fill("展示后插屏广告队列数:{0}", _InterstitialAds.size()));
}

bool AdmobNetwork::EnableShowRewardedAd() {
	return std::any_of(_RewardedAds.begin(), _RewardedAds.end(),
	                   [](const RewardedContext& entry) { return entry.AdSource->IsLoaded(); });
}

// Follows the same three cases as LoadInterstitialAd, except that a stale ad is let go by dropping
// the pool's reference, without a Destroy call.
void AdmobNetwork::LoadRewardedAd() {
	const auto& units = _AdsConfig.RewardAdUnits;
	if (units.empty()) {
		Log::Error(_LogTag, "没有可用的激励视频广告单元");
		return;
	}
	Log::DebugLog(_LogTag, Format::Fill("激励视频广告队列数:{0},正在加载广告...", _RewardedAds.size()));
	for (const std::string& unit : units) {
		auto found = std::find_if(_RewardedAds.begin(), _RewardedAds.end(),
		                          [&](const RewardedContext& entry) { return entry.AdUnitId == unit; });
		if (found == _RewardedAds.end()) {
			Log::Info(_LogTag, "激励视频广告队列无广告单元[" + unit + "]");
			AddRewarded(unit);
		} else if (!found->AdSource->IsLoaded() && TimedOut(found->CreateTime, _AdsConfig.TimeOut)) {
			Log::Info(_LogTag, Format::Fill("激励视频广告单元[{0}]未加载成功且时间超出{1}s", unit, _AdsConfig.TimeOut));
			_RewardedAds.erase(found);
			AddRewarded(unit);
		}
	}
	Log::DebugLog(_LogTag, Format::Fill("激励视频广告队列数:{0}", _RewardedAds.size()));
}

void AdmobNetwork::AddRewarded(const std::string& unit) {
	Log::Info(_LogTag, "创建激励视频广告单元[" + unit + "]对象");
	auto ad = Rewarded::Create(unit);
	std::weak_ptr<Rewarded> weak = ad;
	ad->OnAdLoaded = [target = self] {
		OnMain(target, [](AdmobNetwork& network) {
			if (network._AdEventSet)
				network._AdEventSet->RewardedAdLoaded(network);
		});
	};
	ad->OnAdFailedToLoad = [target = self, weak](const std::string& message) {
		OnMain(target, [weak, message](AdmobNetwork& network) { network.OnRewardedFailed(weak, message); });
	};
	ad->OnAdOpening = [target = self] {
		OnMain(target, [](AdmobNetwork& network) {
			if (network._AdEventSet)
				network._AdEventSet->RewardedAdOpened(network);
		});
	};
	// The SDK's type travels as the reward name and the placement stays empty. The hub takes the
	// amount to pay from the caller's reward, not from this one.
	ad->OnUserEarnedReward = [target = self](const std::string& type, double amount) {
		OnMain(target, [type, amount](AdmobNetwork& network) {
			if (network._AdEventSet)
				network._AdEventSet->RewardedAdRewarded(network, "", type, amount);
		});
	};
	// Shared by the normal close and the failed show. The hub takes the earned reward during this
	// call, before the refill starts.
	auto closed = [](AdmobNetwork& network) {
		if (network._AdEventSet)
			network._AdEventSet->RewardedAdClosed(network);
		network.LoadRewardedAd();
	};
	ad->OnAdClosed = [target = self, closed] { OnMain(target, closed); };
	// Reported as a close without reward, so the caller's close handling runs and offers come back.
	ad->OnAdFailedToShow = [target = self, closed](const std::string& message) {
		OnMain(target, [closed, message](AdmobNetwork& network) {
			Log::Error(_LogTag, "激励视频广告展示失败," + message);
			closed(network);
		});
	};
	ad->LoadAd();
	_RewardedAds.emplace_back(ad, unit);
}

// Works like OnInterstitialFailed: the unit becomes free and is requested again by the next
// LoadRewardedAd.
void AdmobNetwork::OnRewardedFailed(const std::weak_ptr<Rewarded>& ad, const std::string& message) {
	auto found = Find(_RewardedAds, ad.lock());
	if (found != _RewardedAds.end()) {
		Log::Info(_LogTag, "激励视频广告(AdUnitId:[" + found->AdUnitId + "])加载失败,错误信息:" + message);
		_RewardedAds.erase(found);
	} else {
		Log::Info(_LogTag, "激励视频广告加载失败,错误信息:" + message);
	}
}

void AdmobNetwork::ShowRewardedAd() {
	auto found = std::find_if(_RewardedAds.begin(), _RewardedAds.end(),
	                          [](const RewardedContext& entry) { return entry.AdSource->IsLoaded(); });
	if (found != _RewardedAds.end()) {
		// Keeps the ad alive through Show once its entry is erased. The close handling does not
		// need the ad itself, so there is no counterpart to _CurrentIntertistialAd.
		auto ad = found->AdSource;
		_RewardedAds.erase(found);
		ad->Show();
	}
	Log::DebugLog(_LogTag, Format::Fill("展示后激励视频广告队列数:{0}", _RewardedAds.size()));
}

} // namespace Pelkan::Ads
