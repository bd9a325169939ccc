#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"

namespace Gridwell {

// The reward inbox sent from the cloud. Saved as "SystemMessageManager". Main thread only.
class SystemMessageManager : public Pelkan::SingleInstanceBase<SystemMessageManager>, public Pelkan::ISaveable {
public:
	void Initial();
	bool IsInitialized = false;

	std::string SaveId() const override { return "SystemMessageManager"; }
	nlohmann::ordered_json GetSaveData() override { return nlohmann::ordered_json::object(); }

	static constexpr const char* _LogTag = "SystemMessageManager";

private:
	void LoadFromCloud();
	bool isRegistered = false;
};

} // namespace Gridwell
