#pragma once

#include "data/profile/FirebaseEntity.h"

#include <functional>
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

	// Economy: the gift packages look for an offer again while none was established in this run (after
	// each level's Next). Unset: skipped.
	static inline std::function<void()> StartGiftPackages;

	static std::vector<std::string> EmptySlots() {
		std::vector<std::string> empty;
		if (!SynchronizeCloudData)
			empty.push_back("ProgressionHooks::SynchronizeCloudData");
		if (!StartGiftPackages)
			empty.push_back("ProgressionHooks::StartGiftPackages");
		return empty;
	}
};

} // namespace Gridwell
