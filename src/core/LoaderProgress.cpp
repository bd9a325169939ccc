/*
 * Shows loading progress on a bar and a text. Start registers the object with LoaderHelper under
 * LogTag and takes over the progress reached so far. RenewProgress then stores and draws each new
 * value, and Update turns to LoaderHelper when none has come for a while. LoadCompleted and
 * OnDestroy both end the registration.
 */
#include "core/LoaderProgress.h"

#include "core/LoaderHelper.h"
#include "core/Log.h"
#include "core/PageBase.h"
#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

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
	Progress = LoaderHelper::CurrentProgress;
	ShowOnBar(Progress);
}

void LoaderProgress::Update() {
	// Each RenewProgress call restarts this wait, so the condition holds only after more than time
	// seconds without a new value, and no longer once Progress reaches 1.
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
	ShowOnBar(currentProgress);
	Progress = currentProgress;
}

void LoaderProgress::LoadCompleted() {
	// Full progress is drawn before the registration ends and the loader is hidden.
	RenewProgress(1);
	Log::Info(LogTag, "加载完成");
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

void LoaderProgress::ShowOnBar(float progress) {
	// Only the drawn value is clamped; Progress keeps what the caller passed.
	float value = std::clamp(progress, 0.0f, 1.0f);
	if (progressBar) {
		progressBar->SetFillAmount(value);
	}
	if (progressText) {
		// Rounded up, but a float such as 0.55 must not read as 56%.
		int percent = static_cast<int>(std::ceil(static_cast<double>(value) * 100 - 1e-4));
		progressText->SetText(Engine::Format::Fill("{0}%", percent));
	}
}

void LoaderProgress::OnSwitchClick() {
	++ClickCount;
	Engine::Console::Write(Engine::Console::Channel::Log, Engine::Format::Fill("[{0}]Click {1}", LogTag, ClickCount));
	// The second click and each later one set the log level to Debug; a single click only writes
	// the count.
	if (ClickCount >= 2) {
		Log::SetLogLevel(LogType::Debug);
	}
}

} // namespace Pelkan
