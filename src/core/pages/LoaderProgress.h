#pragma once

#include "core/framework/BaseBehaviour.h"
#include "core/pages/ILoadProgress.h"

#include <string>

namespace Engine {
class GameObject;
} // namespace Engine

namespace Pelkan {

class ProgressBar;

// The loader page's view of the start-up progress: a bar with its percentage, a creep of +0.1
// every `time` seconds of real time while nothing is reported, and a hidden switch whose second tap
// raises the log level to Debug. It registers with LoaderHelper on its first frame as "LoaderProgress"
// and leaves at LoadCompleted or when destroyed. Main thread only.
class LoaderProgress : public BaseBehaviour, public ILoadProgress {
public:
	void BeginLoad() override;
	void RenewProgress(float currentProgress) override;
	void LoadCompleted() override;
	void HideProgress(bool isHide) override;

	ProgressBar* progressBar = nullptr;
	// The loader's visible part, on at BeginLoad and off at LoadCompleted.
	Engine::GameObject* loader = nullptr;
	bool autoIncrease = true;
	// The hidden switch: an object with a button.
	Engine::GameObject* button = nullptr;
	// Seconds of real time.
	float LastUpdateTime = 0;
	float StartTime = 0;
	float Progress = 0;
	// Idle seconds before a creep step.
	float time = 0.1f;
	int ClickCount = 0;

	static constexpr const char* LogTag = "LoaderProgress";

protected:
	void Start() override;
	void Update() override;
	void OnDestroy() override;

private:
	void OnSwitchClick();
};

} // namespace Pelkan
