/*
 * Drives the start of the game: it switches saving off, loads settings and profile, settles the
 * user id, starts the ads, the game controller and the feature managers, and ends with the upgrade
 * and social login rules. Awake and Start prepare the controllers, then the routine Initial runs
 * the steps in order over several frames and reports progress between them. Steps run through
 * Guarded or AwaitGuarded, so a failing one is reported and the next still runs. Later steps read
 * the ConfigHelper and UserInfo singletons filled by the first, which is why the order matters.
 */
#include "app/ServiceLoader.h"

#include "app/AppUpgradeAdapter.h"
#include "app/ExterSDKHelper.h"
#include "app/GameController.h"
#include "app/SocialAccount.h"
#include "app/UIController.h"
#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/ExtensionHelper.h"
#include "core/framework/Log.h"
#include "core/framework/SoundManager.h"
#include "core/pages/LoaderHelper.h"
#include "data/cache/CacheHelper.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/profile/UserInfoEx.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/GameContext.h"
#include "data/settings/ResPath.h"
#include "economy/ads/MobileAdsHelper.h"
#include "economy/store/GiftPackageManager.h"
#include "economy/store/PiggyBankManager.h"
#include "online/cloud/FireBaseManager.h"
#include "online/social/FacebookAccount.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/base/Format.h"
#include "platform/base/Guid.h"
#include "platform/resources/Resources.h"
#include "play/game/ExtensionMethod.h"
#include "progression/quests/QuestsManager.h"
#include "progression/tournament/GroupLeaderboardManager.h"

#include <algorithm>
#include <filesystem>

