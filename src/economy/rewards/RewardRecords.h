#pragma once

#include "economy/rewards/IRewardCollection.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace Gridwell {

// A bundle of rewards: key to count, enumerated in the order the keys were added.
using RewardBundle = nlohmann::ordered_map<std::string, int>;

// The input of the multi-reward popups.
struct MultiRewardEntity {
	std::string Title;
	std::string SubTitle;
	std::string Remark;
	RewardBundle Rewards;
	bool RemoveAds = false;
};

// The analytics texts the popups derive from their rewards.
class RewardText {
public:
	// "Coin:100,Shuffle:2" in the bundle's order; empty for an empty bundle.
	static std::string SubTitle(const RewardBundle& rewards);
	// "Coin:50".
	static std::string SubTitle(const std::string& key, int count);
};

} // namespace Gridwell
