#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/cache/CacheHelper.h"
#include "platform/base/DateTime.h"
#include "progression/leaderboard/LeaderBoardEntity.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Gridwell {

enum class LeaderboardType { Global = 0, Weekly = 1, Friends = 2 };
std::string LeaderboardTypeName(LeaderboardType type);

// The three boards: loaded on request, kept for the run, never saved. Main thread only.
class LeaderBoardManager : public Pelkan::SingleInstanceBase<LeaderBoardManager> {
public:
	using Entity = Pelkan::Model::LeaderBoardEntity;
	// The numbered rows with the player merged in, the player's own row and the player's rank text.
	using Board = std::tuple<std::vector<Entity>, Entity, std::string>;

	// The load state of one board.
	struct Context {
		bool LoadDataSuccess = false;
		bool LoadStageThresholdSuccess = false;
		LoadingStatus Status = LoadingStatus::Initial;
		std::optional<std::vector<Entity>> Data;
		// Score to rank text.
		std::map<int32_t, std::string> Thresholds;
		Engine::DateTime LastRenewTime = Engine::DateTime::MinValue();
	};

	LeaderBoardManager();

	bool HasData(LeaderboardType type) const;
	// The display copy of a loaded board; callers test HasData first.
	Board GetData(LeaderboardType type);

	const Context& GetContext(LeaderboardType type) const { return _Dic.at(type); }

	static constexpr const char* _LogTag = "LeaderBoardManager";

private:
	std::map<LeaderboardType, Context> _Dic;
};

} // namespace Gridwell