namespace Gridwell {

namespace Format = Engine::Format;
using Engine::DateTime;
using Pelkan::Log;

namespace {

// Call it only from inside a catch block: std::current_exception is null anywhere else, and the
// report would carry no exception.
void Report(const std::string& title) {
	Pelkan::EventLog::Instance().ReportException(ServiceLoader::LogTag, title, std::current_exception());
}

// Writes the tool counts as key:count pairs joined by commas, for example "1:3,2:0", and an empty
// text when there are none. The backup and the open-app event share this format.
std::string FreeToolsText(const UserInfo& user) {
	std::vector<std::string> pairs;
	for (const auto& [key, count] : user.FreeToolsTimes())
		pairs.push_back(Format::Fill("{0}:{1}", key, count));
	return Format::Join(pairs, ",");
}

} // namespace

// An id is refused when, dashes aside, it consists only of 0 or only of f. "00-00" and "ff-ff" are
// refused, while "0f-0f" passes because neither character covers it alone. An empty id is refused
// too, since all_of is true for an empty range.
bool ServiceLoader::IsRefusedAdvertiserId(const std::string& id) {
	auto onlyOf = [&id](char allowed) {
		return std::all_of(id.begin(), id.end(), [allowed](char c) { return c == '-' || c == allowed; });
	};
	return onlyOf('0') || onlyOf('f');
}

std::optional<Pelkan::SaveManager::BackupData> ServiceLoader::BackupKeys() {
	const UserInfo& user = UserInfo::Instance();
	Pelkan::SaveManager::BackupData data;
	// A profile without a passed level gives an empty map and not nullopt, so the caller still
	// receives a value.
	if (user.PassedLevel() <= 0)
		return data;
	std::vector<std::string> history;
	for (int number : user.GameContext().DailyPuzzleHistory())
		history.push_back(std::to_string(number));
	data["PassedLevel"] = std::to_string(user.PassedLevel());
	data["GameScore"] = std::to_string(user.GameScore());
	data["Coins"] = std::to_string(user.Coins());
	data["FreeToolsTimes"] = FreeToolsText(user);
	data["HasPurchaseVip"] = Format::Bool(user.HasPurchaseVip);
	data["PassedQuoteLevelNum"] = std::to_string(user.PassedQuoteLevelNum());
	data["DailyPuzzleHistory"] = Format::Join(history, ",");
	return data;
}

// Creation hook: replaces the base's and runs before any first frame.
void ServiceLoader::Awake() {
	// Saving stays off until LoadProfile turns it on again. Otherwise a save in between could
	// write a profile that has not been read yet over the stored one.
	Pelkan::SaveManager::Instance().SetEnableSave(false);
	if (GameController* controller = GameController::Instance())
		controller->AfterAwake();
	if (UIController* ui = UIController::Instance())
		ui->AfterAwake();
}

void ServiceLoader::Start() {
	ExterSDKHelper::Instance().Initial();
	if (UIController* ui = UIController::Instance())
		ui->BeforeStart();
	StartCoroutine(Initial());
}

// Tells the optional listener and the loader bar, then gives up one frame so that the new value
// can be drawn before the next step blocks the thread.
Engine::Routine ServiceLoader::AddProgress(float destionValue) {
	if (ProgressReported)
		ProgressReported(destionValue);
	Pelkan::LoaderHelper::RenewProgress(destionValue);
	co_await Engine::Wait::NextFrame();
}

// Covers only what the step does before it returns. An exception thrown in a later frame of a
// routine does not pass through here, which is why routines go through AwaitGuarded.
bool ServiceLoader::Guarded(const std::string& title, const std::function<void()>& step) {
	try {
		step();
		return true;
	} catch (...) {
		// Left unguarded the routine would end here with the loader up; the game goes on to Home.
		Report(title);
		return false;
	}
}

// The wait keeps a pointer to the handle across frames, so steps has to be a container that leaves
// its elements in place as it grows. The start function is taken by value so that the routine owns
// its copy while suspended.
Engine::Routine ServiceLoader::AwaitGuarded(std::function<Engine::Routine()> start) {
	// A routine that throws is stopped and reported by the engine; the driver goes on once it ended.
	Engine::RoutineHandle* handle = &steps.emplace_back();
	*handle = StartCoroutine(start());
	co_await Engine::Wait::Until([handle] { return !handle->IsRunning(); });
}

// The progress values are 0.2, 0.35, 0.5 and 0.8; the last part of the bar is not reported from
// here. Keep the order of the steps: the id check needs the loaded profile, and the feature
// managers need the settings.
Engine::Routine ServiceLoader::Initial() {
	co_await AddProgress(0.2f);

	Guarded("初始化服务", [this] { StepServicesAndProfile(); });
	co_await AddProgress(0.35f);

	// Checked only after the profile has been read, so that a stored id is kept and not replaced
	// by a new one.
	if (UserInfo::Instance().UserId().empty())
		co_await AwaitGuarded([this] { return CheckUserId(); });
	Guarded("初始化广告", [this] { InitialAds(); });
	co_await AddProgress(0.5f);

	Guarded("加载游戏存档", [] {
		if (GameController* controller = GameController::Instance())
			controller->LoadData();
	});
	co_await AddProgress(0.8f);

	Guarded("初始化功能模块", [this] { StepFeatureManagers(); });
	if (GameController* controller = GameController::Instance()) {
		// Kept on the driver rather than in this frame: the wait reads it from the driver.
		Guarded("初始化游戏控制器", [this, controller] { gameControllerInitial = controller->Initial(); });
		// The steps below start once the controller's own routine has ended, whether or not it
		// succeeded.
		co_await Engine::Wait::Until([this] { return !gameControllerInitial.IsRunning(); });
	}

	co_await AwaitGuarded([this] { return InitialGoogleAPI(); });

	// Each closing step has a guard of its own, so a failure in one does not keep the others from
	// running.
	Guarded("初始化完成后处理", [this] { AfterInitial(); });
	Guarded("版本升级处理", [this] { AppUpgradeRule(); });
	Guarded("社交账号登录", [this] { SocialLoginRule(); });
}

void ServiceLoader::StepServicesAndProfile() {
	// The listeners go in first, so that events and exceptions raised by the following steps
	// already find them.
	InstallTelemetry();
	auto& saveManager = Pelkan::SaveManager::Instance();
	saveManager.GetDataFun = &ServiceLoader::BackupKeys;
	ReadAppConfig();
	ConfigHelper& config = ConfigHelper::Instance();
	config.Initial([](const std::string& path) { return Engine::Resources::LoadAudioClip(path); });
	LoadProfile();
	// The score counters are built before the profile is read: they take its score now.
	Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::ScoreChanged(),
	                                           Engine::MakeArgs(UserInfo::Instance().GameScore()));
	if (Pelkan::SoundManager* sound = Pelkan::SoundManager::Instance()) {
		// The music and sound switches are handed over as functions, not as values, so a change in
		// the profile can take effect without initializing the sound again.
		sound->Initial(
		    config.SoundList, [] { return UserInfo::Instance().IsMusicOn(); },
		    [] { return UserInfo::Instance().IsSoundOn(); });
	}
	AppUpgradeAdapter::Instance().CheckProduct();
	GiftPackageManager::Instance().Initial(config.ProductList);
	AppUpgradeAdapter::Instance().ChristmasGift();
	CommHelper::RemoveUnpurchasableProduct();
	// The callback may fire long after this step, so it looks the loader up again instead of
	// capturing it, and skips the remote settings when there is none.
	FireBaseManager::Instance().InitialCompletedAcion.Add(Engine::Delegate<>(std::function<void()>([] {
		FireBaseManager::Instance().CheckMyInfo();
		if (ServiceLoader* loader = ServiceLoader::Instance())
			loader->GetRemoteAppConfig();
	})));
}

