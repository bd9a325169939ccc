/*
 * Sets up a loaded profile on the device and carries its progress to and from two outside forms,
 * the text pairs of the local backup and the cloud record. The default set-up attaches new device
 * facts, starts an address lookup in the background, restores a backup into a profile without
 * progress, and only then fills the gaps with defaults. The cloud merge raises or completes fields
 * and ends with a save. Lists travel as comma-joined text, with tool counts as key:count, so the
 * writing and reading methods must keep the same format.
 */
#include "data/profile/UserInfoEx.h"

#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "core/framework/OtherItem.h"
#include "data/hub/CommHelper.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"
#include "platform/device/Device.h"
#include "platform/threading/Task.h"

#include <random>

namespace Gridwell {

using Pelkan::Log;
using Pelkan::Model::EnvironmentEntity;
namespace Format = Engine::Format;

namespace {

// Counted in code points, not bytes, so a name of 50 Chinese characters passes whole although it
// takes 150 bytes.
constexpr size_t MAX_DEVICE_NAME = 50;

bool IsAllowedInDeviceName(char32_t c) {
	// The range from '+' to '=' follows the character codes and so takes in the digits and , - . /
	// : ; < as well.
	if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '+' && c <= '='))
		return true;
	static const std::u32string extra = U" ,.;!?|'<>_@#$%\u3002\uFF1F\uFF1B\u2018\u201C\u201D\u2014\uFF01";
	return extra.find(c) != std::u32string::npos || (c >= 0x4E00 && c <= 0x9FA5);
}

// Decodes UTF-8; a malformed byte becomes U+FFFD, which the name filter then drops.
std::u32string DecodeUtf8(const std::string& text) {
	std::u32string out;
	for (size_t i = 0; i < text.size();) {
		unsigned char lead = static_cast<unsigned char>(text[i]);
		// The high bits of the first byte give the length of the sequence; 0 marks a byte that
		// cannot start one, such as a continuation byte.
		int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
		if (length == 0 || i + length > text.size()) {
			out.push_back(0xFFFD);
			i++;
			continue;
		}
		// The mask keeps the payload bits of the first byte, 0x0F for three bytes. E4 B8 AD gives
		// 4, then 0x138, then U+4E2D.
		char32_t c = length == 1 ? lead : lead & (0x7F >> length);
		bool valid = true;
		for (int k = 1; k < length; k++) {
			unsigned char next = static_cast<unsigned char>(text[i + k]);
			valid = valid && (next >> 6) == 0x2;
			c = (c << 6) | (next & 0x3F);
		}
		out.push_back(valid ? c : 0xFFFD);
		// After a broken sequence only one byte is skipped, so a valid character that starts
		// inside it is still found.
		i += valid ? length : 1;
	}
	return out;
}

// Picks the number of bytes by the size of the code point and puts six bits in each trailing byte.
// U+4E2D becomes E4 B8 AD, the reverse of the decoding above.
std::string EncodeUtf8(const std::u32string& text) {
	std::string out;
	for (char32_t c : text) {
		if (c < 0x80) {
			out += static_cast<char>(c);
		} else if (c < 0x800) {
			out += static_cast<char>(0xC0 | (c >> 6));
			out += static_cast<char>(0x80 | (c & 0x3F));
		} else if (c < 0x10000) {
			out += static_cast<char>(0xE0 | (c >> 12));
			out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
			out += static_cast<char>(0x80 | (c & 0x3F));
		} else {
			out += static_cast<char>(0xF0 | (c >> 18));
			out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
			out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
			out += static_cast<char>(0x80 | (c & 0x3F));
		}
	}
	return out;
}

std::string PairsText(const std::map<std::string, std::string>& pairs) {
	std::vector<std::string> texts;
	for (const auto& [key, value] : pairs)
		texts.push_back(key + ":" + value);
	return Format::Join(texts, ",");
}

std::shared_ptr<Pelkan::EventEntity> RecoveryEvent(const std::string& thirdCategory, const std::string& remark) {
	return CommHelper::CreateEventEntity("ServiceLoader", Pelkan::EventCategory::Feedback, "Recovery", thirdCategory,
	                                     remark, Pelkan::EventPriority::Normal);
}

} // namespace

std::string UserInfoEx::GetKey(const UserInfo& user) {
	return user.FacebookId().empty() ? user.UserId() : CommHelper::Getkey(AccountType::Facebook, user.FacebookId());
}

