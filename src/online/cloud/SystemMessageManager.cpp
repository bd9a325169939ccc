/*
 * Fills and keeps the player's reward inbox, held in Context. Initial restores the saved state,
 * adds a local reward if one is due and then asks the cloud for more, at once or when the backend
 * has started. The cloud's answer arrives in DealCloudData, which merges the new entries, may add
 * a leaderboard gift and announces that the inbox is ready. On the first opening of the game the
 * cloud step is left out. Collected ids stay in Context, so a reward is not handed out again under
 * the same id.
 */
#include "online/cloud/SystemMessageManager.h"

#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "economy/rewards/RewardCredit.h"
#include "online/cloud/FireBaseManager.h"
#include "platform/base/Format.h"

#include <map>

namespace Gridwell {

using Engine::DateTime;
using Engine::Format::Fill;
using Pelkan::Log;
using Json = nlohmann::ordered_json;

namespace {

// A missing member and a null both read as none, matching to_json, which writes null for an absent
// time.
std::optional<DateTime> OptionalTime(const Json& json, const char* name) {
	auto it = json.find(name);
	if (it == json.end() || it->is_null())
		return std::nullopt;
	return it->get<DateTime>();
}

std::string TimeText(const std::optional<DateTime>& time) {
	return time ? Engine::Format::DateTimeText(*time) : "";
}

std::string TimeText(const DateTime& time) {
	return Engine::Format::DateTimeText(time);
}

} // namespace

void to_json(Json& json, const SystemMessageEntity& entity) {
	json = Json{{"Id", entity.Id},
	            {"Title", entity.Title},
	            {"Describe", entity.Describe},
	            {"RewardType", entity.RewardType},
	            {"RewardQuantity", entity.RewardQuantity},
	            {"BeginTime", entity.BeginTime ? Json(*entity.BeginTime) : Json()},
	            {"EndTime", entity.EndTime ? Json(*entity.EndTime) : Json()}};
}

// Missing members take the defaults given here, but a member of the wrong type makes value()
// throw. LoadSaveData and DealCloudData both convert inside a try block for that reason.
void from_json(const Json& json, SystemMessageEntity& entity) {
	entity.Id = json.value("Id", std::string());
	entity.Title = json.value("Title", std::string());
	entity.Describe = json.value("Describe", std::string());
	entity.RewardType = json.value("RewardType", std::string());
	entity.RewardQuantity = json.value("RewardQuantity", 0);
	entity.BeginTime = OptionalTime(json, "BeginTime");
	entity.EndTime = OptionalTime(json, "EndTime");
}

void to_json(Json& json, const SystemMessageContext& context) {
	json = Json{{"HasInitialized", context.HasInitialized},
	            {"LatestRewardTime", context.LatestRewardTime},
	            {"LatestCollectTime", context.LatestCollectTime ? Json(*context.LatestCollectTime) : Json()},
	            {"HasCollectRewardIds", context.HasCollectRewardIds},
	            {"HasLoadSaveData", context.HasLoadSaveData},
	            {"Rewards", context.Rewards}};
}

void from_json(const Json& json, SystemMessageContext& context) {
	context.HasInitialized = json.value("HasInitialized", false);
	context.LatestRewardTime = json.contains("LatestRewardTime") && !json["LatestRewardTime"].is_null()
	                               ? json["LatestRewardTime"].get<DateTime>()
	                               : DateTime::MinValue();
	context.LatestCollectTime = OptionalTime(json, "LatestCollectTime");
	// The lists are emptied first, so a target that already holds entries ends up with only those
	// of the document.
	context.HasCollectRewardIds.clear();
	if (auto ids = json.find("HasCollectRewardIds"); ids != json.end() && ids->is_array())
		for (const auto& id : *ids)
			context.HasCollectRewardIds.insert(id.get<std::string>());
	context.HasLoadSaveData = json.value("HasLoadSaveData", false);
	context.Rewards.clear();
	if (auto rewards = json.find("Rewards"); rewards != json.end() && rewards->is_array())
		context.Rewards = rewards->get<std::vector<SystemMessageEntity>>();
}

void SystemMessageManager::Initial() {
	try {
		if (!isRegistered) {
			Pelkan::SaveManager::Instance().Register(this);
			isRegistered = true;
		}
		// Tested before the save is loaded, because the saved context carries the flag of an
		// earlier run. Testing after the load could end the start with no local or cloud reward.
		if (Context.HasInitialized)
			return;
		if (_IsLoading) {
			Log::Info(_LogTag, "数据在加载中...");
			return;
		}
		_IsLoading = true;
		if (!Context.HasLoadSaveData)
			LoadSaveData(Pelkan::SaveManager::Instance().LoadSave(this));
		// Needs the loaded context: the pending rewards, the collected ids and the time of the
		// last reward decide whether a gift is due. It also runs before the first-opening exit
		// below, so a new player still gets the welcome gift.
		DealLocalReward();
		if (UserInfo::Instance().IsFirstTimeOpen()) {
			Log::Info(_LogTag, "首次打开不加载后台系统消息");
			Context.HasInitialized = true;
			Pelkan::EventManager::Instance().SendEvent("InnnerBoxInitialCompleted");
			return;
		}
		if (FireBaseManager::Instance().IsInitialized())
			LoadDataFromCloud();
		else
			FireBaseManager::Instance().InitialCompletedAcion.Add(
			    Engine::Delegate<>(std::function<void()>([this] { LoadDataFromCloud(); })));
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "初始化系统消息", std::current_exception());
	}
}

