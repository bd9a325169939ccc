/*
 * Simulates an ad SDK whose callbacks come from a worker thread running timed jobs, with results
 * chosen by scripts. LoadAd posts its answer for later; Show uses up the loaded ad, posts the
 * opening callback, then leaves the ending to the presenter's panel or goes straight to Finish,
 * which posts reward and close. The SDK's lock guards the queue and settings, stateLock an ad's
 * own flags, and callbacks run with neither held so they can call back in. Ads have to be made
 * through Create, which fills the self pointer LoadAd and Show depend on.
 */
#include "platform/sdk/AdSdk.h"

#include <algorithm>
#include <chrono>

namespace Engine {

namespace {

// A steady clock, so changing the system time does not shift due jobs.
double SteadySeconds() {
	using namespace std::chrono;
	return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

AdSdk& AdSdk::Instance() {
	static AdSdk sdk;
	return sdk;
}

// Run may begin before this constructor returns, so the members it uses must be declared ahead of
// thread.
AdSdk::AdSdk() : thread([this](std::stop_token stop) { Run(stop); }) {}

// A job already running is finished, but queued ones are dropped, as Run checks the stop token
// before taking the next.
AdSdk::~AdSdk() {
	thread.request_stop();
	wake.notify_all();
}

void AdSdk::Initialize(std::function<void()> completed) {
	Post(0.1, std::move(completed));
}

void AdSdk::SetAppPauseOnBackground(bool pause) {
	std::lock_guard guard(lock);
	pauseOnBackground = pause;
}

void AdSdk::SetRequestConfiguration(RequestConfiguration value) {
	std::lock_guard guard(lock);
	configuration = std::move(value);
}

bool AdSdk::PauseOnBackground() const {
	std::lock_guard guard(lock);
	return pauseOnBackground;
}

AdSdk::RequestConfiguration AdSdk::Configuration() const {
	std::lock_guard guard(lock);
	return configuration;
}

void AdSdk::ScriptLoad(const std::string& unit, LoadScript script) {
	std::lock_guard guard(lock);
	loadScripts[unit] = std::move(script);
}

void AdSdk::ScriptShow(const std::string& unit, ShowOutcome outcome) {
	std::lock_guard guard(lock);
	showScripts[unit] = outcome;
}

void AdSdk::SetDefaultLoad(LoadScript script) {
	std::lock_guard guard(lock);
	defaultLoad = std::move(script);
}

void AdSdk::SetPresenter(AdPresenter* value) {
	std::lock_guard guard(lock);
	presenter = value;
}

AdPresenter* AdSdk::Presenter() const {
	std::lock_guard guard(lock);
	return presenter;
}

AdSdk::LoadScript AdSdk::LoadFor(const std::string& unit) const {
	std::lock_guard guard(lock);
	auto found = loadScripts.find(unit);
	// Returned by value: a reference into the map would be used after the lock is gone.
	return found == loadScripts.end() ? defaultLoad : found->second;
}

AdSdk::ShowOutcome AdSdk::ShowFor(const std::string& unit) const {
	std::lock_guard guard(lock);
	auto found = showScripts.find(unit);
	if (found != showScripts.end())
		return found->second;
	// With no script and no presenter the ad completes by itself, so the caller still gets its
	// reward and close callbacks.
	return presenter ? ShowOutcome::Panel : ShowOutcome::EarnThenClose;
}

// Switch before posting jobs: a due time is stored on the scale of the clock in use at that
// moment.
void AdSdk::UseManualClock(bool value) {
	std::lock_guard guard(lock);
	manual = value;
	manualNow = 0;
	wake.notify_all();
}

// With a job posted at 0 for 0.1, Advance(0.05) leaves it queued and a further Advance(0.1) runs
// it. The lock is released before WaitIdle, which takes it again.
void AdSdk::Advance(double seconds) {
	{
		std::lock_guard guard(lock);
		manualNow += seconds;
	}
	wake.notify_all();
	WaitIdle();
}

// Jobs due in the future do not hold this up. It must not be called from inside a job, since
// running stays true until that job returns.
void AdSdk::WaitIdle() {
	std::unique_lock guard(lock);
	idle.wait(guard, [this] { return !running && (jobs.empty() || jobs.begin()->first > Clock()); });
}

// The choice of clock is kept; only the manual time returns to 0.
void AdSdk::ResetForTests() {
	WaitIdle();
	std::lock_guard guard(lock);
	jobs.clear();
	loadScripts.clear();
	showScripts.clear();
	defaultLoad = {};
	configuration = {};
	pauseOnBackground = false;
	presenter = nullptr;
	manualNow = 0;
}

void AdSdk::Post(double delaySeconds, std::function<void()> job) {
	{
		std::lock_guard guard(lock);
		// Keyed by due time, so the front entry is the next to run. A job may post further jobs
		// because Run has let go of the lock by then.
		jobs.emplace(Clock() + delaySeconds, std::move(job));
	}
	wake.notify_all();
}

// Called with the lock held.
double AdSdk::Clock() const {
	return manual ? manualNow : SteadySeconds();
}

void AdSdk::Run(std::stop_token stop) {
	std::unique_lock guard(lock);
	while (!stop.stop_requested()) {
		if (jobs.empty() || jobs.begin()->first > Clock()) {
			idle.notify_all();
			// Under the manual clock, time passing makes nothing due, so the worker sleeps until
			// it is notified.
			if (jobs.empty() || manual)
				wake.wait(guard, stop, [this] { return !jobs.empty() && jobs.begin()->first <= Clock(); });
			else
				wake.wait_for(guard, stop, std::chrono::duration<double>(jobs.begin()->first - Clock()),
				              [this] { return !jobs.empty() && jobs.begin()->first <= Clock(); });
			continue;
		}
		// The job leaves the queue before the unlock, since it may change the queue itself. The
		// running flag then stands in for it, so WaitIdle does not return halfway through.
		auto job = std::move(jobs.begin()->second);
		jobs.erase(jobs.begin());
		running = true;
		guard.unlock();
		if (job)
			job();
		guard.lock();
		running = false;
	}
}

bool AdObject::IsLoaded() const {
	std::lock_guard guard(stateLock);
	return loaded && !destroyed;
}

bool AdObject::IsDestroyed() const {
	std::lock_guard guard(stateLock);
	return destroyed;
}

std::shared_ptr<AdObject> AdObject::Self() const {
	return self.lock();
}

void AdObject::Raise(const std::function<void()>& callback) const {
	if (callback)
		callback();
}

void AdObject::LoadAd() {
	AdSdk& sdk = AdSdk::Instance();
	const AdSdk::LoadScript script = sdk.LoadFor(unit);
	int request = 0;
	{
		std::lock_guard guard(stateLock);
		loaded = false;
		// Numbers the request. If LoadAd is called twice, the first answer finds a higher
		// generation and is dropped, even when the second script never answers.
		request = ++generation;
	}
	if (script.Outcome == AdSdk::LoadOutcome::Never)
		return;
	// A weak pointer, so a pending load does not keep a released ad alive.
	std::weak_ptr<AdObject> weak = self;
	sdk.Post(script.AfterSeconds, [weak, script, request] {
		auto ad = weak.lock();
		if (!ad)
			return;
		{
			std::lock_guard guard(ad->stateLock);
			// A destroyed ad or a newer request makes this answer stale.
			if (ad->destroyed || ad->generation != request)
				return;
			ad->loaded = script.Outcome == AdSdk::LoadOutcome::Load;
		}
		// stateLock is released by now, so a handler can call IsLoaded or Show on the same ad.
		if (script.Outcome == AdSdk::LoadOutcome::Load) {
			ad->Raise(ad->OnAdLoaded);
		} else if (ad->OnAdFailedToLoad) {
			ad->OnAdFailedToLoad(script.Message);
		}
	});
}

void AdObject::Destroy() {
	std::lock_guard guard(stateLock);
	destroyed = true;
	loaded = false;
}

std::shared_ptr<AdSdk::BannerView> AdSdk::BannerView::Create(const std::string& unit, AdPosition position) {
	auto view = std::make_shared<BannerView>(unit);
	// Can be set only once a shared_ptr exists, so a constructor could not do it.
	view->self = view;
	view->position = position;
	return view;
}

int AdSdk::BannerView::WidthInPixels() const {
	AdPresenter* presenter = AdSdk::Instance().Presenter();
	return presenter ? presenter->ScreenWidth() : 1080;
}

int AdSdk::BannerView::HeightInPixels() const {
	AdPresenter* presenter = AdSdk::Instance().Presenter();
	const int width = presenter ? presenter->ScreenWidth() : 1080;
	const int height = presenter ? presenter->ScreenHeight() : 1920;
	// Tall screens get the taller strip. It scales as the game's own canvas does (the smaller of the width's
	// and the height's ratio to 1080 x 1920), so a wide window's banner is no taller than the room the game
	// leaves for it.
	const int base = height * 1080 > width * 1920 ? 180 : 100;
	// 1080 x 1920 gives 100. 1080 x 2400 takes base 180 and gives min(180, 225) = 180; 1920 x 1080
	// gives min(177, 56) = 56.
	return std::min(base * width / 1080, base * height / 1920);
}

void AdSdk::BannerView::SetPosition(AdPosition value) {
	std::lock_guard guard(stateLock);
	position = value;
}

AdSdk::AdPosition AdSdk::BannerView::Position() const {
	std::lock_guard guard(stateLock);
	return position;
}

void AdSdk::BannerView::Show() {
	bool top = false;
	{
		std::lock_guard guard(stateLock);
		// A banner that is not loaded ignores the call, and a later load does not show it; Show
		// has to be called again.
		if (destroyed || !loaded)
			return;
		shown = true;
		top = position == AdPosition::Top;
	}
	if (AdPresenter* presenter = AdSdk::Instance().Presenter())
		presenter->ShowBanner(HeightInPixels(), top);
}

void AdSdk::BannerView::Hide() {
	{
		std::lock_guard guard(stateLock);
		shown = false;
	}
	if (AdPresenter* presenter = AdSdk::Instance().Presenter())
		presenter->HideBanner();
}

bool AdSdk::BannerView::IsShown() const {
	std::lock_guard guard(stateLock);
	return shown;
}

std::shared_ptr<AdSdk::InterstitialAd> AdSdk::InterstitialAd::Create(const std::string& unit) {
	auto ad = std::make_shared<InterstitialAd>(unit);
	ad->self = ad;
	return ad;
}

std::shared_ptr<AdSdk::RewardedAd> AdSdk::RewardedAd::Create(const std::string& unit) {
	auto ad = std::make_shared<RewardedAd>(unit);
	ad->self = ad;
	return ad;
}

void AdSdk::InterstitialAd::Show() {
	AdSdk& sdk = AdSdk::Instance();
	// A strong pointer, unlike in LoadAd: the posted callbacks must reach the ad even if the
	// caller lets go of it after Show.
	auto me = std::static_pointer_cast<InterstitialAd>(Self());
	bool ready = false;
	{
		std::lock_guard guard(stateLock);
		// Read and cleared under one lock, so two Show calls cannot both use the same load.
		ready = loaded && !destroyed;
		// An ad shows once.
		loaded = false;
	}
	const AdSdk::ShowOutcome outcome = ready ? sdk.ShowFor(AdUnitId()) : AdSdk::ShowOutcome::FailToShow;
	if (outcome == AdSdk::ShowOutcome::FailToShow) {
		sdk.Post(0, [me, ready] {
			if (me->OnAdFailedToShow)
				me->OnAdFailedToShow(ready ? "The ad could not be shown" : "The ad is not ready");
		});
		return;
	}
	// Has to be posted before ShowPanel or Finish, which lead to the reward and close callbacks.
	sdk.Post(0, [me] { me->Raise(me->OnAdOpening); });
	if (outcome == AdSdk::ShowOutcome::Panel) {
		// The presenter may be absent even for Panel, when a script asks for it or it has just
		// unregistered. The ad then falls through to Finish as watched to the end.
		if (AdPresenter* presenter = sdk.Presenter()) {
			presenter->ShowPanel(IsRewarded(), [me](bool watchedToEnd) { me->Finish(watchedToEnd); });
			return;
		}
	}
	Finish(outcome != AdSdk::ShowOutcome::CloseEarly);
}

void AdSdk::InterstitialAd::Finish(bool watchedToEnd) {
	auto me = std::static_pointer_cast<InterstitialAd>(Self());
	// One job carries both steps, so the reward is reported before the close with no other job in
	// between.
	AdSdk::Instance().Post(0, [me, watchedToEnd] {
		if (watchedToEnd)
			me->Earn();
		me->Raise(me->OnAdClosed);
	});
}

// Reached from Finish on the worker thread; an ad closed early does not get here.
void AdSdk::RewardedAd::Earn() {
	if (OnUserEarnedReward)
		OnUserEarnedReward(RewardType, RewardAmount);
}

} // namespace Engine