int UserInfoEx::GetFreeToolTimes(const UserInfo& userInfo, const std::string& toolType) {
	// Coins are kept in their own field; the "Coin" entry that the defaults add to the tool map is
	// not read here.
	if (toolType == "Coin")
		return userInfo.Coins();
	auto it = userInfo.FreeToolsTimes().find(toolType);
	return it == userInfo.FreeToolsTimes().end() ? 0 : it->second;
}

std::string UserInfoEx::CleanDeviceName(const std::string& raw) {
	std::u32string name = DecodeUtf8(raw);
	std::u32string cleaned;
	for (char32_t c : name)
		if (IsAllowedInDeviceName(c))
			cleaned.push_back(c);
	std::string result = EncodeUtf8(cleaned);
	// Filtering can only drop characters, so equal counts mean that nothing was removed. A
	// malformed byte counts as one character in name and thus shows up as a removal.
	if (cleaned.size() != name.size())
		Log::Info(_LogTag, "除去特殊字符后设备名称:" + raw + "-->" + result);
	else
		Log::Info(_LogTag, "设备名称不包含特殊字符");
	if (cleaned.size() > MAX_DEVICE_NAME) {
		Log::Info(_LogTag, "设备名[" + result + "]过长,截取前50字符");
		// Cutting before encoding keeps a multi-byte character from being split.
		result = EncodeUtf8(cleaned.substr(0, MAX_DEVICE_NAME));
	}
	return result;
}

const std::vector<std::string>& UserInfoEx::BackupKeys() {
	// These names must match the pairs in GetBackupData and the lookups in RestoreFromBackup; a
	// new backup value needs all three.
	static const std::vector<std::string> keys = {"PassedLevel",       "GameScore",      "Coins",
	                                              "FreeToolsTimes",    "HasPurchaseVip", "PassedQuoteLevelNum",
	                                              "DailyPuzzleHistory"};
	return keys;
}

std::map<std::string, std::string> UserInfoEx::GetBackupData(const UserInfo& userInfo) {
	if (userInfo.PassedLevel() <= 0)
		return {};
	std::vector<std::string> tools;
	for (const auto& [key, count] : userInfo.FreeToolsTimes())
		tools.push_back(key + ":" + std::to_string(count));
	std::vector<std::string> history;
	for (int number : userInfo.GameContext().DailyPuzzleHistory())
		history.push_back(std::to_string(number));
	return {
	    {"PassedLevel", std::to_string(userInfo.PassedLevel())},
	    {"GameScore", std::to_string(userInfo.GameScore())},
	    {"Coins", std::to_string(userInfo.Coins())},
	    {"FreeToolsTimes", Format::Join(tools, ",")},
	    {"HasPurchaseVip", Format::Bool(userInfo.HasPurchaseVip)},
	    {"PassedQuoteLevelNum", std::to_string(userInfo.PassedQuoteLevelNum())},
	    {"DailyPuzzleHistory", Format::Join(history, ",")},
	};
}

void UserInfoEx::SetUserDefaultInfo(UserInfo& userInfo) {
	std::string deviceName;
	try {
		deviceName = CleanDeviceName(Engine::Device::DeviceName());
	} catch (const std::exception& error) {
		Log::Error(_LogTag, std::string("处理设备名称发生异常:") + error.what());
	}

	// Each call makes a new object. A lookup started for an earlier one still points to that one
	// and cannot write its answer into this one.
	auto environment = std::make_shared<EnvironmentEntity>();
	environment->SetDeviceId(Engine::Device::UniqueId());
	environment->SetDeviceName(deviceName);
	environment->SetDeviceType(Engine::Device::Model());
	environment->SetOS(Engine::Device::OperatingSystem());
	environment->SetLanguage(Engine::Device::Language());
	environment->SetAppName(ConfigHelper::Instance().AppName());
	environment->SetPackageName(ConfigHelper::Instance().PackageName());
	Log::Info(_LogTag, "【设备信息】" + environment->ToString());
	environment->SetCountryCode(Engine::Device::Region());
	userInfo.SetEnvironmentInfo(environment);
	Log::Info(_LogTag, "CountryCode:" + environment->CountryCode());

	// A lookup that cannot be started is logged and must not stop the restore and the defaults
	// below.
	try {
		StartGeoIpLookup(environment);
	} catch (const std::exception& error) {
		Log::Error(_LogTag, error.what());
	}

	// Runs before the defaults: a successful restore raises the open count to at least 2, so the
	// initial coins below are not given on top, even when the backup held 0 coins.
	if (userInfo.OpenGameTimes() <= 1 && userInfo.PassedLevel() < 1)
		RestoreFromBackup(userInfo);

	if (userInfo.OpenGameTimes() <= 1 && userInfo.Coins() < 1)
		userInfo.SetCoins(ConfigHelper::Instance().InitialCoins);
	// Only missing keys get a zero, so counts that were loaded or restored stay.
	for (const auto& key : FreeToolKeys)
		if (userInfo.FreeToolsTimes().find(key) == userInfo.FreeToolsTimes().end())
			userInfo.FreeToolsTimes()[key] = 0;
	// Indexing by name throws on JSON values such as arrays or numbers, so anything but an object
	// is replaced first.
	if (!userInfo.OtherInfo.is_object())
		userInfo.OtherInfo = nlohmann::ordered_json::object();
	for (const auto& name : Pelkan::OtherItem::All)
		if (!userInfo.OtherInfo.contains(name))
			userInfo.OtherInfo[name] = 0;
	SetHeadImage(userInfo);
}