// Reads the profile through ProfileLoader when one is set, otherwise through UserInfo itself. The
// inner try replaces an unreadable profile with a fresh one; the outer one catches a failure of
// that recovery or of the defaults. Saving is on again whichever way this ends.
void ServiceLoader::LoadProfile() {
	auto& saveManager = Pelkan::SaveManager::Instance();
	UserInfo& user = UserInfo::Instance();
	try {
		try {
			if (ProfileLoader)
				ProfileLoader();
			else
				user.Initial();
		} catch (...) {
			Report("初始化用户数据");
			// Saving stays on: the unreadable file is kept beside the new one, and the session is not lost.
			MoveUnreadableSaveAside();
			// A fresh profile's record puts back every member a partial read may have set.
			user.Quests.clear();
			// The values come from a temporary UserInfo and are parsed into the existing
			// singleton, so references to it held elsewhere stay valid.
			user.ParseData(UserInfo().GetSaveData());
			user.SetOpenGameTimes(1);
			saveManager.Register(&user);
		}
		// Comes after the recovery, so the unreadable file has been put aside before any save can
		// write over it.
		saveManager.SetEnableSave(true);
		UserInfoEx::SetUserDefaultInfo(user);
	} catch (...) {
		Report("初始化用户数据");
		// Without this, a failed recovery would leave saving off, as Awake set it, for the whole
		// session.
		saveManager.SetEnableSave(true);
	}
}

void ServiceLoader::MoveUnreadableSaveAside() {
	std::optional<std::filesystem::path> aside = Pelkan::SaveManager::Instance().KeepUnreadableFile();
	if (aside)
		Log::Warn(LogTag, "The saved profile could not be read; the profile was reset, the save file is kept as " +
		                      aside->string());
}

// Waits for the advertiser id to become available, asking up to 20 times with 0.25 s after each
// failure, so 5 s at most. The id found here is only a signal to stop waiting; SetUserId asks the
// source again and decides what to use.
Engine::Routine ServiceLoader::CheckUserId() {
	Log::Info(LogTag, "用户ID为空,正在生成ID...");
	for (int attempt = 1;; ++attempt) {
		std::string id = Format::Trim(AdvertiserIdSource ? AdvertiserIdSource()
		                                                 : Pelkan::Ads::MobileAdsHelper::Instance().AdvertiserId());
		if (!id.empty())
			break;
		Log::Info(LogTag, Format::Fill("获取广告ID失败,正在进行第{0}次尝试...", attempt));
		co_await Engine::Wait::Seconds(0.25);
		if (attempt >= 20)
			break;
	}
	co_await Engine::Wait::NextFrame();
	SetUserId();
}

// Tries the advertiser id, then the device id, then a new GUID, each only while the user id is
// still empty. The GUID needs no outside source, so the chain does not depend on what the device
// provides.
void ServiceLoader::SetUserId() {
	UserInfo& user = UserInfo::Instance();
	std::string id = Format::Trim(AdvertiserIdSource ? AdvertiserIdSource()
	                                                 : Pelkan::Ads::MobileAdsHelper::Instance().AdvertiserId());
	Log::Info(LogTag, "获取的广告ID:" + id);
	if (!id.empty()) {
		// A refused id is not stored, which leaves the user id empty and lets the fallbacks below
		// take over.
		if (IsRefusedAdvertiserId(id))
			Log::Info(LogTag, "获取广告ID失败");
		else
			user.SetUserId(id);
	}
	if (user.UserId().empty()) {
		Log::Info(LogTag, "正在尝试使用设备标识符作为用户ID...");
		if (user.EnvironmentInfo())
			user.SetUserId(user.EnvironmentInfo()->DeviceId());
	}
	if (user.UserId().empty()) {
		Log::Info(LogTag, "设备标识符获取为空,生成GUID作为用户ID");
		user.SetUserId(Engine::Guid::NewGuid().ToString());
	}
	Log::Info(LogTag, "当前用户ID为:" + user.UserId());
}

