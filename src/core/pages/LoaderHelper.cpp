/*
 * Keeps one shared progress value and passes its changes to the registered views. The calls that
 * change it update CurrentProgress first and then hand Notify a small call to run on each view.
 * The lock guards the list of views and is released before a view runs.
 */
#include "core/pages/LoaderHelper.h"

#include "core/pages/ILoadProgress.h"

#include <algorithm>
#include <vector>

namespace Pelkan {

namespace {

constexpr float BEHIND_STEP = 0.05f;
constexpr float CREEP_STEP = 0.1f;

} // namespace

void LoaderHelper::Register(const std::string& id, ILoadProgress* loadProgress) {
	if (id.empty() || !loadProgress) {
		return;
	}
	std::lock_guard lock(listenersMutex);
	Listeners[id] = loadProgress;
}

void LoaderHelper::UnRegister(const std::string& id) {
	if (id.empty()) {
		return;
	}
	std::lock_guard lock(listenersMutex);
	Listeners.erase(id);
}

// Works from a copy, since a view may change the map during the loop. A view added in the meantime
// waits for the next notification.
template <class Call>
void LoaderHelper::Notify(Call call) {
	std::vector<std::pair<std::string, ILoadProgress*>> snapshot;
	{
		std::lock_guard lock(listenersMutex);
		snapshot.assign(Listeners.begin(), Listeners.end());
	}
	// The lock is not held while a view runs, so the view may register or unregister.
	for (const auto& [id, view] : snapshot) {
		bool stillThere = false;
		{
			std::lock_guard lock(listenersMutex);
			auto found = Listeners.find(id);
			// The pointer is compared too: once an id belongs to another view, the old one must
			// not be called.
			stillThere = found != Listeners.end() && found->second == view;
		}
		if (stillThere) {
			call(view);
		}
	}
}

void LoaderHelper::BeginLoad() {
	CurrentProgress = 0;
	Notify([](ILoadProgress* view) { view->BeginLoad(); });
}

void LoaderHelper::RenewProgress(float currentProgress) {
	// Written as "not ahead" so that a NaN report also counts as behind.
	if (!(currentProgress > 0) || !(currentProgress > CurrentProgress)) {
		// At 0.4, a report of 0.3 gives 0.45; at 0.98 the step to 1.03 is cut to 1 below.
		currentProgress = CurrentProgress + BEHIND_STEP;
	}
	CurrentProgress = std::min(currentProgress, 1.0f);
	// A copy, so each view gets the same value even if one of them reports again.
	float value = CurrentProgress;
	Notify([value](ILoadProgress* view) { view->RenewProgress(value); });
}

void LoaderHelper::RenewProgress() {
	CurrentProgress = std::min(CurrentProgress + CREEP_STEP, 1.0f);
	float value = CurrentProgress;
	Notify([value](ILoadProgress* view) { view->RenewProgress(value); });
}

void LoaderHelper::LoadCompleted() {
	CurrentProgress = 1;
	Notify([](ILoadProgress* view) { view->LoadCompleted(); });
}

void LoaderHelper::HideProgress(bool isHide) {
	Notify([isHide](ILoadProgress* view) { view->HideProgress(isHide); });
}

} // namespace Pelkan