// The context is saved as JSON text inside a string member, and LoadSaveData accepts it only in
// that form.
Json SystemMessageManager::GetSaveData() {
	return Json{{"Context", Pelkan::Json::JSon::Serialize(Context)}};
}

void SystemMessageManager::LoadSaveData(const Json& data) {
	if (data.is_object() && data.contains("Context") && data["Context"].is_string() &&
	    !data["Context"].get<std::string>().empty()) {
		try {
			auto parsed = Pelkan::Json::JSon::Parse<Json>(data["Context"].get<std::string>());
			// The conversion fills a new object before the assignment, so a text that fails
			// halfway leaves Context as it was.
			Context = parsed.get<SystemMessageContext>();
		} catch (...) {
			Pelkan::EventLog::Instance().ReportException(_LogTag, "解析系统奖励存档数据", std::current_exception());
		}
	}
	std::erase_if(Context.Rewards, [this](const SystemMessageEntity& reward) {
		return Context.HasCollectRewardIds.contains(reward.Id);
	});
	const DateTime now = CommHelper::Now();
	// Runs from the back so that an erase shifts only entries already visited. With three rewards
	// it visits 2, 1, 0; with an empty list the test fails at once.
	for (size_t index = Context.Rewards.size(); index-- > 0;) {
		const SystemMessageEntity& reward = Context.Rewards[index];
		if (reward.EndTime && *reward.EndTime <= now) {
			// Logged before the erase, since reward refers to the element about to be removed.
			Log::Info(_LogTag, "奖励[" + reward.Title + "(" + reward.Id + ")]已失效,从列表移除");
			Context.Rewards.erase(Context.Rewards.begin() + static_cast<std::ptrdiff_t>(index));
		}
	}
	// Set after the parse, which overwrites the flag with the saved value. It is also set when
	// there was no usable save, so Initial does not load again.
	Context.HasLoadSaveData = true;
	Log::Info(_LogTag, Fill("待领取奖励数:{0},已领取奖励数:{1},最后一次领取时间:{2},最近发放奖励时间:{3}",
	                        Context.Rewards.size(), Context.HasCollectRewardIds.size(),
	                        TimeText(Context.LatestCollectTime), TimeText(Context.LatestRewardTime)));
}

// A quantity missing from the document reads as 0 and is refused here. Only cloud entries are
// tested; the local gifts have fixed types and quantities.
bool SystemMessageManager::Payable(const SystemMessageEntity& reward) {
	return reward.RewardQuantity > 0 && RewardCredit::CanCredit(reward.RewardType);
}

// Checks neither for a duplicate id nor for a payable type; the callers decide that first.
void SystemMessageManager::Add(SystemMessageEntity reward) {
	Context.Rewards.push_back(std::move(reward));
}

