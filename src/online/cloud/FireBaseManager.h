#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/profile/FirebaseEntity.h"
#include "online/cloud/FireBaseHelper.h"
#include "online/cloud/IGroupLeaderboardCloud.h"
#include "online/cloud/ILeaderBoardCloud.h"
#include "online/http/RequestMethod.h"
#include "platform/base/Event.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gridwell {

class UserInfo;

// The roots of the database paths, by name.
enum class OperatorType : int32_t { UserInfo = 0, LeaderBoard = 1, AppSettings = 2, FCM = 3, SystemMessage = 4 };
std::string OperatorTypeName(OperatorType type);

// The game's service over the cloud realtime database: it starts the backend, announces its
// readiness and owns the layout of the player's record. Every operation is called on the main
// thread and returns at once; the request runs on a pool task and a query's callback comes back
// through the main-thread dispatcher. Writes report only to the log.
class FireBaseManager : public Pelkan::SingleInstanceBase<FireBaseManager>,
                        public IGroupLeaderboardCloud,
                        public ILeaderBoardCloud {
public:
	using Entity = Pelkan::FirebaseEntity;

	// Readiness. The hooks run once, on the main thread, when the backend has started.
	Engine::Event<> InitialCompletedAcion;
	bool IsInitialized();
	void Initial(const Pelkan::Tools::FireBaseConfig& config);
	// The backend's settings from the configuration, the certificate bytes and the player's id.
	static Pelkan::Tools::FireBaseConfig ConfigFromSettings(std::optional<Engine::Bytes> certificate,
	                                                        const std::string& userId);

	// "{type}/{id}.json"; the id passes the path sanitiser, so it stays one path segment.
	static std::string GetPath(OperatorType operatorType, const std::string& id);

	// The player's record.
	// Uploads the profile's record; the profile counts as checked once the write succeeded.
	void UpdateToCloud();
	bool UpdateUserInfo(const Entity& entity);
	bool UpdateUserInfo(const std::string& id, const nlohmann::ordered_json& data);
	bool UpdateGameData(const Entity& entity);
	void QueryUserInfo(const std::string& id, std::function<void(std::shared_ptr<Entity>)> callBack);
	void QueryUserInfo(const std::vector<std::string>& ids,
	                   std::function<void(std::map<std::string, std::shared_ptr<Entity>>)> callBack) override;
	// Answers with the event "CheckMyInfo": [record] or an empty payload when there is none.
	bool CheckMyInfo();

	// The player's inbox document: its JSON text, or none when it is empty or "null"; a failed read
	// answers onFailed instead; a backend not ready never answers (false: nothing asked). Main thread in
	// and out.
	bool GetSystemMessage(std::function<void(std::optional<std::string>)> callBack,
	                      std::function<void()> onFailed = {});
	// Stores the push-message token under the player's key; reports only to the log.
	void WriteToken(const std::string& token);

	// The group tournament. Both reads call back exactly once: with none when the backend is not
	// ready (at once, before they return) or the read failed.
	void GetGroudLeaderboardUsers(const std::string& path,
	                              std::function<void(std::shared_ptr<std::vector<GroupLeaderboardDTO>>)> callBack) override;
	// The ids whose score was read as a whole number of 0 or more.
	void QueryGroupLeaderboardScore(const std::string& path, std::vector<std::string> ids,
	                                std::function<void(std::shared_ptr<std::map<std::string, int>>)> callBack) override;
	bool SaveGroupLeaderboard(const std::string& path, const GroupLeaderboardDTO& entity) override;
	bool RenewGroupLeaderboardScore(const std::string& path, const std::string& id, int score) override;
	// A member id is one path segment and a file name: an id the sanitiser would change is refused.
	static bool SafeKey(const std::string& id);
	bool IsSafeKey(const std::string& id) override { return SafeKey(id); }
	// The member list as the cloud answers it, in document order; throws for a text that is no object.
	static std::vector<GroupLeaderboardDTO> ParseGroupUsers(const std::string& json);

	// The boards: rows and thresholds read on a worker; a failed read answers onFailed.
	bool QueryLeaderBoard(LeaderboardType type, std::function<void(LeaderboardType, const Rows&)> onCompleted,
	                      std::function<void(LeaderboardType, const Thresholds&)> loadThresholdCompleted,
	                      std::function<void(LeaderboardType)> onFailed) override;
	void QueryFriendsInfo(const std::vector<std::string>& ids, std::function<void(Records)> callBack) override;
	// The rows ordered by rank; throws for a text that is no JSON array.
	static Rows ParseLeaderBoard(const std::string& json);
	// Score to text; "null" gives an empty table; throws for a member name that is no whole number.
	static std::map<int32_t, std::string> ParseThresholds(const std::string& json);

	// Record forms. The full write as stored, with the profile's device facts and the app version.
	static nlohmann::ordered_json FullRecord(const Entity& entity, const UserInfo& profile);
	// Reads a stored record by member name; "MyStarNum" comes back as MarkScore. Throws for a text
	// that is not a JSON object.
	static Entity ParseRecord(const std::string& json, const std::string& id);

	static constexpr const char* _LogTag = "FireBaseManager";

private:
	void InitialCompleted();
	// Starts a PATCH of the record; onSuccess runs on the main thread after a successful write.
	void Patch(const std::string& id, std::string body, std::string startText, std::function<void()> onSuccess);
};

} // namespace Gridwell
