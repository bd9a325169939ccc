#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"

#include <functional>

namespace Gridwell {

struct GroupLeaderboardParameters {
	int StartLevel = 0;
	int ValidTime = 0;
	int TotalUsers = 0;
	int RenewInterval = 0;
};

// The timed group tournament. Saved as "GroupLeaderboardManager". Main thread only.
class GroupLeaderboardManager : public Pelkan::SingleInstanceBase<GroupLeaderboardManager>, public Pelkan::ISaveable {
public:
	// Registers and loads its record; starts from the start level on, a new tournament only below 450.
	void Initial(const GroupLeaderboardParameters& parameters);
	// From the settings.
	static GroupLeaderboardParameters StartParameters();
	// Whether a start popup was queued; only once started.
	bool CheckHasPopup(std::function<void()> callBack);

	bool HasStart = false;
	// 0 not opened, 1 running, 2 ended with results, 3 collected.
	int Status = 0;
	GroupLeaderboardParameters Parameters;

	std::string SaveId() const override { return "GroupLeaderboardManager"; }
	nlohmann::ordered_json GetSaveData() override;

	static constexpr const char* _LogTag = "GroupLeaderboardManager";

private:
	bool isRegistered = false;
};

} // namespace Gridwell
