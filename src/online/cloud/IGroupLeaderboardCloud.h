#pragma once

#include "data/profile/FirebaseEntity.h"
#include "platform/base/DateTime.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Gridwell {

// A membership record of the group tournament's member list, keyed by Id in the cloud.
struct GroupLeaderboardDTO {
	std::string Id;
	std::string Name;
	std::string Image;
	// UTC, written as "yyyy-MM-dd HH:mm:ss".
	Engine::DateTime StartTime;
};

// The cloud operations the group tournament calls. The online layer registers its implementation at
// composition; with none registered the reads answer none at once and the writes do not start.
// Main thread; the callbacks come back on it.
class IGroupLeaderboardCloud {
public:
	virtual ~IGroupLeaderboardCloud() = default;

	virtual void
	GetGroudLeaderboardUsers(const std::string& path,
	                         std::function<void(std::shared_ptr<std::vector<GroupLeaderboardDTO>>)> callBack) = 0;
	virtual void
	QueryGroupLeaderboardScore(const std::string& path, std::vector<std::string> ids,
	                           std::function<void(std::shared_ptr<std::map<std::string, int>>)> callBack) = 0;
	virtual bool SaveGroupLeaderboard(const std::string& path, const GroupLeaderboardDTO& entity) = 0;
	virtual bool RenewGroupLeaderboardScore(const std::string& path, const std::string& id, int score) = 0;
	virtual void
	QueryUserInfo(const std::vector<std::string>& ids,
	              std::function<void(std::map<std::string, std::shared_ptr<Pelkan::FirebaseEntity>>)> callBack) = 0;
	// An id fit to be one path segment and one file name.
	virtual bool IsSafeKey(const std::string& id) = 0;

	static IGroupLeaderboardCloud* Current() { return current; }
	static void SetCurrent(IGroupLeaderboardCloud* cloud) { current = cloud; }

private:
	static inline IGroupLeaderboardCloud* current = nullptr;
};

} // namespace Gridwell
