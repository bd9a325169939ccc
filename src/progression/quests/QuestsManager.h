#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"

namespace Gridwell {

struct QuestsParameters {
	bool EnabledDailyQuest = true;
	int RenewInterval = 0;
	int StartLevel = 0;
};

// The quests: a permanent login quest and rotating daily word quests. Saved as "QuestsManager".
// Main thread only.
class QuestsManager : public Pelkan::SingleInstanceBase<QuestsManager>, public Pelkan::ISaveable {
public:
	// Registers and loads its record; starts only from the start level on.
	void Initial(const QuestsParameters& parameters);
	// From the settings; daily quests only while the tournament has not started.
	static QuestsParameters StartParameters();
	bool HasStart = false;
	QuestsParameters Parameters;

	std::string SaveId() const override { return "QuestsManager"; }
	nlohmann::ordered_json GetSaveData() override { return nlohmann::ordered_json::object(); }

	static constexpr const char* _LogTag = "QuestsManager";

private:
	bool isRegistered = false;
};

} // namespace Gridwell
