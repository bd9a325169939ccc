#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Gridwell {

class Theme;

// What the modes layer needs from the layers above it. Every slot is filled once, by the composition of
// the scene, before the start-up driver runs; ModesHooks::EmptySlots names the ones still empty. While a
// slot is unset its caller logs an error and skips that step.
struct ModesHooks {
	// The UI controller's theme switch: logs, then on the next frame unlocks the theme and makes it
	// active with the change animation.
	static inline std::function<void(const std::shared_ptr<Theme>&)> ChangeTheme;
	// Shows rewards its caller has already credited and saved, through the bundle popup and the
	// collection that follows it, which then credit nothing; closed runs when the bundle popup closes.
	static inline std::function<void(const std::string& title, const std::vector<std::pair<std::string, int>>& rewards,
	                                 const std::string& remark, std::function<void()> closed)>
	    ShowCreditedRewards;
	// The UI controller's flag that keeps the store button as it is while a tutorial runs.
	static inline std::function<void(bool keep)> SetKeepStoreStatus;

	// The names of the slots above that are still empty.
	static std::vector<std::string> EmptySlots() {
		std::vector<std::string> empty;
		if (!ChangeTheme)
			empty.push_back("ModesHooks::ChangeTheme");
		if (!ShowCreditedRewards)
			empty.push_back("ModesHooks::ShowCreditedRewards");
		if (!SetKeepStoreStatus)
			empty.push_back("ModesHooks::SetKeepStoreStatus");
		return empty;
	}
};

} // namespace Gridwell
