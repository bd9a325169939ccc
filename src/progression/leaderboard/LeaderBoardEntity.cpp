/*
 * Joins a board row's fields into one comma-separated line of names and values, leaving out
 * AccountType.
 */
#include "progression/leaderboard/LeaderBoardEntity.h"

namespace Pelkan::Model {

std::string LeaderBoardEntity::ToString() const {
	return "UserId:" + UserId + ",Name:" + Name + ",Rank:" + std::to_string(Rank) + ",HeadImage:" + HeadImage +
	       ",Score:" + std::to_string(Score) + ",Level:" + std::to_string(Level) + ",Coins:" + std::to_string(Coins);
}

} // namespace Pelkan::Model