// The answer is handed to the main thread, so the profile is never written from the pool.
void UserInfoEx::StartGeoIpLookup(const std::shared_ptr<EnvironmentEntity>& environment) {
	// The task does not keep the facts alive. When they are gone by the time the answer reaches
	// the main thread, lock() gives nothing and the answer is dropped.
	std::weak_ptr<EnvironmentEntity> target = environment;
	// Read here on the main thread; without a configured service there is no lookup at all.
	std::string address = ConfigHelper::Instance().GeoIpUrl;
	if (address.empty())
		return;
	Engine::Task::Run([target, address](std::stop_token stop) {
		for (int failures = 0; failures < 3 && !stop.stop_requested();) {
			auto [success, ip, region] = CommHelper::GetIP(address);
			if (success) {
				// Named copies: clang 14 does not capture structured bindings.
				Pelkan::InvokeOnMainThread::Action([target, ip = ip, region = region]() {
					auto entity = target.lock();
					if (!entity)
						return;
					entity->SetIP(ip);
					entity->SetRegion(region);
					Log::Info(_LogTag, "IP:" + ip + ",Region:" + region);
				});
				return;
			}
			failures++;
			if (failures < 3)
				Log::Info(_LogTag, Format::Fill("第{0}次重试获取IP ...", failures));
			else
				Log::Info(_LogTag, "获取IP失败");
		}
	});
}

