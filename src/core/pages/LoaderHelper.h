#pragma once

#include <map>
#include <mutex>
#include <string>

namespace Pelkan {

class ILoadProgress;

// The hub the start-up code reports progress to: one current value in 0..1 that never goes back, passed
// on to every registered view in id order. A report that is not ahead of the current value still moves
// it on by 0.05. A view may register or unregister at any time, also while it is being told; a view
// removed during a notification is not told after its removal. A view's exception ends the notification
// and reaches the caller.
class LoaderHelper {
public:
	// Views. An empty id or a null view is ignored; an id already there is replaced.
	static void Register(const std::string& id, ILoadProgress* loadProgress);
	static void UnRegister(const std::string& id);

	// Progress.
	static void BeginLoad();
	static void RenewProgress(float currentProgress);
	// Plus 0.1.
	static void RenewProgress();
	static void LoadCompleted();
	static void HideProgress(bool isHide);

	static inline float CurrentProgress = 0;

private:
	template <class Call>
	static void Notify(Call call);

	static inline std::mutex listenersMutex;
	static inline std::map<std::string, ILoadProgress*> Listeners;
};

} // namespace Pelkan