void ServiceLoader::StepFeatureManagers() {
	ConfigHelper& config = ConfigHelper::Instance();
	PiggyBankManager::Instance().Initial(PiggyBankParameters{config.ShowPiggyBankMinLevel, config.PiggyBankCoinPerLevel,
	                                                         config.PiggyBankMaxCoins, ResPath::PiggyBankProductId});
	// Before the configured date the leaderboard manager is not initialized at all; there is no
	// later check here, so the feature then waits for another start of the game.
	if (CommHelper::Now() >= config.DisplayLeaderboardDate) {
		GroupLeaderboardManager::Instance().Initial(
		    GroupLeaderboardParameters{config.GroupLeaderboardStartLevel, config.GroupLeaderboardValidTime,
		                               config.GroupLeaderboardTotalUsers, config.GroupLeaderboardRenewInterval});
	} else {
		Log::Info(LogTag, "分组排行榜功能已关闭");
	}
	if (config.EnableQuests) {
		ExtensionMethod::Start(QuestsManager::Instance());
	} else {
		Log::Info(LogTag, "任务功能已关闭");
	}
	Pelkan::AccountConfig account;
	account.PictureWidth = config.DefaultHeadImageWidth();
	account.PictureHeight = config.DefaultHeadImageHeight();
	account.ItemCountPerRequest = config.ItemCountPerRequest();
	account.NeedPermissons.push_back("public_profile");
	account.NeedPermissons.push_back("email");
	auto& facebook = Pelkan::FacebookAccount::Instance();
	facebook.AutoReportPurchaseEvent = config.FBAutoReportPurchaseEvent;
	// The handler is added before Initial, so a login reported during the initialization is not
	// missed. Every run of this step adds another handler, so it should run once per session.
	facebook.OnLoginSuccess.Add(Engine::Delegate<>(std::function<void()>([] { SocialAccount::GetMyFacebookInfo(); })));
	Engine::SocialSdk::Instance().SetGraphUrl(config.SocialGraphUrl);
	facebook.Initial(nullptr, account);
}

// Acts only when a previous version is recorded and differs from the current one; a first start
// has none and returns early. It reports the upgrade and deletes the stored settings file.
// ReadAppConfig has already run by now, so the deletion counts only for later reads.
void ServiceLoader::AppUpgradeRule() {
	const UserInfo& user = UserInfo::Instance();
	const std::string& last = user.LastAppVersion();
	const std::string& current = Pelkan::Model::GameContext::Instance().AppVersion();
	if (last.empty() || last == current)
		return;
	Pelkan::EventLog::Instance().Info(
	    CommHelper::CreateEventEntity(LogTag, Pelkan::EventCategory::Feedback, "AppUpgrade", current,
	                                  "从" + last + "升级到" + current, Pelkan::EventPriority::Normal));
	// Has its own catch so that a file that cannot be removed is reported under a title of its
	// own.
	try {
		const std::filesystem::path path = ResPath::AppConfigFileFullName();
		if (std::filesystem::exists(path)) {
			std::filesystem::remove(path);
			Log::Info(LogTag, "删除配置文件[" + path.string() + "]成功");
		}
	} catch (...) {
		Report("版本升级删除配置文件");
	}
}

