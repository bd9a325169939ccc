/*
 * Adds a reward to the profile's coins or free-tool counts, through a play-view hook when one is
 * set and directly otherwise.
 */
#include "economy/rewards/RewardCredit.h"

#include "data/profile/UserInfo.h"
#include "economy/rewards/RewardType.h"
#include "play/view/GameViewHooks.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Gridwell {

int RewardCredit::Capped(int current, int quantity) {
	// Widened to 64 bits before adding: 2147483600 + 100 would overflow an int, but here gives
	// 2147483700, which is cut to 2147483647.
	const int64_t sum = static_cast<int64_t>(current) + quantity;
	return static_cast<int>(std::min<int64_t>(sum, std::numeric_limits<int>::max()));
}

bool RewardCredit::Credit(const std::string& rewardType, int quantity) {
	if (quantity <= 0 || !CanCredit(rewardType))
		return false;
	UserInfo& user = UserInfo::Instance();
	if (rewardType == RewardType::Coin) {
		// The coin hook takes the amount to add, so the capped total is turned back into a
		// difference; the tool hook below takes the new total.
		const int add = Capped(user.Coins(), quantity) - user.Coins();
		if (GameViewHooks::GiveCoins)
			GameViewHooks::GiveCoins(add, false, false);
		else
			user.SetCoins(user.Coins() + add);
		return true;
	}
	auto& tools = user.FreeToolsTimes();
	const int current = tools.count(rewardType) ? tools[rewardType] : 0;
	if (GameViewHooks::SetFreeToolTimes)
		GameViewHooks::SetFreeToolTimes(rewardType, Capped(current, quantity));
	else
		tools[rewardType] = Capped(current, quantity);
	return true;
}

} // namespace Gridwell
