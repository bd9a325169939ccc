#pragma once

#include "data/profile/FirebaseEntity.h"
#include "progression/leaderboard/LeaderBoardEntity.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gridwell {

// The cloud reads the boards call. The online layer registers its implementation at composition.
// Main thread; every callback comes back on it.
class ILeaderBoardCloud {
public:
	using Rows = std::vector<Pelkan::Model::LeaderBoardEntity>;
	using Thresholds = std::optional<std::map<int32_t, std::string>>;
	using Records = std::shared_ptr<std::map<std::string, std::shared_ptr<Pelkan::FirebaseEntity>>>;

	virtual ~ILeaderBoardCloud() = default;

	// The rows ordered by rank, then the threshold table (none when the document is empty). onFailed
	// runs once, instead of what is still to come, when a read fails or the rows are missing or empty.
	// False, with no callback, when the backend is not ready.
	virtual bool QueryLeaderBoard(LeaderboardType type, std::function<void(LeaderboardType, const Rows&)> onCompleted,
	                              std::function<void(LeaderboardType, const Thresholds&)> loadThresholdCompleted,
	                              std::function<void(LeaderboardType)> onFailed) = 0;
	// The player records found, by id; none when the backend is not ready or no record could be read.
	virtual void QueryFriendsInfo(const std::vector<std::string>& ids, std::function<void(Records)> callBack) = 0;

	static ILeaderBoardCloud* Current() { return current; }
	static void SetCurrent(ILeaderBoardCloud* cloud) { current = cloud; }

private:
	static inline ILeaderBoardCloud* current = nullptr;
};

} // namespace Gridwell
