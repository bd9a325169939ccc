#pragma once

#include <string>

namespace Gridwell {

// Pays one reward straight into the profile, for openers that credit and mark their record in one step
// and then only show the paid reward. Main thread only; the caller saves.
class RewardCredit {
public:
	// "Coin" and the three tools; any other key cannot be paid here.
	static bool CanCredit(const std::string& rewardType) {
		return rewardType == "Coin" || rewardType == "Shuffle" || rewardType == "Search" || rewardType == "LettersHint";
	}
	// Adds the quantity, held at the largest 32-bit count instead of wrapping; false (nothing paid) for a
	// key that cannot be paid or a quantity not above 0.
	static bool Credit(const std::string& rewardType, int quantity);
	// What adding quantity to current gives without passing the largest 32-bit count.
	static int Capped(int current, int quantity);
};

} // namespace Gridwell
