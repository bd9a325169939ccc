#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"
#include "online/cloud/ISystemMessageInbox.h"

#include <optional>
#include <string>

namespace Gridwell {

// The reward inbox: cloud messages for the player and local gifts (new user, comeback, weekly rank),
// claimed one by one in the inbox popup. Saved as "SystemMessageManager" whenever the save store saves.
// Started once per run from the start-up driver. Main thread only.
class SystemMessageManager : public Pelkan::SingleInstanceBase<SystemMessageManager>,
                             public Pelkan::ISaveable,
                             public ISystemMessageInbox {
public:
	// Lifecycle.
	void Initial();

	// State.
	SystemMessageContext Context;
	bool IsInitialized() const { return Context.HasInitialized; }

	// The inbox.
	const SystemMessageContext& InboxContext() const override { return Context; }
	bool CloudReadEnded() const override { return _CloudReadEnded; }
	void CollectReward(const SystemMessageEntity& reward) override;

	// Saving.
	std::string SaveId() const override { return "SystemMessageManager"; }
	nlohmann::ordered_json GetSaveData() override;
	void LoadSaveData(const nlohmann::ordered_json& data);

	// Steps of the load, public for tests.
	void DealLocalReward();
	// The cloud's answer: the inbox document's text, or none.
	void DealCloudData(const std::optional<std::string>& text);
	void DealLeaderboardLocalReward();
	// An entry the collection can pay: a known reward key and a quantity above 0.
	static bool Payable(const SystemMessageEntity& reward);

	static constexpr const char* _LogTag = "SystemMessageManager";

private:
	void LoadDataFromCloud();
	void Add(SystemMessageEntity reward);
	void Feedback(const std::string& subCategory, const std::string& third, const std::string& remark,
	              const std::vector<std::pair<std::string, std::string>>& parameters = {});

	bool _IsLoading = false;
	bool _CloudReadEnded = false;
	bool isRegistered = false;
};

} // namespace Gridwell
