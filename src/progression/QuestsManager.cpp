/*
 * Stores the quest parameters, registers the manager for saving a single time, loads its save,
 * then derives HasStart from the passed level.
 */
#include "progression/QuestsManager.h"

#include "data/SaveManager.h"
#include "data/UserInfo.h"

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