// Checks the backup before it writes: without a "PassedLevel", or with one that is negative or
// unreadable, the profile stays as it was and an event reports the content. Level 0 is accepted.
void UserInfoEx::RestoreFromBackup(UserInfo& userInfo) {
	auto backup = Pelkan::SaveManager::Instance().LoadImportantData(BackupKeys());
	if (backup.empty())
		return;
	Log::Info(_LogTag, "读取当前用户数据为空,但是检测到有备份的数据");
	auto& eventLog = Pelkan::EventLog::Instance();
	std::string content = PairsText(backup);
	auto text = [&](const char* key) { return backup.count(key) ? backup.at(key) : std::string(); };

	if (!backup.count("PassedLevel")) {
		auto event = RecoveryEvent("ErrorFormat", "数据不全");
		event->AddParameter("Content", content);
		eventLog.Info(event);
		return;
	}
	int level = Format::ParseInt(text("PassedLevel")).value_or(-1);
	if (level < 0) {
		Log::Error(_LogTag, "备份数据内容不正确," + content);
		auto event = RecoveryEvent("ErrorContent", "数据内容不正确");
		event->AddParameter("Content", content);
		eventLog.Info(event);
		return;
	}

	userInfo.SetPassedLevel(level);
	// IsFirstTimeOpen holds below 2, so a restored player does not count as new; a higher count is
	// kept.
	userInfo.SetOpenGameTimes(std::max(userInfo.OpenGameTimes(), 2));
	userInfo.SetGameScore(Format::ParseInt(text("GameScore")).value_or(0));
	// Coins that do not parse become 200, while the other numbers fall back to 0.
	userInfo.SetCoins(Format::ParseInt(text("Coins")).value_or(200));
	userInfo.HasPurchaseVip = Format::ParseBool(text("HasPurchaseVip")).value_or(false);
	userInfo.SetPassedQuoteLevelNum(Format::ParseInt(text("PassedQuoteLevelNum")).value_or(0));

	std::string tools = text("FreeToolsTimes");
	for (const auto& part : Format::Split(tools, ',')) {
		auto pieces = Format::Split(part, ':', true);
		// "Search:3,Bee" sets Search to 3 and skips Bee. Restored counts overwrite those in the
		// profile, and tools the backup does not name keep theirs.
		if (pieces.size() != 2)
			continue;
		if (auto count = Format::ParseInt(pieces[1]))
			userInfo.FreeToolsTimes()[pieces[0]] = *count;
	}
	std::string history = text("DailyPuzzleHistory");
	auto& daily = userInfo.GameContext().DailyPuzzleHistory();
	for (const auto& part : Format::Split(history, ',')) {
		auto number = Format::ParseInt(part);
		if (number && *number > 0)
			daily.insert(*number);
	}
	// A history means that the daily puzzle was played, so its hints are marked as done.
	if (!daily.empty()) {
		auto& guid = userInfo.GuidContext();
		guid.HasPlayDailyPuzzle = guid.HasTipPlayDailupuzzle = guid.HasShowExtraWordGuideInDailyPuzzle = true;
	}

	Log::Info(
	    _LogTag,
	    Format::Fill("从备份数据恢复,等级:{0},名言等级:{1},分数:{2},金币:{3},购买VIP:{4},道具:{5},每日挑战历史记录:{6}",
	                 level, userInfo.PassedQuoteLevelNum(), userInfo.GameScore(), userInfo.Coins(),
	                 userInfo.HasPurchaseVip, tools, history));
	auto event = RecoveryEvent("Success", "恢复数据成功");
	event->AddParameter("PassedQuoteLevelNum", userInfo.PassedQuoteLevelNum());
	event->AddParameter("BackupCoin", userInfo.Coins());
	event->AddParameter("BackupLevel", level);
	event->AddParameter("BackupScore", userInfo.GameScore());
	event->AddParameter("BackupTools", tools);
	eventLog.Info(event);
}

// For the costs and the open count the larger value wins. Name, image and rating come from the
// record only when the profile has none, which for the rating means 0.
void UserInfoEx::RenewUserInfo(UserInfo& userInfo, const Pelkan::FirebaseEntity& entity) {
	if (entity.Costs > userInfo.Costs())
		userInfo.SetCosts(entity.Costs);
	if (userInfo.HeadImage().empty())
		userInfo.SetHeadImage(entity.HeadImage);
	if (userInfo.RateStar() == 0)
		userInfo.SetRateStar(entity.MarkScore);
	if (userInfo.UserName().empty())
		userInfo.SetUserName(entity.Name);
	userInfo.SetOpenGameTimes(std::max(userInfo.OpenGameTimes(), entity.OpenGameTimes));
	auto& guid = userInfo.GuidContext();
	if (entity.RemoveAds) {
		guid.HasTipRemoveAds = true;
		CommHelper::RemoveAds();
	}
	if (!entity.PurchasedIds.empty()) {
		// The ids are in the profile before the product clean-up and the event run, so code that
		// reads it from there finds the merged purchases.
		for (const auto& id : Format::Split(entity.PurchasedIds, ','))
			userInfo.PurchasedGoods().insert(id);
		CommHelper::RemoveUnpurchasableProduct();
		Pelkan::EventManager::Instance().SendEvent("ProductInfoChanged");
	}
	auto& history = userInfo.GameContext().DailyPuzzleHistory();
	if (!entity.DailyPuzzleHistory.empty()) {
		for (const auto& part : Format::Split(entity.DailyPuzzleHistory, ',')) {
			auto number = Format::ParseInt(part);
			if (number && *number > 0)
				history.insert(*number);
		}
	}
	// The history tested here is the merged one, so puzzle numbers already in the profile count
	// too; the two guide flags below follow the record's flag alone.
	guid.HasPlayDailyPuzzle = entity.HasPlayDailyPuzzle || !history.empty();
	if (entity.HasPlayDailyPuzzle)
		guid.HasTipPlayDailupuzzle = guid.HasShowExtraWordGuideInDailyPuzzle = true;
	if (userInfo.PassedQuoteLevelNum() > 0)
		guid.HasTipPlayQuotes = guid.HasTipQuotesMapOperateGuide = true;
	// Uses the merged open count: 2 here and 5 in the record give 5, which is above 4 and closes
	// the basic guides. The level is the one the profile holds, as the record's is not taken here.
	if (userInfo.OpenGameTimes() > 4 || userInfo.PassedLevel() >= 80) {
		Log::Info(_LogTag, Format::Fill("通过的关卡:{0},打开次数:{1},将基础引导状态都置为true", userInfo.PassedLevel(),
		                                userInfo.OpenGameTimes()));
		guid.HasTipRemoveAds = guid.HasTipCollectCoinInGame = guid.ShowWatchAdInPlayPage = guid.HasFoundExtraWords =
		    guid.HasTipChangeTheme = guid.HasTipQuest = guid.HasTipCollectSystemReward = guid.HasTipLottery =
		        guid.HasGuideLotteryOperate = true;
	}
	Pelkan::SaveManager::Instance().Save();
	Log::Info(_LogTag, "更新了用户信息,更新后:" + userInfo.ToString());
}

