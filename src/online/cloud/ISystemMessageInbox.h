#pragma once

#include "platform/base/DateTime.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Gridwell {

// One reward of the inbox; the cloud's format and the saved one.
struct SystemMessageEntity {
	std::string Id;
	std::string Title;
	std::string Describe;
	std::string RewardType;
	int RewardQuantity = 0;
	std::optional<Engine::DateTime> BeginTime;
	std::optional<Engine::DateTime> EndTime;
};

// The inbox's saved state.
struct SystemMessageContext {
	bool HasInitialized = false;
	Engine::DateTime LatestRewardTime = Engine::DateTime::MinValue();
	std::optional<Engine::DateTime> LatestCollectTime;
	std::set<std::string> HasCollectRewardIds;
	bool HasLoadSaveData = false;
	std::vector<SystemMessageEntity> Rewards;

	// The pending count once the inbox is loaded; 0 before.
	int NumberOfRewards() const { return HasInitialized ? static_cast<int>(Rewards.size()) : 0; }
	// Collected or pending.
	bool ExistReward(const std::string& id) const {
		if (HasCollectRewardIds.contains(id))
			return true;
		for (const SystemMessageEntity& reward : Rewards)
			if (reward.Id == id)
				return true;
		return false;
	}
};

void to_json(nlohmann::ordered_json& json, const SystemMessageEntity& entity);
void from_json(const nlohmann::ordered_json& json, SystemMessageEntity& entity);
void to_json(nlohmann::ordered_json& json, const SystemMessageContext& context);
void from_json(const nlohmann::ordered_json& json, SystemMessageContext& context);

// The inbox as the popup and its icon use it. The online layer registers its one inbox at start-up.
// Main thread only.
class ISystemMessageInbox {
public:
	virtual ~ISystemMessageInbox() = default;
	virtual const SystemMessageContext& InboxContext() const = 0;
	// The cloud read of this run has ended, answered or failed; a read that never starts never ends.
	virtual bool CloudReadEnded() const = 0;
	// Marks the reward collected; the caller pays it and saves.
	virtual void CollectReward(const SystemMessageEntity& reward) = 0;

	static ISystemMessageInbox* Current() { return current; }
	static void SetCurrent(ISystemMessageInbox* inbox) { current = inbox; }

private:
	static inline ISystemMessageInbox* current = nullptr;
};

} // namespace Gridwell
