/*
 * Shows start-up progress on a bar and nudges it along when reports stop. Start registers with
 * LoaderHelper, whose calls then move the bar and restart the idle clock. Update does not touch
 * the bar itself: its creep step goes through LoaderHelper and comes back as RenewProgress.
 */
#include "core/pages/LoaderProgress.h"

#include "core/controls/ProgressBar.h"
#include "core/framework/Log.h"
#include "core/pages/LoaderHelper.h"
#include "core/pages/PageBase.h"
#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Pelkan {

namespace {

float RealNow() {
	return static_cast<float>(Engine::Time::realtimeSinceStartup());
}

} // namespace

void LoaderProgress::Start() {
	if (button) {
		PageBase::AddClickListener(button, [this] { OnSwitchClick(); });
	}
	LastUpdateTime = StartTime = RealNow();
	LoaderHelper::Register(LogTag, this);
	// Picks up what was reported before this view registered.
	Progress = LoaderHelper::CurrentProgress;
	if (progressBar) {
		progressBar->SetValue(Progress, true);
	}
}

void LoaderProgress::Update() {
	// At 1 the creep ends. Below that, a step needs more than time seconds since the last report,
	// and the step itself counts as one.
	if (autoIncrease && Progress < 1 && RealNow() - LastUpdateTime > time) {
		LoaderHelper::RenewProgress();
	}
}

void LoaderProgress::OnDestroy() {
	LoaderHelper::UnRegister(LogTag);
}

void LoaderProgress::BeginLoad() {
	Log::Info(LogTag, "正在启动...");
	if (loader) {
		loader->SetActive(true);
	}
}

void LoaderProgress::RenewProgress(float currentProgress) {
	Log::DebugLog(LogTag, Engine::Format::Fill("当前进度:{0}", currentProgress));
	LastUpdateTime = RealNow();
	if (progressBar) {
		progressBar->SetValue(currentProgress, true);
	}
	Progress = currentProgress;
}

void LoaderProgress::LoadCompleted() {
	RenewProgress(1);
	Log::Info(LogTag, "加载完成");
	// Allowed during the notification, as LoaderHelper works from a copy of its views.
	LoaderHelper::UnRegister(LogTag);
	if (loader) {
		loader->SetActive(false);
	}
}

void LoaderProgress::HideProgress(bool isHide) {
	if (progressBar) {
		progressBar->gameObject()->SetActive(!isHide);
	}
}

void LoaderProgress::OnSwitchClick() {
	++ClickCount;
	Engine::Console::Write(Engine::Console::Channel::Log, Engine::Format::Fill("[{0}]Click {1}", LogTag, ClickCount));
	// The first tap only writes its count.
	if (ClickCount >= 2) {
		Log::SetLogLevel(LogType::Debug);
	}
}

} // namespace Pelkan
