#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/profile/FirebaseEntity.h"
#include "online/cloud/FireBaseHelper.h"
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
class FireBaseManager : public Pelkan::SingleInstanceBase<FireBaseManager> {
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
	                   std::function<void(std::map<std::string, std::shared_ptr<Entity>>)> callBack);
	// Answers with the event "CheckMyInfo": [record] or an empty payload when there is none.
	bool CheckMyInfo();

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
