#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/cache/CacheHelper.h"
#include "data/profile/FirebaseEntity.h"
#include "platform/base/DateTime.h"
#include "progression/leaderboard/LeaderBoardEntity.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Gridwell {

// The three boards: loaded on request, kept for the run, never saved. A load that fails ends in Error,
// so the next LoadData tries again. Main thread only.
class LeaderBoardManager : public Pelkan::SingleInstanceBase<LeaderBoardManager> {
public:
	using Entity = Pelkan::Model::LeaderBoardEntity;
	using Thresholds = std::optional<std::map<int32_t, std::string>>;
	using Records = std::shared_ptr<std::map<std::string, std::shared_ptr<Pelkan::FirebaseEntity>>>;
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

		void SetData(const std::vector<Entity>& rows);
		void SetThreshold(const LeaderBoardManager::Thresholds& thresholds);
		void CheckStatus();
		void Reset();
	};

	LeaderBoardManager();

	// Loading.
	bool HasData(LeaderboardType type) const;
	void LoadData(LeaderboardType type);
	// The social ids of the player's friends who play, in the order the network gave them.
	void LoadFriendsData(const std::vector<std::string>& friendIds);
	// The friend list could not be obtained.
	void LoadFriendsFailed();
	void LoadDataCompleted(LeaderboardType type, const std::vector<Entity>& rows);
	void LoadStageThresholdCompleted(LeaderboardType type, const Thresholds& thresholds);
	void LoadFailed(LeaderboardType type);

	// Display.
	// The display copy of a loaded board; callers test HasData first. The board's rows stay as loaded.
	Board GetData(LeaderboardType type);
	Entity ConvertMyInfo(int score, int64_t rank) const;
	void ResetPersonalInfo(Entity& row) const;
	bool InLeaderBoard(int score) const;
	// The player's score on a board: the weekly score for Weekly, the game score otherwise.
	static int MyScore(LeaderboardType type);
	// A row without a name: its key for a social account, else "ID" and the key's last 8 characters.
	static std::string FallbackName(const Entity& row);

	const Context& GetContext(LeaderboardType type) const { return _Dic.at(type); }

	static constexpr const char* _LogTag = "LeaderBoardManager";

private:
	void FriendsRecordsArrived(const Records& records);

	std::map<LeaderboardType, Context> _Dic;
};

} // namespace Gridwell
