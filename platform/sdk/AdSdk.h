#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine {

class AdPresenter;

// The desktop stand-in of the advertising SDK: start-up with a completion, the pause option, a
// request configuration, a full-width banner view at the top or bottom, and interstitial and
// rewarded ad objects per unit id. Every callback arrives on the SDK's own thread, one at a time in
// the order raised. Ads load after a short delay; a show draws through the installed presenter (a
// panel with a countdown and a close button) or, without one, answers by its script. Tests script
// each unit's load and show and may drive the SDK's clock by hand.
class AdSdk {
public:
	enum class AdPosition { Top, Bottom };
	struct RequestConfiguration {
		// -1: unspecified.
		int TagForChildDirectedTreatment = -1;
		std::vector<std::string> TestDeviceIds;
	};

	// How a unit answers a load request.
	enum class LoadOutcome { Load, Fail, Never };
	struct LoadScript {
		LoadOutcome Outcome = LoadOutcome::Load;
		double AfterSeconds = 1.5;
		std::string Message = "No fill";
	};
	// How a unit answers a show. Panel: the presenter decides (the default when one is installed).
	enum class ShowOutcome { Panel, EarnThenClose, CloseEarly, FailToShow };

	class BannerView;
	class InterstitialAd;
	class RewardedAd;

	static AdSdk& Instance();
	~AdSdk();

	// Start-up; the completion runs on the SDK thread.
	void Initialize(std::function<void()> completed);
	void SetAppPauseOnBackground(bool pause);
	void SetRequestConfiguration(RequestConfiguration configuration);
	bool PauseOnBackground() const;
	RequestConfiguration Configuration() const;

	// Scripts, kept until ResetForTests.
	void ScriptLoad(const std::string& unit, LoadScript script);
	void ScriptShow(const std::string& unit, ShowOutcome outcome);
	void SetDefaultLoad(LoadScript script);
	// Main thread; null removes it.
	void SetPresenter(AdPresenter* presenter);

	// Clock. By hand, time moves only with Advance; WaitIdle blocks until nothing due is left to run.
	void UseManualClock(bool manual);
	void Advance(double seconds);
	void WaitIdle();
	// Forgets scripts, configuration and pending callbacks.
	void ResetForTests();

	// Internal: a job for the SDK thread after a delay in SDK seconds.
	void Post(double delaySeconds, std::function<void()> job);
	LoadScript LoadFor(const std::string& unit) const;
	ShowOutcome ShowFor(const std::string& unit) const;
	AdPresenter* Presenter() const;

private:
	AdSdk();
	double Clock() const;
	void Run(std::stop_token stop);

	mutable std::mutex lock;
	std::condition_variable_any wake;
	std::condition_variable idle;
	std::multimap<double, std::function<void()>> jobs;
	bool running = false;
	// Counts posts and clock changes, for the worker to notice them while it waits.
	uint64_t changes = 0;
	bool manual = false;
	double manualNow = 0;
	bool pauseOnBackground = false;
	RequestConfiguration configuration;
	LoadScript defaultLoad;
	std::map<std::string, LoadScript> loadScripts;
	std::map<std::string, ShowOutcome> showScripts;
	AdPresenter* presenter = nullptr;
	std::jthread thread;
};

// What every ad object of the SDK shares: its unit, a load state and the load callbacks.
class AdObject {
public:
	explicit AdObject(std::string unit) : unit(std::move(unit)) {}
	virtual ~AdObject() = default;

	const std::string& AdUnitId() const { return unit; }
	bool IsLoaded() const;
	bool IsDestroyed() const;
	// Any thread; answers by OnAdLoaded or OnAdFailedToLoad on the SDK thread, or never.
	void LoadAd();
	void Destroy();

	// Set before the first load; they run on the SDK thread.
	std::function<void()> OnAdLoaded;
	std::function<void(const std::string&)> OnAdFailedToLoad;
	std::function<void()> OnAdOpening;

protected:
	std::shared_ptr<AdObject> Self() const;
	void Raise(const std::function<void()>& callback) const;

	mutable std::mutex stateLock;
	bool loaded = false;
	bool destroyed = false;
	int generation = 0;
	std::weak_ptr<AdObject> self;

private:
	std::string unit;
	friend class AdSdk;
};

class AdSdk::BannerView : public AdObject {
public:
	static std::shared_ptr<BannerView> Create(const std::string& unit, AdPosition position);

	// The full-width size: the width of the screen and a height the SDK picks for it, in pixels.
	int HeightInPixels() const;
	int WidthInPixels() const;
	void SetPosition(AdPosition position);
	AdPosition Position() const;
	// Main thread.
	void Show();
	void Hide();
	bool IsShown() const;

	explicit BannerView(std::string unit) : AdObject(std::move(unit)) {}

private:
	AdPosition position = AdPosition::Bottom;
	bool shown = false;
};

class AdSdk::InterstitialAd : public AdObject {
public:
	static std::shared_ptr<InterstitialAd> Create(const std::string& unit);
	// Main thread; a show of an ad that is not loaded fails to show.
	void Show();

	std::function<void()> OnAdClosed;
	std::function<void(const std::string&)> OnAdFailedToShow;

	explicit InterstitialAd(std::string unit) : AdObject(std::move(unit)) {}

protected:
	virtual bool IsRewarded() const { return false; }
	void Finish(bool watchedToEnd);
	virtual void Earn() {}
};

class AdSdk::RewardedAd : public AdSdk::InterstitialAd {
public:
	static std::shared_ptr<RewardedAd> Create(const std::string& unit);

	// The unit's own reward: type name and amount.
	std::function<void(const std::string&, double)> OnUserEarnedReward;
	std::string RewardType = "coins";
	double RewardAmount = 10;

	explicit RewardedAd(std::string unit) : InterstitialAd(std::move(unit)) {}

protected:
	bool IsRewarded() const override { return true; }
	void Earn() override;
};

// Draws what the SDK shows; main thread. The SDK calls Closed(watchedToEnd) once per panel.
class AdPresenter {
public:
	virtual ~AdPresenter() = default;
	virtual void ShowPanel(bool rewarded, std::function<void(bool)> closed) = 0;
	virtual void ShowBanner(int heightInPixels, bool top) = 0;
	virtual void HideBanner() = 0;
	// The screen the banner spans, in pixels.
	virtual int ScreenWidth() const = 0;
	virtual int ScreenHeight() const = 0;
};

} // namespace Engine