void SystemMessageManager::DealLocalReward() {
	if (!ConfigHelper::Instance().EnableLocalSystemReward) {
		Log::Info(_LogTag, "发放系统奖励功能已关闭");
		return;
	}
	const UserInfo& user = UserInfo::Instance();
	const DateTime now = CommHelper::Now();
	if (user.OpenGameTimes() < 2) {
		if (!Context.ExistReward("FirstTimeGift"))
			Add({"FirstTimeGift", "NEW USER GIFT", "Here's the new user reward.", "Coin", 50, std::nullopt,
			     std::nullopt});
	} else {
		// With no earlier reward LatestRewardTime is DateTime::MinValue(), so the count of days is
		// huge and the waiting time counts as over.
		const double days = (now - Context.LatestRewardTime).TotalDays();
		// A gift needs level 5 or more, a full day since the last reward, at most 100 coins, an
		// empty inbox and no free tool. A player with 100 coins can pass, one with 101 cannot.
		if (user.PassedLevel() < 5 || days < 1 || user.Coins() > 100 || !Context.Rewards.empty() || user.HasFreeTool())
			return;
		const std::string ticks = std::to_string(now.Ticks());
		const auto& purchased = user.LastPurchaseDate();
		// The first match wins. The 4th opening gives the new user gift; at the 10th, a purchase
		// 29 days ago gives the purchase gift. With a purchase 30 days ago, the common gift
		// follows if the last reward is 3 days old, and nothing if it is 2.
		if (user.OpenGameTimes() < 5)
			Add({ticks, "NEW USER GIFT", "Here's the new user reward.", "Search", 1, std::nullopt, std::nullopt});
		else if (purchased && (CommHelper::LocalToday() - *purchased).TotalDays() < 30)
			Add({ticks, "PURCHASE GIFT", "Thank you for purchased!", "Search", 1, std::nullopt, std::nullopt});
		else if (days >= 3)
			Add({Engine::Format::DateText(now), "COMMON GIFT", "Thank you for playing Lumacrest!", "Shuffle", 1,
			     std::nullopt, std::nullopt});
	}
	// The branch for later openings is reached here only if the list was empty before it, so the
	// front entry is the gift just added. If no case matched, the list is still empty and
	// LatestRewardTime stays unchanged.
	if (!Context.Rewards.empty()) {
		Context.LatestRewardTime = now;
		const SystemMessageEntity& first = Context.Rewards.front();
		Feedback("SystemLocalReward", Fill("{0}个{1}", first.RewardQuantity, first.RewardType), "发放本地奖励");
	}
}

void SystemMessageManager::LoadDataFromCloud() {
	// An empty inbox also answers through DealCloudData, with no text, so the inbox still becomes
	// ready; a failed read takes the second callback.
	FireBaseManager::Instance().GetSystemMessage([this](std::optional<std::string> text) { DealCloudData(text); },
	                                             [this] { _CloudReadEnded = true; });
}

