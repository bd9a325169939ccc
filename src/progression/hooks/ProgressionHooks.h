#pragma once

#include "data/profile/FirebaseEntity.h"

#include "platform/base/DateTime.h"

#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace Gridwell {

// What the progression layer needs from the layers above it. Every slot is filled once, by the
// composition of the scene, before the start-up driver runs; EmptySlots names the ones still empty,
// and the start-up check reports them.
struct ProgressionHooks {
	// App: applies the player's cloud-or-local choice (the game controller's SynchronizeCloudData).
	// Unset: the choice is logged as lost and keeps waiting.
	static inline std::function<void(bool useCloudData, const Pelkan::FirebaseEntity& cloudInfo)> SynchronizeCloudData;

	// App: asks the network time (the game controller's GetInternetTime); the answer is none when no
	// time server answered. Unset: the tournament's end cannot be confirmed and waits.
	static inline std::function<void(std::function<void(std::optional<Engine::DateTime>)>)> GetInternetTime;

	// App: joins the social account's login-success hook for the life of the run.
	static inline std::function<void(std::function<void()>)> JoinLoginSuccess;
	// App: shows the tournament prize popup for a bundle already credited (key and count pairs).
	static inline std::function<void(const std::vector<std::pair<std::string, int>>& bundle, int rank,
	                                 const std::string& subTitle, const std::string& remark)>
	    ShowGroupPrize;

	static std::vector<std::string> EmptySlots() {
		std::vector<std::string> empty;
		if (!SynchronizeCloudData)
			empty.push_back("ProgressionHooks::SynchronizeCloudData");
		if (!GetInternetTime)
			empty.push_back("ProgressionHooks::GetInternetTime");
		if (!JoinLoginSuccess)
			empty.push_back("ProgressionHooks::JoinLoginSuccess");
		if (!ShowGroupPrize)
			empty.push_back("ProgressionHooks::ShowGroupPrize");
		return empty;
	}
};

} // namespace Gridwell
