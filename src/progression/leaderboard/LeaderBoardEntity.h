#pragma once

#include "data/profile/AccountType.h"

#include <cstdint>
#include <string>

namespace Pelkan::Model {

// One row of a board as the cloud stores it. Rank 1 is the best; -1 marks a row made for the player
// outside the board.
struct LeaderBoardEntity {
	std::string UserId;
	Gridwell::AccountType AccountType = Gridwell::AccountType::Anonymous;
	std::string Name;
	std::string HeadImage;
	int32_t Score = 0;
	int32_t Level = 0;
	int32_t Coins = 0;
	int64_t Rank = 0;

	// For the log only.
	std::string ToString() const;
};

} // namespace Pelkan::Model

namespace Gridwell {

// The cloud paths use the name.
enum class LeaderboardType { Global = 0, Weekly = 1, Friends = 2 };
inline std::string LeaderboardTypeName(LeaderboardType type) {
	switch (type) {
	case LeaderboardType::Global:
		return "Global";
	case LeaderboardType::Weekly:
		return "Weekly";
	case LeaderboardType::Friends:
		return "Friends";
	}
	return "Global";
}

} // namespace Gridwell
