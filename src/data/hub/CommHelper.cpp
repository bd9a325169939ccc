/*
 * Gathers small operations built on the game's singletons: clocks, music, analytics events,
 * feedback mail, rating, geo-IP lookup, account keys and random draws. Steps that belong to higher
 * layers are reached through DataHooks and skipped while their slot is unset. What must last
 * between calls is kept elsewhere, such as the current track's id in GameDataHelper and the ad
 * flag in UserInfo. The sound manager and the frame-rate meter may be absent, so they are tested
 * before use.
 */
#include "data/hub/CommHelper.h"

#include "core/diagnostics/FPSScript.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "core/framework/SoundManager.h"
#include "data/hooks/DataHooks.h"
#include "data/hub/AndroidTool.h"
#include "data/levels/GameDataHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/GameContext.h"
#include "data/settings/ResPath.h"
#include "online/http/IHttpHelper.h"
#include "platform/base/Format.h"
#include "platform/device/Device.h"
#include "progression/social/IRate.h"

#include <nlohmann/json.hpp>

#include <random>
#include <stdexcept>

namespace Gridwell {

using Engine::DateTime;
using Pelkan::Log;
namespace Format = Engine::Format;

DateTime CommHelper::LocalToday() {
	return DateTime::Today();
}

// Today and Now are in UTC, LocalToday and LocalNow in the device's zone, so the dates can differ.
// At 08:00 on 5 May in UTC+9, LocalToday gives 5 May but Today gives 4 May. Do not mix the pairs
// in one comparison.
DateTime CommHelper::Today() {
	return DateTime::UtcNow().Date();
}

DateTime CommHelper::Now() {
	return DateTime::UtcNow();
}

DateTime CommHelper::LocalNow() {
	return DateTime::Now();
}

void CommHelper::RemoveAds() {
	auto& user = UserInfo::Instance();
	if (user.RemoveAds()) {
		Log::Info(_LogTag, "广告已去除");
		return;
	}
	// The flag is set before the save, so the saved profile holds it, and before the event, so
	// listeners already see it. It also turns later calls into a log line.
	user.SetRemoveAds(true);
	if (DataHooks::RemoveAdsOfAdLayer)
		DataHooks::RemoveAdsOfAdLayer();
	Pelkan::SaveManager::Instance().Save();
	Pelkan::EventManager::Instance().SendEvent("RemoveAds");
}

void CommHelper::RemoveUnpurchasableProduct() {
	Log::Info(_LogTag, "正在从列表移除不可购买的商品..");
	if (DataHooks::RemoveUnpurchasableProductOfCatalogue)
		DataHooks::RemoveUnpurchasableProductOfCatalogue();
}

void CommHelper::PlayAudio(const std::string& clipId) {
	if (clipId.empty() || !Pelkan::SoundManager::Exists())
		return;
	Pelkan::SoundManager::Instance()->Play(clipId);
}

void CommHelper::ChangeBackgroundMusic(const std::string& pageId) {
	std::string id;
	if (pageId == "Game") {
		const auto& tracks = ResPath::GamePageBackgroundMusic;
		std::optional<int> level =
		    DataHooks::CurrentNormalLevelNumber ? DataHooks::CurrentNormalLevelNumber() : std::nullopt;
		// With 3 tracks, level 4 gives (4 - 1) % 3 = 0, the first track; level 0 gives -1 % 3 =
		// -1, then -1 + 3 = 2, the third. Without a level the first track plays. The list needs at
		// least one track, for the modulo as well as for front().
		int count = static_cast<int>(tracks.size());
		// Level numbers start at 1; a number below it still picks a valid track.
		id = level ? tracks[((*level - 1) % count + count) % count] : tracks.front();
	} else if (pageId == "Home") {
		id = ResPath::HomePageBackgroudMusic;
	} else if (pageId == "LevelCompletePage") {
		id = ResPath::LevelCompletedMusic;
	} else {
		return;
	}
	// Reached only with an id chosen above; an unknown page has already returned, leaving the
	// music alone.
	ChangeBackgroundMusicById(id);
}

void CommHelper::ChangeBackgroundMusicById(const std::string& id) {
	auto& data = GameDataHelper::Instance();
	if (id == data.CurrentBackgroundMusicId)
		return;
	Log::DebugLog(_LogTag, "背景音乐切换:" + data.CurrentBackgroundMusicId + "-->" + id);
	auto* sound = Pelkan::SoundManager::Exists() ? Pelkan::SoundManager::Instance() : nullptr;
	// The old clip is stopped before the id is overwritten, since that field is what names the
	// clip to stop.
	if (sound && !data.CurrentBackgroundMusicId.empty())
		sound->Stop(data.CurrentBackgroundMusicId);
	// Recorded with or without a sound manager, so the id states the chosen track, not that it can
	// be heard.
	data.CurrentBackgroundMusicId = id;
	if (sound)
		sound->Play(id, true, 0);
}

std::shared_ptr<Pelkan::EventEntity>
CommHelper::CreateEventEntity(const std::string& module, Pelkan::EventCategory category, const std::string& subCategory,
                              const std::string& thirdCategory, const std::string& remark,
                              Pelkan::EventPriority priority) {
	auto entity = std::make_shared<Pelkan::EventEntity>();
	entity->EventPriority = priority;
	entity->EventCategory = category;
	entity->SubCategory = subCategory;
	entity->ThirdCategory = thirdCategory;
	entity->Remark = remark;
	const auto& user = UserInfo::Instance();
	entity->UserId = user.UserId();
	entity->Module = module;
	// Without a meter CurrentFps gives 0, so the parameter is present in either case.
	entity->AddParameter("FPS", CurrentFps());
	if (!user.FacebookId().empty())
		entity->AddParameter("FacebookId", user.FacebookId());
	return entity;
}

void CommHelper::SendEmial(const std::string&, const std::string& content) {
	const auto& user = UserInfo::Instance();
	// A default entity stands in for missing environment info, so the calls below have an object
	// to read from.
	auto environment =
	    user.EnvironmentInfo() ? user.EnvironmentInfo() : std::make_shared<Pelkan::Model::EnvironmentEntity>();
	const std::string version = Pelkan::Model::GameContext::Instance().AppVersion();
	std::string subject = ConfigHelper::Instance().AppName() + "(" + version + ") " + environment->DeviceName() + " " +
	                      environment->OSVersion();
	std::string body = content;
	// Text from the caller is sent as it is. Only empty content gets the support details, and the
	// three blank lines ahead of them leave room for the player's own words.
	if (body.empty()) {
		const std::string rule(47, '-');
		for (const std::string& line :
		     {std::string(), std::string(), std::string(),
		      std::string("***Please don't delete the infomation below.***"), rule, "User Id:" + user.UserId(),
		      "DeviceId:" + environment->DeviceId(), "OS:" + environment->OS(), "Version:" + version,
		      "Language:" + environment->Language(), rule,
		      std::string("***Please don't delete the infomation above.***")})
			body += line + "\n";
	}
	// Both parts are encoded, so a "&" or "#" in them cannot cut the link or add parameters.
	Engine::Device::OpenUrl("mailto:" + ConfigHelper::Instance().FeedBackEmail +
	                        "?subject=" + Format::PercentEncode(subject) + "&body=" + Format::PercentEncode(body));
}

void CommHelper::OpenAppMarket(bool inApp, std::function<void()> completion) {
	Log::Info(_LogTag, Format::Fill("应用内评分:{0}", inApp));
	const auto& environment = UserInfo::Instance().EnvironmentInfo();
	std::string packageName = environment ? environment->PackageName() : "";
	try {
		// A missing plug-in is thrown as an exception so that it takes the same fallback as a
		// plug-in that fails in Do.
		IRate* rate = IRate::Current();
		if (!rate)
			throw std::runtime_error("no rating plug-in");
		rate->Do(inApp, completion);
	} catch (const std::exception&) {
		Engine::Device::OpenUrl("market://details?id=" + packageName);
		// current_exception() yields the failure only while the handler runs, so this call must
		// stay inside the catch.
		Pelkan::EventLog::Instance().ReportException(_LogTag, "跳转到应用商店", std::current_exception());
		if (completion)
			completion();
	}
}

// The comparison is exact: "huawei" matches, "Huawei" and the desktop's "desktop" do not. A
// failure of the bridge is reported and counts as no.
bool CommHelper::IsHuaWeiChannel() {
	try {
		std::string channel = Pelkan::AndroidTool::GetAppChannel();
		return !channel.empty() && channel == "huawei";
	} catch (const std::exception&) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "获取应用渠道", std::current_exception());
		return false;
	}
}

