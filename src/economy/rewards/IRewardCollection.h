#pragma once

#include "platform/render/Sprite.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class GameObject;
class RectTransform;
class Text;
} // namespace Engine

namespace Gridwell {

// One reward to collect. Fresh for every hand-over; nothing validates it.
struct RewardEntity {
	// The reason ("Thank you for " + Title + "!") and the analytics title.
	std::string Title;
	std::string RewardType = "Coin";
	int RewardQuantity = 0;
	bool RemoveAds = false;
	std::shared_ptr<const Engine::Sprite> Sprite;
	std::function<void()> AfterAnimCompleted;
	// Where the reward showed, the start of its collection flight; set by the popup that hands it on and
	// used at once by the collection.
	Engine::RectTransform* CollectAnimTrans = nullptr;
};

// The hand-over to the reward-collection popup: the texts of its Reward event and one reward per key, in
// the order the keys were added.
struct CollectRewardContext {
	std::string Title;
	std::string SubTitle;
	std::string Remark;
	nlohmann::ordered_map<std::string, std::shared_ptr<RewardEntity>> Rewards;
	// The rewards were credited and saved by their opener; the collection only presents them.
	bool Credited = false;
};

// The input of the single-reward collect popup.
struct SingRewardEntity {
	std::string Title;
	bool EnableDouble = false;
	// A reward key, or "Theme".
	std::string RewardType;
	// Raised in place when the reward is doubled.
	int RewardQuantity = 0;
	std::string Message = "CONGRATULATIONS";
	std::string Remark;
	std::string DoubleRewrdInstruction;
	// When set, collecting runs this instead of the collection popup (theme rewards).
	std::function<void()> CollectAction;
	// The part of RewardQuantity its opener credited and saved already; the popup only presents that part.
	int PaidQuantity = 0;
};

// The reward row of the collection popup: per credited key ("Coin", "Shuffle", "LettersHint", "Search") a
// container with its icon and a count text. Any other key has neither.
class IRewardItemUI {
public:
	using Counts = nlohmann::ordered_map<std::string, int>;

	virtual ~IRewardItemUI() = default;
	// Shows each key's container with its count when the count is above 0, and hides it otherwise.
	virtual void Initial(const Counts& counts) = 0;
	virtual Engine::GameObject* GetContainer(const std::string& key) = 0;
	virtual Engine::Text* GetText(const std::string& key) = 0;
	// The key's icon ("CoinIcon" or "ToolIcon" within its container), where a flight starts.
	virtual Engine::RectTransform* GetAnimTransform(const std::string& key) = 0;
};

} // namespace Gridwell
