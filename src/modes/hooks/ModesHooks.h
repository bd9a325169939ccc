#pragma once

#include <functional>
#include <memory>
#include <optional>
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

	// A row of the friends board as the quotes map shows it.
	struct FriendHead {
		std::string UserId;
		std::string Name;
		std::string HeadImage;
		bool IsMe = false;
	};
	// The first friend on the friends board whose passed level is one below the quote level; none while
	// that board has not loaded.
	static inline std::function<std::optional<FriendHead>(int quoteLevel)> FriendOnLevel;
	// The player's own head and name.
	static inline std::function<FriendHead()> OwnHead;

	// The names of the slots above that are still empty.
	static std::vector<std::string> EmptySlots() {
		std::vector<std::string> empty;
		if (!ChangeTheme)
			empty.push_back("ModesHooks::ChangeTheme");
		if (!ShowCreditedRewards)
			empty.push_back("ModesHooks::ShowCreditedRewards");
		if (!SetKeepStoreStatus)
			empty.push_back("ModesHooks::SetKeepStoreStatus");
		if (!FriendOnLevel)
			empty.push_back("ModesHooks::FriendOnLevel");
		if (!OwnHead)
			empty.push_back("ModesHooks::OwnHead");
		return empty;
	}
};

} // namespace Gridwell