float CommHelper::CurrentFps() {
	Pelkan::FPSScript* meter = Pelkan::FPSScript::Exists() ? Pelkan::FPSScript::Instance() : nullptr;
	return meter ? meter->FPS : 0.0f;
}

std::tuple<bool, std::string, std::string> CommHelper::GetIP(const std::string& address) {
	auto* client = Pelkan::IHttpHelper::Current();
	if (!client || address.empty())
		return {false, "", ""};
	// get() blocks the calling thread until the reply or the failure is there, which is why this
	// must not run on the main thread.
	Pelkan::ResultEntity result = client->RequestAsync(address, std::nullopt, "GET", {}, GEO_IP_TIMEOUT_SECONDS).get();
	if (!result.Success || result.Data.empty())
		return {false, "", ""};
	// A reply that is not JSON throws to the caller, which ends the lookup.
	TT1 answer = ReadGeoIpReply(result.Data);
	// True means that a JSON object arrived, not that both texts are filled: a member missing from
	// the reply is returned as empty text.
	return {true, answer.ip, answer.countryCode};
}

CommHelper::TT1 CommHelper::ReadGeoIpReply(const std::string& text) {
	auto reply = Pelkan::Json::JSon::Parse<nlohmann::json>(text);
	if (!reply.is_object())
		throw std::invalid_argument("the geo-IP reply is not a JSON object");
	// A member that is absent or not a string, such as "ip": 7, becomes empty text instead of an
	// exception, so only the reply's outer shape can fail here.
	auto member = [&](const char* key) {
		auto found = reply.find(key);
		return found != reply.end() && found->is_string() ? found->get<std::string>() : std::string();
	};
	return TT1{member("ip"), member("countryCode"), member("countryName"), member("cityName")};
}

