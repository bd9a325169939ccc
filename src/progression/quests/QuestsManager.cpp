#include "progression/quests/QuestsManager.h"

#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"

namespace Gridwell {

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
