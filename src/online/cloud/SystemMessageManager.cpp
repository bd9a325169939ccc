#include "online/cloud/SystemMessageManager.h"

#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "online/cloud/FireBaseManager.h"

namespace Gridwell {

void SystemMessageManager::Initial() {
	try {
		if (!isRegistered) {
			Pelkan::SaveManager::Instance().Register(this);
			isRegistered = true;
		}
		Pelkan::SaveManager::Instance().LoadSave(this);
		if (UserInfo::Instance().IsFirstTimeOpen()) {
			IsInitialized = true;
			Pelkan::EventManager::Instance().SendEvent("InnnerBoxInitialCompleted");
			return;
		}
		if (FireBaseManager::Instance().IsInitialized())
			LoadFromCloud();
		else
			FireBaseManager::Instance().InitialCompletedAcion.Add(
			    Engine::Delegate<>(std::function<void()>([this] { LoadFromCloud(); })));
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "初始化系统消息", std::current_exception());
	}
}

void SystemMessageManager::LoadFromCloud() {
	// The inbox's cloud messages come with the inbox itself; until then it opens empty.
	IsInitialized = true;
	Pelkan::EventManager::Instance().SendEvent("InnnerBoxInitialCompleted");
}

} // namespace Gridwell
