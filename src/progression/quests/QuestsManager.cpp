#include "progression/quests/QuestsManager.h"

#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "progression/tournament/GroupLeaderboardManager.h"

namespace Gridwell {

QuestsParameters QuestsManager::StartParameters() {
	const ConfigHelper& config = ConfigHelper::Instance();
	return QuestsParameters{!GroupLeaderboardManager::Instance().HasStart, config.DailyQuestRenewInterval,
	                        config.StartQuestLevel};
}

void QuestsManager::Initial(const QuestsParameters& parameters) {
	Parameters = parameters;
	if (!isRegistered) {
		Pelkan::SaveManager::Instance().Register(this);
		isRegistered = true;
	}
	Pelkan::SaveManager::Instance().LoadSave(this);
	HasStart = UserInfo::Instance().PassedLevel() >= parameters.StartLevel;
}

} // namespace Gridwell