// Weekday 0 is Sunday. On a Wednesday (3) the coming Sunday is 7 - 3 = 4 days away, so n = 1 gives
// 11 days ahead; a negative n goes back by weeks.
DateTime CommHelper::GetSunDay(int n) {
	DateTime today = Today();
	int weekday = today.DayOfWeek();
	DateTime coming = weekday == 0 ? today : today.AddDays(7 - weekday);
	return coming.AddDays(7.0 * n);
}

// ParseKey undoes this: for Facebook "42" becomes "fb_42" and back. The prefix is added without a
// look at the id, so pass the bare id; a second call would give "fb_fb_42".
std::string CommHelper::Getkey(AccountType accountType, const std::string& id) {
	return accountType == AccountType::Facebook ? "fb_" + id : id;
}

// The 3 is the length of "fb_". A key without that prefix, or of another account type, comes back
// unchanged.
std::string CommHelper::ParseKey(AccountType accountType, const std::string& key) {
	return accountType == AccountType::Facebook && Format::StartsWith(key, "fb_") ? key.substr(3) : key;
}

std::string CommHelper::GetMonthShortName(int month) {
	static const char* const NAMES[] = {"Jan", "Feb", "Mar",  "Apr", "May", "Jun",
	                                    "Jul", "Aug", "Sept", "Oct", "Nov", "Dec"};
	return month >= 1 && month <= 12 ? NAMES[month - 1] : "";
}

std::string CommHelper::MyEscapeURL(const std::string& text) {
	return Format::PercentEncode(text);
}

std::set<int> CommHelper::Random(int minimum, int maximum, int count) {
	std::set<int> drawn;
	if (maximum <= minimum)
		return drawn;
	// More draws than the range holds would never end.
	int64_t available = static_cast<int64_t>(maximum) - minimum;
	// Random(1, 5, 10) has 5 - 1 = 4 values to offer, so it returns 1, 2, 3 and 4. A negative
	// count becomes 0 and gives an empty set. The subtraction is done in 64 bits because a range
	// from far below zero to far above it would overflow an int.
	size_t wanted = static_cast<size_t>(std::min<int64_t>(std::max(count, 0), available));
	// Seeded once and shared by later calls, so each call continues the same sequence.
	static std::mt19937 random{std::random_device{}()};
	std::uniform_int_distribution<int> pick(minimum, maximum - 1);
	// The set ignores a repeated number, so the loop draws until enough distinct ones are in. The
	// result is in ascending order; the order of drawing is lost.
	while (drawn.size() < wanted)
		drawn.insert(pick(random));
	return drawn;
}

} // namespace Gridwell