void ServiceLoader::SocialLoginRule() {
	UserInfo& user = UserInfo::Instance();
	if (!user.HasLogin())
		return;
	const auto& last = user.LastLoginTime();
	// A missing login time goes to the new login as well. Taking LocalToday as midnight, a login
	// at noon on the 1st is 19.5 days old on the 21st and still counts, but 20.5 days old on the
	// 22nd and is renewed.
	if (last && (CommHelper::LocalToday() - *last).TotalDays() <= 20.0) {
		user.SetLoginSuccess(true);
		user.SetIsFirstLogin(false);
		// Raises the login event without a real login, which runs the handler added in
		// StepFeatureManagers and fetches the account's data. The flags are set first so that the
		// handlers see the user as logged in.
		Pelkan::FacebookAccount::Instance().OnLoginSuccess.Invoke();
		Log::Info(LogTag, "上次登陆facebook时间:" + Format::DateTimeText(*last));
	} else {
		Log::Info(LogTag, "距离上次登陆时间超出20天,重新自动登陆");
		SocialAccount::LoginFaceBook(true, nullptr, nullptr);
	}
}

void ServiceLoader::LogOpenApp() {
	const UserInfo& user = UserInfo::Instance();
	const auto& environment = user.EnvironmentInfo();
	// The date is taken from the open time as it stands, the OpenTime parameter from its UTC form,
	// so the two can name different days. At UTC+8, opening at 01:00 on the 2nd gives the date of
	// the 2nd and an OpenTime of 17:00 on the 1st.
	const std::string openDate = Format::DateText(user.OpenTime());
	const std::string openTimeUtc = Format::DateTimeText(user.OpenTime().ToUniversalTime());
	std::shared_ptr<Pelkan::EventEntity> entity;
	if (user.IsFirstTimeOpen()) {
		entity = CommHelper::CreateEventEntity(LogTag, Pelkan::EventCategory::FistOpen, openDate, "", "首次打开APP",
		                                       Pelkan::EventPriority::Normal);
		entity->AddParameter("OpenTime", openTimeUtc);
		// The environment may be null; the event is then sent without the device parameters.
		if (environment) {
			entity->AddParameter("DeviceId", environment->DeviceId());
			entity->AddParameter("DeviceName", environment->DeviceName());
			entity->AddParameter("OS", environment->OSVersion());
		}
	} else {
		entity = CommHelper::CreateEventEntity(
		    LogTag, Pelkan::EventCategory::OpenApp, openDate, std::to_string(user.OpenGameTimes()),
		    Format::Fill("第{0}次打开APP", user.OpenGameTimes()), Pelkan::EventPriority::Normal);
		entity->AddParameter("OpenTime", openTimeUtc);
		entity->AddParameter("OpenGameTimes", user.OpenGameTimes());
		if (environment) {
			entity->AddParameter("DeviceId", environment->DeviceId());
			entity->AddParameter("DeviceName", environment->DeviceName());
			entity->AddParameter("OS", environment->OSVersion());
		}
		entity->AddParameter("LocalTime", Format::DateTimeText(user.OpenTime()));
		entity->AddParameter("Tool", FreeToolsText(user));
	}
	Pelkan::EventLog::Instance().Info(entity);
}

// Connects the event log to the cache, which uploads the events and exceptions. Call it once: a
// second call would add the handlers again and each entry would be passed on twice.
void ServiceLoader::InstallTelemetry() {
	auto& eventLog = Pelkan::EventLog::Instance();
	eventLog.OnEvent.Add(Engine::Delegate<std::shared_ptr<Pelkan::EventEntity>>(
	    std::function<void(std::shared_ptr<Pelkan::EventEntity>)>([](std::shared_ptr<Pelkan::EventEntity> entity) {
		    // The cache is looked up for each event, so the handlers can be installed before it
		    // exists; an event raised until then is not forwarded.
		    if (CacheHelper* cache = CacheHelper::Instance())
			    cache->UploadEvent(std::move(entity));
	    })));
	eventLog.OnExceptionOccurred.Add(
	    Engine::Delegate<const std::string&, std::exception_ptr, std::shared_ptr<Pelkan::EventParameters>>(
	        std::function<void(const std::string&, std::exception_ptr, std::shared_ptr<Pelkan::EventParameters>)>(
	            [](const std::string& title, std::exception_ptr exception,
	               std::shared_ptr<Pelkan::EventParameters> parameters) {
		            if (CacheHelper* cache = CacheHelper::Instance())
			            cache->UpLoadException(title, exception, std::move(parameters));
	            })));
}

// Does nothing when there is no cache instance, so the caller need not check for one.
void ServiceLoader::StartCacheHub() {
	if (CacheHelper* cache = CacheHelper::Instance())
		cache->Initial();
}

} // namespace Gridwell
