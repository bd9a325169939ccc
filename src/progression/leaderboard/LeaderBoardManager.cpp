#include "progression/leaderboard/LeaderBoardManager.h"

namespace Gridwell {

std::string LeaderboardTypeName(LeaderboardType type) {
	switch (type) {
	case LeaderboardType::Global:
		return "Global";
	case LeaderboardType::Weekly:
		return "Weekly";
	case LeaderboardType::Friends:
		return "Friends";
	}
	return "Global";
}

LeaderBoardManager::LeaderBoardManager() {
	for (auto type : {LeaderboardType::Global, LeaderboardType::Weekly, LeaderboardType::Friends})
		_Dic[type] = Context{};
}

bool LeaderBoardManager::HasData(LeaderboardType type) const {
	return _Dic.at(type).Status == LoadingStatus::LoadCompleted;
}

LeaderBoardManager::Board LeaderBoardManager::GetData(LeaderboardType type) {
	const Context& context = _Dic.at(type);
	return {context.Data.value_or(std::vector<Entity>{}), Entity{}, std::string()};
}

} // namespace Gridwell
