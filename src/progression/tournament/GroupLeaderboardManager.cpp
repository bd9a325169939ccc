#include "progression/tournament/GroupLeaderboardManager.h"

#include "core/framework/CheckedNumber.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"

namespace Gridwell {

GroupLeaderboardParameters GroupLeaderboardManager::StartParameters() {
	const ConfigHelper& config = ConfigHelper::Instance();
	return GroupLeaderboardParameters{config.GroupLeaderboardStartLevel, config.GroupLeaderboardValidTime,
	                                  config.GroupLeaderboardTotalUsers, config.GroupLeaderboardRenewInterval};
}

void GroupLeaderboardManager::Initial(const GroupLeaderboardParameters& parameters) {
	Parameters = parameters;
	if (!isRegistered) {
		Pelkan::SaveManager::Instance().Register(this);
		isRegistered = true;
	}
	const auto& record = Pelkan::SaveManager::Instance().LoadSave(this);
	Pelkan::ReadNumber(record, "Status", Status, "GroupLeaderboardManager");
	const int passed = UserInfo::Instance().PassedLevel();
	HasStart = passed >= parameters.StartLevel && Status != 3 && (Status != 0 || passed < 450);
}

bool GroupLeaderboardManager::CheckHasPopup(std::function<void()>) {
	// The tournament itself is not on the desktop yet: nothing opens.
	return false;
}

nlohmann::ordered_json GroupLeaderboardManager::GetSaveData() {
	nlohmann::ordered_json record;
	record["Status"] = Status;
	return record;
}

} // namespace Gridwell
