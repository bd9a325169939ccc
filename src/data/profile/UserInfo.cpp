/*
 * Loads the player profile from its saved record, writes it back and replaces its progress on an
 * account switch. Initial registers the profile with the save manager and passes the loaded record
 * to ParseData, which fills the members in place; GetSaveData builds the record again under the
 * same keys, so a key has to change on both sides. Quests and the nested contexts travel as text
 * inside string members and are parsed separately, so a broken one does not stop the rest of the
 * load. Counters go through ReadCounter, which gathers rejected values in one shared list for a
 * single warning.
 */
#include "data/profile/UserInfo.h"

#include "core/framework/CheckedNumber.h"
#include "core/framework/EventLog.h"
#include "core/framework/ExtensionHelper.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/profile/UserInfoEx.h"
#include "data/save/SaveManager.h"
#include "data/settings/GameContext.h"
#include "platform/base/Format.h"
#include "platform/device/PreferenceStore.h"

#include <limits>
#include <stdexcept>

namespace Gridwell {

using Engine::DateTime;
using Json = nlohmann::ordered_json;
namespace Format = Engine::Format;
using Pelkan::ExtensionHelper;
using Pelkan::Log;

namespace {

Json TextOrNull(const std::string& text) {
	return text.empty() ? Json(nullptr) : Json(text);
}

// Keeps the time of day, unlike DateOrNull below, which stores the day alone.
Json DateTimeOrNull(const std::optional<DateTime>& value) {
	return value ? Json(Format::DateTimeText(*value)) : Json(nullptr);
}

Json DateOrNull(const std::optional<DateTime>& value) {
	return value ? Json(Format::DateText(*value)) : Json(nullptr);
}

std::string OptionalDateText(const std::optional<DateTime>& value) {
	return value ? Format::DateText(*value) : "";
}

// Nested records are JSON text inside a string member.
std::string NestedText(const Json& dic, const char* key) {
	// Missing text comes back empty, which the callers take as nothing to load.
	return ExtensionHelper::Parse(dic, key, std::string());
}

constexpr int MAX_COUNT = std::numeric_limits<int>::max();

// Stops at the largest int. Going past it is undefined for a signed number, and a negative result
// would be refused by ReadCounter on the next load.
int OneMore(int count) {
	return count < MAX_COUNT ? count + 1 : count;
}

// A counter of the record: a whole number, as a JSON number or a text, within [min, MAX_COUNT]. A
// missing, null or empty member gives the fallback quietly; anything else that is no such number
// gives it too and is noted in unusable, so one line can say what the load could not take.
int ReadCounter(const Json& dic, const std::string& key, int fallback, std::vector<std::string>& unusable,
                int min = 0) {
	auto found = dic.is_object() ? dic.find(key) : dic.end();
	if (found == dic.end() || found->is_null() || (found->is_string() && found->get<std::string>().empty()))
		return fallback;
	// Read as 64 bits so that a value too large for int is seen as such: 3000000000 fails the
	// range check and gives the fallback instead of being cut to some other number.
	std::optional<int64_t> number;
	if (found->is_string())
		number = Format::ParseInt64(found->get<std::string>());
	else
		number = Pelkan::CheckedNumber<int64_t>(*found);
	if (number && *number >= min && *number <= MAX_COUNT)
		return static_cast<int>(*number);
	// The replace handler matters here: by default dump throws on text that is not valid UTF-8,
	// and a damaged value would then end the load instead of being noted.
	std::string shown = found->dump(-1, ' ', false, Json::error_handler_t::replace);
	// Long values are cut to 40 bytes to keep the warning line readable.
	unusable.push_back(key + "=" + (shown.size() > 40 ? shown.substr(0, 40) + "..." : shown));
	return fallback;
}

} // namespace

UserInfo& UserInfo::Instance() {
	static UserInfo instance;
	return instance;
}

// Builds the whole record from the current members. Most are written as they stand, but
// LastQuitTime and LastAppVersion are taken afresh at each save.
Json UserInfo::GetSaveData() {
	Json tools = Json::object();
	for (const auto& [key, count] : FreeToolsTimes())
		tools[key] = count;
	std::vector<std::string> goods(PurchasedGoods().begin(), PurchasedGoods().end());
	Json quests = Json::array();
	for (const auto& quest : Quests)
		quests.push_back(quest.ToJson());

	Json dic;
	dic["UserId"] = TextOrNull(UserId());
	dic["UserName"] = TextOrNull(UserName());
	dic["FacebookId"] = TextOrNull(FacebookId());
	dic["FacebookHeadImage"] = TextOrNull(FacebookHeadImage());
	dic["IsMusicOn"] = isMusicOn;
	dic["IsSoundOn"] = isSoundOn;
	dic["IsNotificationOn"] = isNotificationOn;
	dic["RateStar"] = RateStar();
	dic["Token"] = TextOrNull(Token());
	dic["RemoveAds"] = RemoveAds();
	dic["PassedLevel"] = PassedLevel();
	dic["PassedQuoteLevelNum"] = passedQuoteLevelNum;
	dic["Coins"] = Coins();
	// Parsing the decimal's text stores a bare JSON number, such as 4.99, rather than a quoted
	// string.
	dic["Costs"] = Json::parse(Costs().ToString());
	dic["MaxPrice"] = Json::parse(MaxPrice().ToString());
	dic["GameScore"] = GameScore();
	dic["FreeToolsTimes"] = std::move(tools);
	dic["OpenGameTimes"] = OpenGameTimes();
	dic["LastLoginTime"] = DateTimeOrNull(LastLoginTime());
	dic["HeadImage"] = TextOrNull(HeadImage());
	// The ids are split at commas on loading, so an id that held one would come back as two.
	dic["PurchasedGoodIds"] = Format::Join(goods, ",");
	dic["LastGetDailyRewardTime"] = DateOrNull(lastGetDailyRewardDate);
	// Each save writes the current time, so after a restart this is the time of the last save.
	// ParseData uses it to decide whether the ad counter belongs to today.
	dic["LastQuitTime"] = Format::DateTimeText(DateTime::Now());
	// Stores the running version, which the next run reads back as LastAppVersion.
	dic["LastAppVersion"] = Pelkan::Model::GameContext::Instance().AppVersion();
	dic["WatchRewardAdTimes"] = watchRewardAdTimes;
	dic["LastPurchaseDate"] = DateOrNull(LastPurchaseDate());
	dic["FirstOpenDate"] = Format::DateText(FirstOpenDate);
	dic["HasPurchaseVip"] = HasPurchaseVip;
	dic["GameContext"] = gameContext.ToString();
	dic["ToolContext"] = Json(toolContext).dump();
	dic["GuidContext"] = Json(guidContext).dump();
	// Dumped to text first, since ParseData expects a string here and parses it on its own.
	dic["Quests"] = quests.dump();
	dic["OtherInfo"] = OtherInfo.is_object() ? OtherInfo : Json::object();
	return dic;
}

// Fills the profile from a record. The order matters in places: LastQuitTime is read before the ad
// counter that depends on it, and the warning about unusable values comes after the last
// ReadCounter call. Returns true for any record with members, even when some of them fell back.
bool UserInfo::ParseData(const Json& dic) {
	if (!dic.is_object() || dic.empty()) {
		// The run is counted even without a record; all other members keep the values they had.
		SetOpenGameTimes(OneMore(OpenGameTimes()));
		Log::Info(_LogTag, "没有保存的数据");
		return false;
	}

	SetUserId(ExtensionHelper::Parse(dic, "UserId", std::string()));
	SetUserName(ExtensionHelper::Parse(dic, "UserName", std::string()));
	SetFacebookId(ExtensionHelper::Parse(dic, "FacebookId", std::string()));
	// A saved Facebook id shows an earlier login. Without one the flag is left as it is.
	if (!FacebookId().empty())
		SetIsFirstLogin(false);
	SetFacebookHeadImage(ExtensionHelper::Parse(dic, "FacebookHeadImage", std::string()));
	isMusicOn = ExtensionHelper::Parse(dic, "IsMusicOn", true);
	isSoundOn = ExtensionHelper::Parse(dic, "IsSoundOn", true);
	isNotificationOn = ExtensionHelper::Parse(dic, "IsNotificationOn", true);
	std::vector<std::string> unusable;
	SetRateStar(ReadCounter(dic, "RateStar", 0, unusable));
	SetToken(ExtensionHelper::Parse(dic, "Token", std::string()));
	SetRemoveAds(ExtensionHelper::Parse(dic, "RemoveAds", false));
	SetPassedLevel(ReadCounter(dic, "PassedLevel", 0, unusable));
	passedQuoteLevelNum = ReadCounter(dic, "PassedQuoteLevelNum", 0, unusable);
	SetCoins(ReadCounter(dic, "Coins", 0, unusable));
	SetCosts(ExtensionHelper::Parse(dic, "Costs", Engine::Decimal()));
	SetMaxPrice(ExtensionHelper::Parse(dic, "MaxPrice", Engine::Decimal()));
	SetGameScore(ReadCounter(dic, "GameScore", 0, unusable));
	// A saved record means an earlier run: a count that cannot be used must not make this a first
	// run, which would reset the coins and restore from the backup keys.
	SetOpenGameTimes(ReadCounter(dic, "OpenGameTimes", 1, unusable));

	// The current value is passed as the fallback for these dates, so falling back leaves the
	// profile's date unchanged instead of clearing it.
	SetLastLoginTime(ExtensionHelper::Parse(dic, "LastLoginTime", LastLoginTime()));
	SetLastQuitTime(ExtensionHelper::Parse(dic, "LastQuitTime", LastQuitTime()));
	lastGetDailyRewardDate = ExtensionHelper::Parse(dic, "LastGetDailyRewardTime", lastGetDailyRewardDate);
	SetLastPurchaseDate(ExtensionHelper::Parse(dic, "LastPurchaseDate", LastPurchaseDate()));
	FirstOpenDate = ExtensionHelper::Parse(dic, "FirstOpenDate", FirstOpenDate);
	Log::Info(_LogTag, "上次领取奖励:" + OptionalDateText(lastGetDailyRewardDate) + ",最近购买:" +
	                       OptionalDateText(LastPurchaseDate()) + ",首次打开:" + Format::DateText(FirstOpenDate));

	SetHeadImage(ExtensionHelper::Parse(dic, "HeadImage", std::string()));
	SetLastAppVersion(ExtensionHelper::Parse(dic, "LastAppVersion", std::string()));
	ReadCounters(dic, unusable);

	// Compares calendar days, not elapsed hours: a last save at 23:50 and a load at 00:10 are one
	// day apart, so the count restarts. A saved day that is today or later keeps the count.
	if ((DateTime::Today() - LastQuitTime().Date()).TotalDays() > 0) {
		watchRewardAdTimes = 0;
		Log::Info(_LogTag, "看视频计数清零");
	} else {
		watchRewardAdTimes = ReadCounter(dic, "WatchRewardAdTimes", 0, unusable);
	}

	try {
		// The contains check has to come first, because operator[] on a const JSON object must not
		// be given a missing key. A missing member leaves OtherInfo alone; one that is not an
		// object empties it.
		if (dic.contains("OtherInfo"))
			OtherInfo = dic["OtherInfo"].is_object() ? dic["OtherInfo"] : Json::object();
		std::string questsText = NestedText(dic, "Quests");
		// Cleared first, so a second load never doubles the list.
		Quests.clear();
		// Empty text is not an error: the list simply stays empty.
		if (!questsText.empty()) {
			const Json list = Pelkan::Json::JSon::Parse(questsText);
			// Null or an object ends up in the outer catch as well, which leaves the list empty
			// while the load goes on.
			if (!list.is_array())
				throw std::invalid_argument("the saved quests are not a list");
			// One unreadable quest is dropped alone; the others keep their progress.
			for (const auto& quest : list) {
				// The inner try keeps a failure within its own entry; without it the outer catch
				// would end the loop and lose the quests that follow.
				try {
					Quests.push_back(Pelkan::Model::QuestEntity::FromJson(quest));
				} catch (const std::exception& error) {
					Log::Error(_LogTag, std::string("A saved quest cannot be read and is dropped: ") + error.what());
				}
			}
		}
		Log::Info(_LogTag, Format::Fill("我的任务总数:{0}", Quests.size()));
	} catch (const std::exception& error) {
		Log::Error(_LogTag, error.what());
		Pelkan::EventLog::Instance().ReportException(_LogTag, "解析任务数据", std::current_exception());
	}

	// Adds this run to the saved count: 7 becomes 8, while an unusable count starts from the
	// fallback 1 and becomes 2.
	SetOpenGameTimes(OneMore(OpenGameTimes()));
	HasPurchaseVip = ExtensionHelper::Parse(dic, "HasPurchaseVip", false);
	if (!unusable.empty())
		Log::Warn(_LogTag, "The saved profile held values that cannot be used; they fell back to their defaults: " +
		                       Format::Join(unusable, ", "));

	std::vector<std::string> tools;
	for (const auto& [key, count] : FreeToolsTimes())
		tools.push_back(key + ":" + std::to_string(count));
	Log::Info(_LogTag,
	          Format::Fill("等级:{0},名言等级:{1},去广告:{2},金币:{3},分数:{4},打开次数:{5},累计消费:${6},最大单价:{7},"
	                       "免费道具次数:{8},看激励视频次数:{9},上次退出时间:{10},是否购买VIP:{11},其它:{12}",
	                       PassedLevel(), passedQuoteLevelNum, RemoveAds(), Coins(), GameScore(), OpenGameTimes(),
	                       Costs(), MaxPrice(), Format::Join(tools, ","), watchRewardAdTimes,
	                       Format::DateTimeText(LastQuitTime()), HasPurchaseVip, OtherInfoText(OtherInfo)));

	// Not JSON but the context's own comma-separated line, so it goes to LoadData and not through
	// ReadNestedRecord.
	std::string gameContextText = NestedText(dic, "GameContext");
	if (!gameContextText.empty())
		gameContext.LoadData(gameContextText);
	ReadNestedRecords(dic);
	return true;
}

// Adds to what the profile already holds: saved tools overwrite the entries of the same name,
// other tools keep their counts, and purchased ids join those present.
void UserInfo::ReadCounters(const Json& dic, std::vector<std::string>& unusable) {
	if (dic.contains("FreeToolsTimes") && dic["FreeToolsTimes"].is_object()) {
		const Json& tools = dic["FreeToolsTimes"];
		for (const auto& [key, value] : tools.items())
			FreeToolsTimes()[key] = ReadCounter(tools, key, 0, unusable);
	}
	std::string ids = ExtensionHelper::Parse(dic, "PurchasedGoodIds", std::string());
	for (const auto& id : Format::Split(ids, ','))
		PurchasedGoods().insert(id);
	if (dic.contains("PurchasedGoodIds")) {
		std::vector<std::string> goods(PurchasedGoods().begin(), PurchasedGoods().end());
		Log::Info(_LogTag, "已购买过的商品列表:" + Format::Join(goods, ","));
	}
}

// A broken nested record falls back to its default and is reported; the rest of the profile
// still loads, so saving stays on and the next save repairs the record.
void UserInfo::ReadNestedRecords(const Json& dic) {
	ReadNestedRecord(dic, "ToolContext", toolContext);
	// The second flag is raised only after a successful read, so a default or broken GuidContext
	// does not trigger it.
	if (ReadNestedRecord(dic, "GuidContext", guidContext) && guidContext.HasPlayDailyPuzzle)
		guidContext.HasTipPlayDailupuzzle = true;
}

// Returns true only when the record was replaced. Empty text or a JSON null returns false and
// leaves the record as it was, while a failure resets it to its default.
template <class Record>
bool UserInfo::ReadNestedRecord(const Json& dic, const char* key, Record& record) {
	std::string text = NestedText(dic, key);
	if (text.empty())
		return false;
	try {
		Json parsed = Pelkan::Json::JSon::Parse(text);
		if (parsed.is_null())
			return false;
		// get starts from a new Record, so members missing from the text take the type's defaults
		// and not the values held before. For ToolContext, from_json throws on a single bad count,
		// which sends the whole record to the catch below.
		record = parsed.get<Record>();
		Log::Info(_LogTag, text);
		return true;
	} catch (const std::exception&) {
		record = Record{};
		Pelkan::EventLog::Instance().ReportException(_LogTag, std::string("解析") + key, std::current_exception());
		return false;
	}
}

// The game context registers its event handlers before ParseData loads its saved line. A second
// call would register them again.
void UserInfo::Initial() {
	auto& saveManager = Pelkan::SaveManager::Instance();
	saveManager.Register(this);
	gameContext.Initial();
	ParseData(saveManager.LoadSave(this));
}

// Switches the profile to another account's progress in place, so references to the instance stay
// valid. Members not set here, such as toolContext, guidContext and MaxPrice, keep their current
// values.
void UserInfo::ResetUserInfo(const UserInfo& newInfo) {
	// Looks at this profile's own Facebook id, not at newInfo's, so the id must be set before the
	// call. Without one the flag becomes unset, which is distinct from false.
	if (FacebookId().empty())
		SetIsFirstLogin(std::nullopt);
	else
		SetIsFirstLogin(true);
	SetRateStar(0);
	isMusicOn = isSoundOn = isNotificationOn = true;
	SetRemoveAds(false);

	SetPassedLevel(newInfo.PassedLevel());
	SetCoins(newInfo.Coins());
	SetCosts(newInfo.Costs());
	SetGameScore(newInfo.GameScore());
	SetLastLoginTime(newInfo.LastLoginTime());
	SetHeadImage(newInfo.HeadImage());
	SetPurchasedGoods(newInfo.PurchasedGoods());
	OtherInfo = newInfo.OtherInfo.is_object() ? newInfo.OtherInfo : Json::object();
	Quests = newInfo.Quests;
	// The switch itself counts as an opening: 4 in newInfo becomes 5 here.
	SetOpenGameTimes(newInfo.OpenGameTimes() + 1);

	// The previous account's backup keys would otherwise restore its progress into this one.
	for (const auto& key : UserInfoEx::BackupKeys())
		Engine::PreferenceStore::DeleteKey(key);

	Log::Info(_LogTag, "重置用户数据");
	// Saves at once, after all members are set and the backup keys are gone, so the stored record
	// holds the new progress.
	Pelkan::SaveManager::Instance().Save();
	Log::Info(_LogTag, "[重置后的数据]" + ToString());
}

void UserInfo::ResetShowIntertistialTime() {
	Log::DebugLog(_LogTag, "重置展示插屏广告时间");
	// This time is not part of GetSaveData, so it lasts only until the process ends and starts
	// again from MinValue.
	lastShowInterstitalAdTime = DateTime::Now();
}

} // namespace Gridwell
