/*
 * Decides what finishing a category pays. The first Create reads the live state (whether an ad can
 * be shown, the player's coins and free tools) and passes it to the second, which applies the rule
 * to those arguments and the configured coin amount. A level that is not the last of its category,
 * or any other play mode, still gets a coin reward object without doubling, so callers never
 * receive null.
 */
#include "progression/complete/RewardInCategoryCompleted.h"

#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "play/game/GameRecords.h"

namespace Gridwell {

void RewardInCategoryCompletedBase::AddRewardQuantity(int value) {
	if (!enableDouble) {
		Pelkan::Log::Error(logTag, RewardName() + "奖励不支持翻倍");
		return;
	}
	quantity += value;
}

std::unique_ptr<IRewardInCategoryCompleted> RewardInCategoryCompletedFactory::Create(PlayMode playMode,
                                                                                     const LevelCompletedData& data) {
	const UserInfo& user = UserInfo::Instance();
	// The short-circuit below relies on this null check: CategoryNumber is read only when
	// levelData exists.
	const bool lastOfCategory = data.Level && data.Level->levelData && data.Level->levelData->IsLastLevelInCategory;
	// The ad is asked for only where the rule reads it.
	const bool canShowAd = lastOfCategory && playMode == PlayMode::Normal &&
	                       data.Level->levelData->CategoryNumber >= 3 && CommHelper::EnabledShowRewardAd();
	return Create(playMode, data, canShowAd, user.Coins(), user.HasFreeTool());
}

std::unique_ptr<IRewardInCategoryCompleted> RewardInCategoryCompletedFactory::Create(PlayMode playMode,
                                                                                     const LevelCompletedData& data,
                                                                                     bool canShowRewardAd, int coins,
                                                                                     bool hasFreeTool) {
	const int categoryCoins = ConfigHelper::Instance().RewardCoinsPerCategory;
	const LevelData* level = data.Level ? data.Level->levelData.get() : nullptr;
	if (playMode != PlayMode::Normal || !level || !level->IsLastLevelInCategory)
		return std::make_unique<CoinRewardInCategoryCompleted>(categoryCoins, false);
	if (level->CategoryNumber < 3)
		return std::make_unique<CoinRewardInCategoryCompleted>(categoryCoins, true);
	int quantity = 1;
	// Only the tool rewards use this quantity. With no ad to offer, 499 coins and no free tool
	// give two tools; 500 coins give one.
	if (!canShowRewardAd && coins < 500 && !hasFreeTool) {
		Pelkan::Log::Info(_LogTag, "奖励翻倍");
		quantity = 2;
	}
	// Category 4 gives Search, 5 gives LettersHint, 6 and 7 give coins, and 8 starts again with
	// Search.
	switch (level->CategoryNumber % 4) {
	case 0:
		return std::make_unique<SearchToolRewardInCategoryCompleted>(quantity, canShowRewardAd);
	case 1:
		return std::make_unique<LettersHintToolRewardInCategoryCompleted>(quantity, canShowRewardAd);
	default:
		return std::make_unique<CoinRewardInCategoryCompleted>(categoryCoins, true);
	}
}

} // namespace Gridwell