Pelkan::FirebaseEntity UserInfoEx::ToFirebaseEntity(const UserInfo& user) {
	Pelkan::FirebaseEntity entity;
	entity.Id = GetKey(user);
	entity.Name = user.UserName();
	entity.AccountType = user.FacebookId().empty() ? AccountType::Anonymous : AccountType::Facebook;
	entity.PassedLevel = user.PassedLevel();
	entity.PassedQuoteLevelNum = user.PassedQuoteLevelNum();
	entity.Coins = user.Coins();
	entity.GameScore = user.GameScore();
	entity.OpenGameTimes = user.OpenGameTimes();
	entity.HeadImage = user.HeadImage();
	entity.LastLoginTime = user.LastLoginTime();
	entity.MarkScore = user.RateStar();
	entity.RemoveAds = user.RemoveAds();
	entity.LastOpenTime = user.OpenTime();
	entity.Costs = user.Costs();
	entity.PurchasedIds =
	    Format::Join(std::vector<std::string>(user.PurchasedGoods().begin(), user.PurchasedGoods().end()), ",");
	entity.HasPlayDailyPuzzle = user.GuidContext().HasPlayDailyPuzzle;
	std::vector<std::string> tools;
	for (const auto& [key, count] : user.FreeToolsTimes())
		tools.push_back(key + ":" + std::to_string(count));
	// The tool counts travel in Remark as key:count text; RenewUserInfo does not read them back.
	entity.Remark = Format::Join(tools, ",");
	std::vector<std::string> history;
	for (int number : user.GameContext().DailyPuzzleHistory())
		history.push_back(std::to_string(number));
	entity.DailyPuzzleHistory = Format::Join(history, ",");
	return entity;
}

// An empty image takes the Facebook one, else a random built-in one. A built-in name is checked
// against the current list, and other images are left alone. Without a list an unknown built-in
// name stays, as there is nothing to pick from.
void UserInfoEx::SetHeadImage(UserInfo& userInfo) {
	std::vector<std::string> inner = InnerHeadImages ? InnerHeadImages() : std::vector<std::string>();
	auto pickRandom = [&]() {
		if (inner.empty())
			return;
		static std::mt19937 random{std::random_device{}()};
		// Both bounds are inclusive, hence the size minus one; the empty check above keeps that
		// from wrapping round to a huge number.
		std::uniform_int_distribution<size_t> pick(0, inner.size() - 1);
		userInfo.SetHeadImage(inner[pick(random)]);
		Log::Info(_LogTag, "设置缺省图像:" + userInfo.HeadImage());
	};
	const std::string& head = userInfo.HeadImage();
	if (head.empty()) {
		if (!userInfo.FacebookHeadImage().empty())
			userInfo.SetHeadImage(userInfo.FacebookHeadImage());
		else
			pickRandom();
	} else if (Format::StartsWith(head, ResPath::InnerHeadImageNamePrefix)) {
		if (std::find(inner.begin(), inner.end(), head) != inner.end()) {
			Log::Info(_LogTag, "图像[" + head + "]有效");
		} else {
			Log::Warn(_LogTag, "图像[" + head + "]无效");
			pickRandom();
		}
	}
}

} // namespace Gridwell
