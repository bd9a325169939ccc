/*
 * Stores and reads the player's record, system messages, the push token and group leaderboards as
 * JSON in the realtime database. For a write, an entity becomes a JSON body on the caller's thread
 * and a task sends it as a PATCH; for a read, a task fetches the text, parses it into an entity
 * and posts the callback to the main thread. Initial has to complete first, since operations that
 * ask IsInitialized do nothing useful before that. FullRecord and ParseRecord are two halves of
 * one stored format, so a member renamed in one must be renamed in the other.
 */
#include "online/cloud/FireBaseManager.h"

#include "core/framework/CheckedNumber.h"
#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/EnvironmentEntity.h"
#include "data/settings/GameContext.h"
#include "data/settings/ResPath.h"
#include "online/cloud/FireBaseApi.h"
#include "platform/base/Format.h"
#include "platform/device/SafePath.h"
#include "platform/threading/Task.h"

#include <algorithm>

namespace Gridwell {

using Engine::DateTime;
using Pelkan::Log;
using Pelkan::ResultEntity;
using Pelkan::Tools::FireBaseApi;
using Pelkan::Tools::RequestMethod;
namespace Format = Engine::Format;

namespace {

// In a PATCH the database takes null as a removal, so an emptied text drops its member instead of
// storing "". Reading it back then leaves the field at its default.
nlohmann::ordered_json TextOrNull(const std::string& text) {
	return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

// The time is moved to UTC before it becomes text, so what is stored does not depend on the time
// zone of the device.
std::string UtcText(const DateTime& time) {
	return Format::DateTimeText(time.ToUniversalTime());
}

// Absent and null members both leave the field as it was. A field type without a branch below
// still compiles but is never filled, so a new type needs a branch of its own.
template <class T>
void Read(const nlohmann::json& record, const char* name, T& field) {
	auto it = record.find(name);
	if (it == record.end() || it->is_null())
		return;
	// A member of another kind keeps the field's default rather than losing the whole record.
	if constexpr (std::is_same_v<T, bool>) {
		if (it->is_boolean())
			field = it->get<bool>();
	} else if constexpr (std::is_same_v<T, int>) {
		if (it->is_number())
			Pelkan::ReadNumber(record, name, field, "FireBaseManager");
	} else if constexpr (std::is_same_v<T, std::string>) {
		if (it->is_string())
			field = it->get<std::string>();
	}
}

// Only text counts as a time: a number or a null gives no value, just as an absent member does.
// The caller chooses what that means for its field.
std::optional<DateTime> ReadTime(const nlohmann::json& record, const char* name) {
	auto it = record.find(name);
	if (it == record.end() || !it->is_string())
		return std::nullopt;
	return Format::ParseDateTime(it->get<std::string>());
}

} // namespace

// These names are the first segment of the paths built by GetPath. Changing one moves the place
// where existing data is looked for.
std::string OperatorTypeName(OperatorType type) {
	switch (type) {
	case OperatorType::UserInfo:
		return "UserInfo";
	case OperatorType::LeaderBoard:
		return "LeaderBoard";
	case OperatorType::AppSettings:
		return "AppSettings";
	case OperatorType::FCM:
		return "FCM";
	case OperatorType::SystemMessage:
		return "SystemMessage";
	}
	// Reached only by a value outside the enum. Because the switch has no default, a compiler can
	// still warn when a new enumerator is left out.
	return "UserInfo";
}

bool FireBaseManager::IsInitialized() {
	return Pelkan::Tools::FireBaseHelper::Instance().CheckInitial();
}

// On the Huawei channel the SDK is never started from here, so InitialCompleted does not run and
// its subscribers are not told. The callback captures this, so the manager must outlive the start.
void FireBaseManager::Initial(const Pelkan::Tools::FireBaseConfig& config) {
	if (CommHelper::IsHuaWeiChannel()) {
		Log::Error(_LogTag, "华为渠道不支持Firebase,不进行初始化");
		return;
	}
	Pelkan::Tools::FireBaseHelper::Instance().Initial(config, [this] { InitialCompleted(); });
}

// The event is not replayed: a subscriber added after the start has finished is not called for it,
// so subscribe before calling Initial.
void FireBaseManager::InitialCompleted() {
	if (!InitialCompletedAcion.Empty())
		InitialCompletedAcion.Invoke();
}

// Copies the values into a config of its own, so later changes to the settings do not reach a
// config already built. The certificate is taken by value and moved, which spares a copy of its
// bytes when the caller moves it in.
Pelkan::Tools::FireBaseConfig FireBaseManager::ConfigFromSettings(std::optional<Engine::Bytes> certificate,
                                                                  const std::string& userId) {
	const ConfigHelper& settings = ConfigHelper::Instance();
	Pelkan::Tools::FireBaseConfig config;
	config.ProjectId = settings.FirebaseProjectId;
	config.StoreBucket = settings.FirebaseStoreBucket;
	config.ServiceAccountEmail = settings.FireBaseServiceAccount;
	config.ApiKey = settings.GoogleApiKey;
	config.CerFileBytes = std::move(certificate);
	config.Scope = settings.FireBaseScope;
	config.MinRenewIntervalInRemoteConfig = settings.MinRenewIntervalInRemoteConfig();
	config.UserId = userId;
	config.DatabaseHostSuffix = settings.FirebaseDatabaseHostSuffix;
	config.DatabaseUrl = settings.FirebaseDatabaseUrl;
	config.DatabaseTimeOutSeconds = settings.FirebaseDatabaseTimeOut;
	config.TokenUrl = settings.OAuthTokenUrl;
	config.CertificatePassword = settings.CertificatePassword;
	config.RemoteConfigUrl = settings.RemoteConfigUrl;
	config.StorageUrl = settings.CloudStorageUrl;
	// The folder name is appended without a separator, so the assets path has to end with one.
	config.LocalStorageFolder = ResPath::StreamingAssetsPath() + "cloud";
	return config;
}

// Builds paths such as UserInfo/abc.json for the id abc.
std::string FireBaseManager::GetPath(OperatorType operatorType, const std::string& id) {
	// A key from outside must stay one segment of the database path.
	std::string key = Engine::SanitizeFileName(id);
	// Database keys cannot hold these five characters. They are replaced before the
	// percent-encoding, because an encoded # would be decoded again by the server and refused
	// there.
	std::replace_if(
	    key.begin(), key.end(), [](char c) { return c == '.' || c == '#' || c == '$' || c == '[' || c == ']'; }, '_');
	return Format::Fill("{0}/{1}.json", OperatorTypeName(operatorType), Format::PercentEncode(key));
}

// Builds the complete stored record. The id is left out because it is the key in the path. The
// device facts and the version are written only; ParseRecord does not read them back. It reads the
// profile and GameContext, so it has to run before the work moves to a task.
nlohmann::ordered_json FireBaseManager::FullRecord(const Entity& entity, const UserInfo& profile) {
	nlohmann::ordered_json record;
	record["Name"] = TextOrNull(entity.Name);
	record["AccountType"] = static_cast<int>(entity.AccountType);
	record["Coins"] = entity.Coins;
	record["GameScore"] = entity.GameScore;
	record["PassedLevel"] = entity.PassedLevel;
	record["DailyPuzzleHistory"] = entity.DailyPuzzleHistory;
	record["PassedQuoteLevelNum"] = entity.PassedQuoteLevelNum;
	record["HeadImage"] = TextOrNull(entity.HeadImage);
	// A player who has never logged in gets null here, while LastOpenTime always has a value and
	// is written without a test.
	record["LastLoginTime"] =
	    entity.LastLoginTime ? nlohmann::ordered_json(UtcText(*entity.LastLoginTime)) : nlohmann::ordered_json(nullptr);
	record["OpenGameTimes"] = entity.OpenGameTimes;
	record["RemoveAds"] = entity.RemoveAds;
	record["LastOpenTime"] = UtcText(entity.LastOpenTime);
	record["MyStarNum"] = entity.MarkScore;
	// The decimal's text is parsed so that the cost is stored as a JSON number, 4.99 and not
	// "4.99". ParseRecord accepts both forms.
	record["Costs"] = nlohmann::ordered_json::parse(entity.Costs.ToString());
	record["PurchasedIds"] = entity.PurchasedIds;
	record["HasPlayDailyPuzzle"] = entity.HasPlayDailyPuzzle;
	record["Remark"] = entity.Remark;
	const auto& environment = profile.EnvironmentInfo();
	// Taking the getter as a member pointer keeps the test for a missing environment in one place:
	// without an environment each of these facts becomes null.
	auto fact = [&](const std::string& (Pelkan::Model::EnvironmentEntity::*get)() const) {
		return environment ? TextOrNull((*environment.*get)()) : nlohmann::ordered_json(nullptr);
	};
	record["DeviceId"] = fact(&Pelkan::Model::EnvironmentEntity::DeviceId);
	record["DeviceName"] = fact(&Pelkan::Model::EnvironmentEntity::DeviceName);
	record["DeviceType"] = fact(&Pelkan::Model::EnvironmentEntity::DeviceType);
	// Does not go through fact: without an environment the member is an empty string, not null, so
	// it stays in the stored record.
	record["OS"] = environment ? environment->OS() : std::string();
	record["Language"] = fact(&Pelkan::Model::EnvironmentEntity::Language);
	record["Version"] = TextOrNull(Pelkan::Model::GameContext::Instance().AppVersion());
	record["Region"] = fact(&Pelkan::Model::EnvironmentEntity::Region);
	record["CountryCode"] = fact(&Pelkan::Model::EnvironmentEntity::CountryCode);
	record["MacAddress"] = fact(&Pelkan::Model::EnvironmentEntity::MacAddress);
	return record;
}

// Throws when the document is not an object, which is why callers sort out empty answers and the
// text null first. Members are optional, so a partly written record still loads: {"Name":"A"}
// gives that name and defaults for the rest. The entity's id comes from the argument, as the
// record does not carry it.
FireBaseManager::Entity FireBaseManager::ParseRecord(const std::string& json, const std::string& id) {
	auto record = Pelkan::Json::JSon::Parse<nlohmann::json>(json);
	if (!record.is_object())
		throw std::invalid_argument("the cloud record of " + id + " is not a JSON object");
	Entity entity;
	Read(record, "Name", entity.Name);
	int accountType = static_cast<int>(entity.AccountType);
	Read(record, "AccountType", accountType);
	// Only 1 becomes Facebook; 0, 7 or any other number becomes Anonymous, so no value outside
	// these two enters the entity.
	entity.AccountType = accountType == 1 ? AccountType::Facebook : AccountType::Anonymous;
	Read(record, "GameScore", entity.GameScore);
	Read(record, "PassedLevel", entity.PassedLevel);
	Read(record, "PassedQuoteLevelNum", entity.PassedQuoteLevelNum);
	Read(record, "Coins", entity.Coins);
	entity.LastLoginTime = ReadTime(record, "LastLoginTime");
	// Records are stored with "MyStarNum"; a record that carries the field's own name also counts.
	Read(record, "MarkScore", entity.MarkScore);
	// Read second so that it wins when a record carries both names: with MarkScore 3 and MyStarNum
	// 8 the entity gets 8.
	Read(record, "MyStarNum", entity.MarkScore);
	Read(record, "RemoveAds", entity.RemoveAds);
	// A number is turned back into its JSON text and parsed as a decimal, so 4.99 is built from
	// its digits and not from a binary fraction. Text that is no decimal leaves the default cost.
	if (auto it = record.find("Costs"); it != record.end() && (it->is_number() || it->is_string())) {
		if (auto costs = Engine::Decimal::Parse(it->is_string() ? it->get<std::string>() : it->dump()))
			entity.Costs = *costs;
	}
	Read(record, "OpenGameTimes", entity.OpenGameTimes);
	Read(record, "HeadImage", entity.HeadImage);
	// This field cannot be empty, so an absent or unreadable time keeps the entity's default,
	// whereas LastLoginTime above is cleared.
	if (auto open = ReadTime(record, "LastOpenTime"))
		entity.LastOpenTime = *open;
	Read(record, "PurchasedIds", entity.PurchasedIds);
	Read(record, "HasPlayDailyPuzzle", entity.HasPlayDailyPuzzle);
	Read(record, "DailyPuzzleHistory", entity.DailyPuzzleHistory);
	Read(record, "Remark", entity.Remark);
	entity.Id = id;
	return entity;
}

// Shared path for writes to a user record. A PATCH changes only the members in the body, so a
// partial body leaves the rest of the stored record alone. The caller is not told of a failure;
// onSuccess runs on the main thread, and only after the server accepted the write. startText is
// the start of a log line to which the outcome is appended.
void FireBaseManager::Patch(const std::string& id, std::string body, std::string startText,
                            std::function<void()> onSuccess) {
	std::string path = GetPath(OperatorType::UserInfo, id);
	Engine::Task::Run(
	    [path, body = std::move(body), startText = std::move(startText), onSuccess](std::stop_token) {
		    // A certificate that cannot be used faults the request; the write then just ends.
		    ResultEntity result = FireBaseApi::Instance().Request(path, body, RequestMethod::Patch).get();
		    Log::Info(_LogTag, startText + (result.Success ? "成功" : "失败," + result.ErrorMsg));
		    if (result.Success && onSuccess)
			    Pelkan::InvokeOnMainThread::Action(onSuccess);
	    },
	    "FireBaseManager.Patch");
}

// Uploads the player's own profile in full. The check mark is set only after a successful write,
// and on the main thread, so a failed upload leaves it as it was.
void FireBaseManager::UpdateToCloud() {
	UserInfo& profile = UserInfo::Instance();
	Entity entity = UserInfoEx::ToFirebaseEntity(profile);
	if (!IsInitialized())
		return;
	Log::Info(_LogTag, "保存用户[" + entity.Id + "]数据," + entity.ToString());
	Patch(entity.Id, FullRecord(entity, profile).dump(), "保存用户[" + entity.Id + "]数据",
	      [] { UserInfo::Instance().SetCheckUserData(true); });
}

// Uploads an entity given by the caller. The game data comes from the entity but the device facts
// come from the local profile, so the entity should belong to the player on this device. True
// means that the write was started, not that it was stored.
bool FireBaseManager::UpdateUserInfo(const Entity& entity) {
	if (!IsInitialized())
		return false;
	Log::Info(_LogTag, "保存用户[" + entity.Id + "]数据," + entity.ToString());
	// The device facts are taken here, on the main thread, before the work leaves it.
	Patch(entity.Id, FullRecord(entity, UserInfo::Instance()).dump(), "保存用户[" + entity.Id + "]数据", nullptr);
	return true;
}

// Sends the given members as they are, so they must use the stored names, MyStarNum for instance
// and not MarkScore. A null value removes its member. The data has to be a JSON object, because
// it.key() throws for an array.
bool FireBaseManager::UpdateUserInfo(const std::string& id, const nlohmann::ordered_json& data) {
	if (!IsInitialized())
		return false;
	std::vector<std::string> entries;
	// Strings are logged without quotes and other kinds as JSON text, so {"Name":"A","Coins":5}
	// becomes Name:A,Coins:5.
	for (auto it = data.begin(); it != data.end(); ++it)
		entries.push_back(it.key() + ":" + (it->is_string() ? it->get<std::string>() : it->dump()));
	Log::Info(_LogTag, "更新用户[" + id + "]数据," + Format::Join(entries, ","));
	Patch(id, data.dump(), "更新用户[" + id + "]数据", nullptr);
	return true;
}

// Writes the five progress members only. Name, purchases and device facts in the stored record
// stay untouched, which makes this the smaller choice when only progress has changed.
bool FireBaseManager::UpdateGameData(const Entity& entity) {
	if (!IsInitialized())
		return false;
	Log::Info(_LogTag, Format::Fill("保存[{0}]游戏数据,金币:{1},分数:{2},等级:{3}", entity.Id, entity.Coins,
	                                entity.GameScore, entity.PassedLevel));
	nlohmann::ordered_json body;
	body["Coins"] = entity.Coins;
	body["GameScore"] = entity.GameScore;
	body["PassedLevel"] = entity.PassedLevel;
	body["DailyPuzzleHistory"] = entity.DailyPuzzleHistory;
	body["PassedQuoteLevelNum"] = entity.PassedQuoteLevelNum;
	Patch(entity.Id, body.dump(), "保存[" + entity.Id + "]游戏数据", nullptr);
	return true;
}

// A null entity means that the database answered and has no such user. When the backend is not
// ready, the request fails or the record cannot be parsed, callBack is not called, so a caller
// must not block its flow on it.
void FireBaseManager::QueryUserInfo(const std::string& id, std::function<void(std::shared_ptr<Entity>)> callBack) {
	if (!IsInitialized())
		return;
	Log::Info(_LogTag, "正在查询用户[" + id + "]数据...");
	std::string path = GetPath(OperatorType::UserInfo, id);
	Engine::Task::Run(
	    [id, path, callBack](std::stop_token) {
		    try {
			    ResultEntity result = FireBaseApi::Instance().Request(path, std::nullopt, RequestMethod::Get).get();
			    if (!result.Success) {
				    Log::Warn(_LogTag, "获取用户[" + id + "]数据失败," + result.ErrorMsg);
				    return;
			    }
			    std::shared_ptr<Entity> entity;
			    if (result.Data.empty() || result.Data == "null")
				    Log::Info(_LogTag, "找不到用户[" + id + "]数据");
			    else
				    entity = std::make_shared<Entity>(ParseRecord(result.Data, id));
			    if (callBack)
				    Pelkan::InvokeOnMainThread::Action([callBack, entity] { callBack(entity); });
		    } catch (...) {
			    Log::Error(_LogTag, Pelkan::EventLog::ExceptionText(std::current_exception()));
		    }
	    },
	    "FireBaseManager.QueryUserInfo");
}

// Asks for the users one after another in a single task, so the time grows with the list. Users
// that failed or do not exist are absent from the map, and the caller finds them by comparing it
// with ids. An empty list still gets its callback, with an empty map. A record that cannot be
// parsed ends the read without one.
void FireBaseManager::QueryUserInfo(const std::vector<std::string>& ids,
                                    std::function<void(std::map<std::string, std::shared_ptr<Entity>>)> callBack) {
	Engine::Task::Run(
	    [ids, callBack](std::stop_token) {
		    try {
			    std::map<std::string, std::shared_ptr<Entity>> records;
			    for (const std::string& id : ids) {
				    Log::Info(_LogTag, "正在查询用户[" + id + "]数据...");
				    ResultEntity result =
				        FireBaseApi::Instance()
				            .Request(GetPath(OperatorType::UserInfo, id), std::nullopt, RequestMethod::Get)
				            .get();
				    if (!result.Success) {
					    Log::Warn(_LogTag, "获取用户[" + id + "]数据失败," + result.ErrorMsg);
					    continue;
				    }
				    if (result.Data.empty() || result.Data == "null") {
					    Log::Info(_LogTag, "找不到用户[" + id + "]数据");
					    continue;
				    }
				    records[id] = std::make_shared<Entity>(ParseRecord(result.Data, id));
			    }
			    if (callBack)
				    Pelkan::InvokeOnMainThread::Action([callBack, records] { callBack(records); });
		    } catch (...) {
			    Log::Error(_LogTag, Pelkan::EventLog::ExceptionText(std::current_exception()));
		    }
	    },
	    "FireBaseManager.QueryUserInfos");
}

// Publishes the result as an event. The payload holds the record, or is empty when the user has
// none, so listeners have to test its size before taking the first item. The event is sent only
// after the database has answered; the return value says nothing about that.
bool FireBaseManager::CheckMyInfo() {
	QueryUserInfo(UserInfoEx::GetKey(UserInfo::Instance()), [](std::shared_ptr<Entity> record) {
		Engine::Args payload;
		if (record)
			payload.push_back(record);
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::CheckMyInfo(), payload);
	});
	return true;
}

// Outcomes stay distinct: false means not ready and no callback, no value in callBack means there
// is no message, and onFailed reports a failed request or an exception.
bool FireBaseManager::GetSystemMessage(std::function<void(std::optional<std::string>)> callBack,
                                       std::function<void()> onFailed) {
	if (!IsInitialized())
		return false;
	// The key is taken before the task starts, so the profile is not read from a worker.
	const std::string key = UserInfoEx::GetKey(UserInfo::Instance());
	const std::string path = GetPath(OperatorType::SystemMessage, key);
	Log::Info(_LogTag, "正在查询[" + key + "]系统消息...");
	Engine::Task::Run(
	    [path, callBack, onFailed](std::stop_token) {
		    try {
			    ResultEntity result = FireBaseApi::Instance().Request(path, std::nullopt, RequestMethod::Get).get();
			    if (!result.Success) {
				    Log::Warn(_LogTag, "获取系统消息失败," + result.ErrorMsg);
				    if (onFailed)
					    Pelkan::InvokeOnMainThread::Action(onFailed);
				    return;
			    }
			    std::optional<std::string> text;
			    if (!result.Data.empty() && result.Data != "null") {
				    // The body is handed on as raw JSON text, so a message stored as a plain
				    // string still carries its quotation marks.
				    text = result.Data;
				    Log::Info(_LogTag, "查询系统消息返回结果:" + result.Data);
			    } else {
				    Log::Info(_LogTag, "我的系统消息为空");
			    }
			    if (callBack)
				    Pelkan::InvokeOnMainThread::Action([callBack, text] { callBack(text); });
		    } catch (...) {
			    Log::Error(_LogTag, Pelkan::EventLog::ExceptionText(std::current_exception()));
			    if (onFailed)
				    Pelkan::InvokeOnMainThread::Action(onFailed);
		    }
	    },
	    "FireBaseManager.GetSystemMessage");
	return true;
}

void FireBaseManager::WriteToken(const std::string& token) {
	if (!IsInitialized())
		return;
	// The log names the action but leaves out the token itself.
	Log::Info(_LogTag, "保存FCM token");
	const std::string path = GetPath(OperatorType::FCM, UserInfoEx::GetKey(UserInfo::Instance()));
	nlohmann::ordered_json body;
	body["Token"] = token;
	Engine::Task::Run(
	    [path, text = body.dump()](std::stop_token) {
		    try {
			    ResultEntity result = FireBaseApi::Instance().Request(path, text, RequestMethod::Patch).get();
			    Log::Info(_LogTag, std::string("保存 FCM token") + (result.Success ? "成功" : "失败," + result.ErrorMsg));
		    } catch (...) {
		    }
	    },
	    "FireBaseManager.WriteToken");
}

// Refuses a key where GetPath would rewrite it, for callers that put the id into a path or a body
// unchanged. "user1" passes; "", "a.b" and "a/b" do not, the last because the slash would add a
// path level.
bool FireBaseManager::SafeKey(const std::string& id) {
	if (id.empty() || Engine::SanitizeFileName(id) != id)
		return false;
	return id.find_first_of(".#$[]/") == std::string::npos;
}

// Members sit in an object under their keys; the keys are ignored and the id is read from each
// value. The ordered JSON type keeps members in the order of the document. Entries that are not
// objects are skipped, but a document of another kind throws.
std::vector<GroupLeaderboardDTO> FireBaseManager::ParseGroupUsers(const std::string& json) {
	auto document = Pelkan::Json::JSon::Parse<nlohmann::ordered_json>(json);
	if (!document.is_object())
		throw std::invalid_argument("the group member list is not a JSON object");
	std::vector<GroupLeaderboardDTO> users;
	for (auto it = document.begin(); it != document.end(); ++it) {
		if (!it->is_object())
			continue;
		GroupLeaderboardDTO user;
		// Read takes the default JSON type, so the ordered value is converted to a temporary for
		// each of these calls.
		Read(*it, "Id", user.Id);
		Read(*it, "Name", user.Name);
		Read(*it, "Image", user.Image);
		// Only the kind is set to UTC and the ticks stay as parsed: 10:00 in the record remains
		// 10:00. A conversion would shift the time by the device's offset.
		if (auto start = ReadTime(*it, "StartTime"))
			user.StartTime = Engine::DateTime(start->Ticks(), Engine::DateTimeKind::Utc);
		users.push_back(std::move(user));
	}
	return users;
}

// A null answer covers a backend that is not ready, a failed request, an absent list and content
// that cannot be parsed; callers that need the reason find it only in the log. The path is given
// without its .json ending.
void FireBaseManager::GetGroudLeaderboardUsers(
    const std::string& path, std::function<void(std::shared_ptr<std::vector<GroupLeaderboardDTO>>)> callBack) {
	if (!IsInitialized()) {
		if (callBack)
			callBack(nullptr);
		return;
	}
	Log::Info(_LogTag, "正在查询分组排行榜用户列表(路径:" + path + ")...");
	Engine::Task::Run(
	    [path, callBack](std::stop_token) {
		    std::shared_ptr<std::vector<GroupLeaderboardDTO>> users;
		    try {
			    ResultEntity result = FireBaseApi::Instance().Request(path + ".json", std::nullopt, RequestMethod::Get).get();
			    if (!result.Success)
				    Log::Warn(_LogTag, "获取分组排行榜用户列表失败," + result.ErrorMsg);
			    else if (result.Data.empty() || result.Data == "null")
				    Log::Info(_LogTag, "分组排行榜用户列表为空");
			    else {
				    users = std::make_shared<std::vector<GroupLeaderboardDTO>>(ParseGroupUsers(result.Data));
				    Log::Info(_LogTag, Format::Fill("查询分组排行榜用户列表返回了{0}条记录", users->size()));
			    }
		    } catch (...) {
			    Log::Error(_LogTag, Pelkan::EventLog::ExceptionText(std::current_exception()));
			    users = nullptr;
		    }
		    if (callBack)
			    Pelkan::InvokeOnMainThread::Action([callBack, users] { callBack(users); });
	    },
	    "FireBaseManager.GetGroudLeaderboardUsers");
}

// Reads one score per id, each with its own request and in sequence. In the result a missing id
// means that the member has no usable score, while a null map means that the read failed. The ids
// go into the path unchanged, so they must be valid database keys.
void FireBaseManager::QueryGroupLeaderboardScore(
    const std::string& path, std::vector<std::string> ids,
    std::function<void(std::shared_ptr<std::map<std::string, int>>)> callBack) {
	if (!IsInitialized()) {
		if (callBack)
			callBack(nullptr);
		return;
	}
	Engine::Task::Run(
	    [path, ids = std::move(ids), callBack](std::stop_token) {
		    auto scores = std::make_shared<std::map<std::string, int>>();
		    bool failed = false;
		    try {
			    for (const std::string& id : ids) {
				    Log::Info(_LogTag, "正在查询[" + id + "]分数(路径:" + path + ")...");
				    ResultEntity result =
				        FireBaseApi::Instance().Request(path + "/" + id + ".json", std::nullopt, RequestMethod::Get).get();
				    if (!result.Success) {
					    Log::Warn(_LogTag, "获取[" + id + "]分数失败," + result.ErrorMsg);
					    // One failed request fails the read: the rest need not wait their time-outs.
					    failed = true;
					    break;
				    }
				    // Zero is a real score, so -1 stands for none found.
				    int score = -1;
				    const std::string& text = result.Data;
				    // An answer that is not JSON at all (a proxy's page, say) is no answer: ranking on
				    // it would pay a prize from a stale board.
				    if (nlohmann::json::parse(text, nullptr, false).is_discarded()) {
					    Log::Warn(_LogTag, "获取[" + id + "]分数失败,返回内容不是JSON");
					    failed = true;
					    break;
				    }
				    // Ten digits are enough for 2147483647 and keep stoll from overflowing.
				    // "9999999999" passes this test but fails the range test below, and null, -5
				    // or 12.5 contain other characters; all of them count as no score.
				    const bool digits =
				        !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos;
				    if (digits) {
					    const long long value = std::stoll(text);
					    if (value <= INT32_MAX)
						    score = static_cast<int>(value);
				    }
				    if (score >= 0)
					    (*scores)[id] = score;
				    else
					    Log::Info(_LogTag, "找不到[" + id + "]的分数");
			    }
		    } catch (...) {
			    Log::Error(_LogTag, Pelkan::EventLog::ExceptionText(std::current_exception()));
			    failed = true;
		    }
		    // Every request answered is a success, even when no member has a score yet; a failed
		    // request makes the whole read fail, so no ranking is made from a partial table.
		    if (failed)
			    scores = nullptr;
		    if (callBack)
			    Pelkan::InvokeOnMainThread::Action([callBack, scores] { callBack(scores); });
	    },
	    "FireBaseManager.QueryGroupLeaderboardScore");
}

// False covers both a backend that is not ready and an id that SafeKey refuses. The member is
// stored under its own id, so saving the same member again updates that entry instead of adding a
// second one.
bool FireBaseManager::SaveGroupLeaderboard(const std::string& path, const GroupLeaderboardDTO& entity) {
	if (!IsInitialized() || !SafeKey(entity.Id))
		return false;
	Log::Info(_LogTag, "保存到分组排行榜用户列表(路径:" + path + ")...");
	nlohmann::ordered_json body;
	body["Id"] = entity.Id;
	body["Name"] = entity.Name;
	body["Image"] = entity.Image;
	// Written without a conversion, while ParseGroupUsers reads the text back as UTC, so StartTime
	// must already be in UTC.
	body["StartTime"] = Format::DateTimeText(entity.StartTime);
	std::string target = path + "/" + entity.Id + ".json";
	Engine::Task::Run(
	    [target, text = body.dump()](std::stop_token) {
		    try {
			    ResultEntity result = FireBaseApi::Instance().Request(target, text, RequestMethod::Patch).get();
			    Log::Info(_LogTag,
			              std::string("保存到分组排行榜用户列表") + (result.Success ? "成功" : "失败," + result.ErrorMsg));
		    } catch (...) {
			    Log::Error(_LogTag, Pelkan::EventLog::ExceptionText(std::current_exception()));
		    }
	    },
	    "FireBaseManager.SaveGroupLeaderboard");
	return true;
}

// Patches the parent path with one member, which leaves the other scores in place. For path G, id
// u1 and score 50, the body {"u1":50} goes to G.json, and QueryGroupLeaderboardScore later reads
// 50 from G/u1.json. Scores must not be negative, because that reader treats a minus sign as no
// score.
bool FireBaseManager::RenewGroupLeaderboardScore(const std::string& path, const std::string& id, int score) {
	if (!IsInitialized() || !SafeKey(id))
		return false;
	Log::Info(_LogTag, Format::Fill("正在保存[{0}]分组排行榜分数,分数:{1},路径:{2}", id, score, path));
	nlohmann::ordered_json body;
	body[id] = score;
	Engine::Task::Run(
	    [path, id, text = body.dump()](std::stop_token) {
		    try {
			    ResultEntity result = FireBaseApi::Instance().Request(path + ".json", text, RequestMethod::Patch).get();
			    Log::Info(_LogTag, "保存[" + id + "]分组排行榜分数" + (result.Success ? "成功" : "失败," + result.ErrorMsg));
		    } catch (...) {
		    }
	    },
	    "FireBaseManager.RenewGroupLeaderboardScore");
	return true;
}

} // namespace Gridwell