void SystemMessageManager::DealCloudData(const std::optional<std::string>& text) {
	_IsLoading = false;
	// Set ahead of the parse, so a document that cannot be read still counts as an ended read.
	_CloudReadEnded = true;
	try {
		std::vector<SystemMessageEntity> entries;
		if (!text) {
			Log::Info(_LogTag, "没有系统奖励信息");
		} else {
			auto document = Pelkan::Json::JSon::Parse<Json>(*text);
			if (document.is_array())
				entries = document.get<std::vector<SystemMessageEntity>>();
			if (entries.empty())
				Log::Info(_LogTag, "解析系统奖励为空");
		}
		std::map<std::string, int64_t> sums;
		// The map sorts its keys, so this list keeps the order in which types first appeared. Coin
		// 50, Search 1 and Coin 20 are reported as 70 Coin, then 1 Search.
		std::vector<std::string> typeOrder;
		std::string ids;
		const DateTime today = CommHelper::Today();
		for (SystemMessageEntity& entry : entries) {
			// An entry without an id could not be told apart once collected. Since accepted
			// entries go straight into Context, a repeated id within the same document is refused
			// here as well.
			if (entry.Id.empty() || Context.ExistReward(entry.Id))
				continue;
			if (entry.EndTime && *entry.EndTime < today) {
				Log::Info(_LogTag, "奖励[" + entry.Title + "(" + entry.Id + ")]已失效");
				continue;
			}
			// Operator data: a reward the collection cannot pay would sit in the list for good.
			if (!Payable(entry)) {
				Log::Warn(_LogTag, Fill("奖励[{0}({1})]无法发放({2}个{3}),已跳过", entry.Title, entry.Id,
				                        entry.RewardQuantity, entry.RewardType));
				continue;
			}
			if (!sums.contains(entry.RewardType))
				typeOrder.push_back(entry.RewardType);
			sums[entry.RewardType] += entry.RewardQuantity;
			// The type, quantity and id are read before Add, because the move leaves the entry's
			// strings unspecified.
			ids += (ids.empty() ? "" : ",") + entry.Id;
			Context.LatestRewardTime = CommHelper::Now();
			Add(std::move(entry));
		}
		if (!ids.empty()) {
			std::string rewards;
			for (const std::string& type : typeOrder)
				rewards += (rewards.empty() ? "" : ",") + Fill("{0}个{1}", sums[type], type);
			Feedback("CloudReward", "", "收到后台奖励", {{"Rewards", rewards}, {"Ids", ids}});
		}
		// Comes after the cloud entries, as its conditions depend on how many rewards are pending
		// and when the last one was given.
		DealLeaderboardLocalReward();
		// Set before the event: NumberOfRewards answers 0 until the flag is true, so a listener
		// asking during the event would miss the rewards.
		Context.HasInitialized = true;
		Pelkan::EventManager::Instance().SendEvent("InnnerBoxInitialCompleted");
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "解析后台的系统奖励", std::current_exception());
	}
}

void SystemMessageManager::DealLeaderboardLocalReward() {
	if (!ConfigHelper::Instance().EnableLocalLeaderboardReward) {
		Log::Info(_LogTag, "发放本地排行榜奖励功能已关闭");
		return;
	}
	const UserInfo& user = UserInfo::Instance();
	const DateTime now = CommHelper::Now();
	// Needs level 12 or more, at most 1000 coins, more than 7 days since the first opening and at
	// most one pending reward. Any reward added earlier in this start sets LatestRewardTime, so
	// the one-day wait then rules out this gift too.
	if (user.PassedLevel() < 12 || (now - Context.LatestRewardTime).TotalDays() < 1 || user.Coins() > 1000 ||
	    (CommHelper::LocalToday() - user.FirstOpenDate.Date()).TotalDays() <= 7 || Context.Rewards.size() > 1)
		return;
	const DateTime sunday = CommHelper::GetSunDay(-1);
	// The id is a date, so ExistReward refuses a second gift for as long as GetSunDay(-1) returns
	// the same day, whether the first is pending or collected.
	const std::string id = Engine::Format::DateTimeText(sunday, "yyyyMMdd");
	if (Context.ExistReward(id)) {
		Log::Info(_LogTag, "上周排行榜奖励已发放");
		return;
	}
	Add({id, "RANK GIFT", "here is a bonus based on your last week rank.", "Shuffle", 1, std::nullopt, std::nullopt});
	Log::Info(_LogTag, "发放上周排行榜奖励");
	Context.LatestRewardTime = now;
	Feedback("SystemLocalRewardInLeaderBoard", "1个Shuffle", "发放上周排行榜奖励");
}

void SystemMessageManager::CollectReward(const SystemMessageEntity& reward) {
	// Copied because reward may refer to an element of Context.Rewards, which the erase below
	// moves or destroys while it still compares ids.
	const std::string id = reward.Id;
	Context.HasCollectRewardIds.insert(id);
	Context.LatestCollectTime = CommHelper::Now();
	std::erase_if(Context.Rewards, [&id](const SystemMessageEntity& pending) { return pending.Id == id; });
}

void SystemMessageManager::Feedback(const std::string& subCategory, const std::string& third, const std::string& remark,
                                    const std::vector<std::pair<std::string, std::string>>& parameters) {
	auto entity = CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Feedback, subCategory, third, remark,
	                                            Pelkan::EventPriority::Normal);
	// The extra pairs must be added before the entity is handed to the event log.
	for (const auto& parameter : parameters)
		entity->AddParameter(parameter.first, parameter.second);
	Pelkan::EventLog::Instance().Info(entity);
}

} // namespace Gridwell
