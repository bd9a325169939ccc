#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "play/game/GameEnums.h"

#include <memory>
#include <string>

namespace Gridwell {

struct LevelCompletedData;

// The reward of a category's last level, as the level-complete page pays and shows it.
class IRewardInCategoryCompleted {
public:
	virtual ~IRewardInCategoryCompleted() = default;
	// A reward key ("Coin", "LettersHint", "Search").
	virtual std::string RewardName() const = 0;
	virtual int RewardQuantity() const = 0;
	virtual void SetRewardQuantity(int value) = 0;
	// Whether the reward popup may offer doubling by a rewarded ad.
	virtual bool EnableRewardDouble() const = 0;
	// Adds quantity only when doubling is allowed; otherwise logs the refusal.
	virtual void AddRewardQuantity(int quantity) = 0;
};

// The three rewards differ only by their key and the tag they log under.
class RewardInCategoryCompletedBase : public IRewardInCategoryCompleted {
public:
	int RewardQuantity() const override { return quantity; }
	void SetRewardQuantity(int value) override { quantity = value; }
	bool EnableRewardDouble() const override { return enableDouble; }
	void AddRewardQuantity(int value) override;

protected:
	RewardInCategoryCompletedBase(int quantity, bool enableDouble, const char* logTag)
	    : quantity(quantity), enableDouble(enableDouble), logTag(logTag) {}

private:
	int quantity;
	bool enableDouble;
	const char* logTag;
};

class CoinRewardInCategoryCompleted : public RewardInCategoryCompletedBase {
public:
	CoinRewardInCategoryCompleted(int quantity, bool enableDouble)
	    : RewardInCategoryCompletedBase(quantity, enableDouble, "CoinRewardInCategoryCompleted") {}
	std::string RewardName() const override { return "Coin"; }
};

class LettersHintToolRewardInCategoryCompleted : public RewardInCategoryCompletedBase {
public:
	LettersHintToolRewardInCategoryCompleted(int quantity, bool enableDouble)
	    : RewardInCategoryCompletedBase(quantity, enableDouble, "LettersHintToolRewardInCategoryCompleted") {}
	std::string RewardName() const override { return "LettersHint"; }
};

class SearchToolRewardInCategoryCompleted : public RewardInCategoryCompletedBase {
public:
	SearchToolRewardInCategoryCompleted(int quantity, bool enableDouble)
	    : RewardInCategoryCompletedBase(quantity, enableDouble, "SearchToolRewardInCategoryCompleted") {}
	std::string RewardName() const override { return "Search"; }
};

// Picks the category reward of a completed level. Main thread only.
class RewardInCategoryCompletedFactory : public Pelkan::SingleInstanceBase<RewardInCategoryCompletedFactory> {
public:
	std::unique_ptr<IRewardInCategoryCompleted> Create(PlayMode playMode, const LevelCompletedData& data);
	// The same rule from its inputs: whether a rewarded ad can be shown, the player's coins and free tools.
	static std::unique_ptr<IRewardInCategoryCompleted> Create(PlayMode playMode, const LevelCompletedData& data,
	                                                          bool canShowRewardAd, int coins, bool hasFreeTool);

	static constexpr const char* _LogTag = "RewardInCategoryCompletedFactory";
};

} // namespace Gridwell
