/*
 * Turns maps of text keys and values into typed fields on the ConfigHelper singleton. A map comes
 * either from the saved file, through ReadAppConfig, or from a remote fetch, which passes the
 * filters of OnRemoteConfigFetched and is then saved by DealAfterGetRemoteConfig. Both routes end
 * in ParseAppConfig, which walks a fixed table in order and reacts to a few keys on the way. Saver
 * and reader share one path, so an accepted fetch is also what a later ReadAppConfig finds. The
 * product list is applied from the file route alone.
 */
#include "app/GameController.h"
#include "app/ServiceLoader.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/save/FileHelper.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/GameContext.h"
#include "data/settings/ResPath.h"
#include "economy/store/GiftPackageManager.h"
#include "economy/store/IAPManager.h"
#include "economy/store/ProductEntity.h"
#include "online/cloud/FireBaseHelper.h"
#include "platform/base/Format.h"
#include "play/sources/CrushGameNormalHandler.h"

#include <nlohmann/json.hpp>

#include <variant>

namespace Gridwell {

namespace Format = Engine::Format;
using Pelkan::Log;
using Json = nlohmann::ordered_json;

namespace {

using Field = std::variant<int ConfigHelper::*, bool ConfigHelper::*, std::string ConfigHelper::*,
                           double ConfigHelper::*, Engine::DateTime ConfigHelper::*>;

// Pairs a map key with a pointer to the member it fills. The variant alternative picks the Reader
// overload, so a new field type needs both an alternative in Field and an overload in Reader.
struct Setting {
	const char* key;
	Field field;
};

// The key is the member's own name turned into text. Renaming a ConfigHelper member therefore also
// changes the key looked up in the saved file and in the remote map.
#define SETTING(name)                                                                                                  \
	Setting {                                                                                                          \
#name, &ConfigHelper::name                                                                                     \
	}

// The remotely settable settings in the order of the settings table. TriggerDownloadCloudLevelFileMinLevel
// and ProductSkuIdprefix are left out on purpose: they are fixed per build.
const std::vector<Setting>& Settings() {
	// Row order matters, because ParseAppConfig reacts while it walks. EnableSystemMessage has to
	// stay last: its row triggers the product list, which should see the other settings already
	// stored.
	static const std::vector<Setting> settings = {
	    SETTING(InitialCoins),
	    SETTING(FoundBounsWordsRewardCoins),
	    SETTING(RewardCoinsPerCategory),
	    SETTING(CoinsWhenFirstLogin),
	    SETTING(DailyRewardListStr),
	    SETTING(EnableLocalSystemReward),
	    SETTING(DownLoadLevelFileInApp),
	    SETTING(WordDictionaryFileName),
	    SETTING(WordLibraryFileName),
	    SETTING(UnlockQuotesLevel),
	    SETTING(CrushGameLevelsNumberPerQuotesGameCategory),
	    SETTING(IsReview),
	    SETTING(UseBackupLevel),
	    SETTING(FreeRewardLevel),
	    SETTING(FreeRewardThreshold),
	    SETTING(FreeRewardCoins),
	    SETTING(EnableInAppRate),
	    SETTING(FBAutoReportPurchaseEvent),
	    SETTING(SocialGraphUrl),
	    SETTING(IsEnableBigQuery),
	    SETTING(GoogleServiceAccount),
	    SETTING(GoogleApiKey),
	    SETTING(GoogleBigQueryUrl),
	    SETTING(GoogleCloudApiUrl),
	    SETTING(FirebaseProjectId),
	    SETTING(FireBaseServiceAccount),
	    SETTING(FirebaseStoreBucket),
	    SETTING(FireBaseScope),
	    SETTING(PrivacyPolicyUri),
	    SETTING(FeedBackEmail),
	    SETTING(NetTimeUrl),
	    SETTING(CoinsWhenWatchRewardAd),
	    SETTING(InterstitialInterval),
	    SETTING(IsEnableBannerAd),
	    SETTING(MaxShowRewardAdTimes),
	    SETTING(ShowBannerAdLevel),
	    SETTING(MinShowRewardAdInterval),
	    SETTING(ContinuousErrorTimes),
	    SETTING(TipWatchAdMaxTimes),
	    SETTING(TipWatchAdMaxTimesPerLevel),
	    SETTING(InterstitialThreshold),
	    SETTING(AdmobBannerUnitIds),
	    SETTING(AdmobIntertistialUnitIds),
	    SETTING(AdmobRewardedUnitIds),
	    SETTING(GiftPackageValidTime),
	    SETTING(ShowGiftPackageConditions),
	    SETTING(ShowStoreSaleConditions),
	    SETTING(GiftPackageInterval),
	    SETTING(ShowAllPackageOnStore),
	    SETTING(ShowPiggyBankMinLevel),
	    SETTING(PiggyBankCoinPerLevel),
	    SETTING(PiggyBankMaxCoins),
	    SETTING(ShowMoreButtonFlag),
	    SETTING(MinLevelShowDailyPuzzleButton),
	    SETTING(DailyPuzzleCostPerDay),
	    SETTING(DailyPuzzleLevelBeginDate),
	    SETTING(EnableLocalLeaderboardReward),
	    SETTING(DisplayLeaderboardDate),
	    SETTING(MinLevelShowLeaderboard),
	    SETTING(GroupLeaderboardValidTime),
	    SETTING(GroupLeaderboardTotalUsers),
	    SETTING(GroupLeaderboardRenewInterval),
	    SETTING(GroupLeaderboardStartLevel),
	    SETTING(FirebaseDatabaseTimeOut),
	    SETTING(EnableQuests),
	    SETTING(DailyQuestRenewInterval),
	    SETTING(StartQuestLevel),
	    SETTING(EnableSecretWord),
	    SETTING(UnlockFoundSecretWordLevelNum),
	    SETTING(MaxSecretWords),
	    SETTING(FoundSecretWordMaxStep),
	    SETTING(EnableLottery),
	    SETTING(MaxLotteryTimesPerDay),
	    SETTING(LotteryIntervalSeconds),
	    SETTING(EnableSystemMessage),
	};
	return settings;
}

#undef SETTING

// Gives null for an absent key and for an empty value alike, so an empty text cannot clear a
// setting. The pointer leads into the map and is good only while that entry lives.
const std::string* Value(const ServiceLoader::ConfigMap& dic, const std::string& key) {
	auto it = dic.find(key);
	return it == dic.end() || it->second.empty() ? nullptr : &it->second;
}

// Tolerant readers: a missing, empty or unparsable value keeps the current one.
struct Reader {
	ConfigHelper& config;
	const std::string& text;

	void operator()(int ConfigHelper::*field) const {
		if (auto value = Format::ParseInt(text))
			config.*field = *value;
	}
	void operator()(bool ConfigHelper::*field) const {
		if (auto value = Format::ParseBool(text))
			config.*field = *value;
	}
	// Text needs no parsing, so whatever arrives is stored. Empty text does not get here, because
	// Value has already turned it into null.
	void operator()(std::string ConfigHelper::*field) const { config.*field = text; }
	void operator()(double ConfigHelper::*field) const {
		if (auto value = Format::ParseDouble(text))
			config.*field = *value;
	}
	void operator()(Engine::DateTime ConfigHelper::*field) const {
		if (auto value = Format::ParseDateTime(text))
			config.*field = *value;
	}
};

void ApplyProductList(const std::string& value) {
	Log::Info(ServiceLoader::LogTag, "从后台读取商品列表:" + value);
	try {
		auto products = ProductEntity::ParseList(value);
		if (products.empty())
			return;
		ConfigHelper& config = ConfigHelper::Instance();
		// A list already in use by an initialised store is kept, since InitialIAP handed that list
		// to the store layer. The new one replaces it only while the current list is empty or the
		// store is not up yet.
		if (config.ProductList.empty() || !Pelkan::IAP::IAPManager::Instance().IsInitialized()) {
			Log::Info(ServiceLoader::LogTag, "使用后台配置的商品列表");
			config.ProductList = std::move(products);
			CommHelper::RemoveUnpurchasableProduct();
		}
		// Sent even when the current list was kept, so a listener cannot take it as proof of a new
		// list. An empty parse result has returned earlier and sends nothing.
		Pelkan::EventManager::Instance().SendEvent("ProductInfoChanged");
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(ServiceLoader::LogTag, "解析商品数据", std::current_exception());
	}
}

bool EndsWith(const std::string& text, const std::string& suffix) {
	return Format::EndsWith(text, suffix);
}

} // namespace

void ServiceLoader::ReadAppConfig() {
	const std::string path = ResPath::AppConfigFileFullName();
	try {
		std::optional<std::string> text = Pelkan::Tools::FileHelper::ReadBinary(path, true);
		// A missing file and an empty one end the same way: ParseAppConfig is not called, so no
		// field changes, UseBackupLevel included.
		if (!text || text->empty()) {
			Log::Info(LogTag, "配置文件内容为空,使用缺省配置");
			return;
		}
		ConfigMap dic;
		Json json = Pelkan::Json::JSon::ParseOrDiscarded<Json>(*text);
		// Only text values are taken, the form DealAfterGetRemoteConfig writes.
		// {"InitialCoins":"200"} is read, while {"InitialCoins":200} is skipped.
		if (json.is_object())
			for (const auto& [key, value] : json.items())
				if (value.is_string())
					dic[key] = value.get<std::string>();
		// Reached with an empty map for unparsable text, for a top level that is not an object,
		// and for an object without text values.
		if (dic.empty()) {
			Log::Warn(LogTag, "解析配置文件内容失败");
			return;
		}
		Log::Info(LogTag, "从文件[" + path + "]读取配置成功,");
		ParseAppConfig(dic, false);
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(LogTag, "解析配置文件", std::current_exception());
		Log::Info(LogTag, "解析配置文件失败,使用缺省配置");
	}
}

void ServiceLoader::ParseAppConfig(const ConfigMap& dic, bool loadFromCloud) {
	ConfigHelper& config = ConfigHelper::Instance();
	for (const Setting& setting : Settings()) {
		const std::string key = setting.key;
		const std::string* text = Value(dic, key);
		if (key == "UseBackupLevel") {
			// Its default is off, whatever the current value: a map without it turns it off.
			bool value = false;
			if (text)
				value = Format::ParseBool(*text).value_or(false);
			// Acts on a change only. If the field is true and the map lacks the key, value is
			// false and the field is switched off without a further call; a repeated "true" does
			// not call UseBackupLevels again.
			if (value != config.UseBackupLevel) {
				config.UseBackupLevel = value;
				if (value)
					CrushGameNormalHandler::Instance().UseBackupLevels();
			}
			continue;
		}
		// Taken before the visit overwrites the field, so that the IsEnableBannerAd row can tell a
		// real change from the same value set again.
		const bool bannerBefore = config.IsEnableBannerAd;
		if (text)
			std::visit(Reader{config, *text}, setting.field);
		if (key == "IsReview")
			Log::Info(LogTag, Format::Fill("IsReview:{0}", config.IsReview));
		else if (key == "IsEnableBigQuery" && !config.IsEnableBigQuery)
			Log::Info(LogTag, "不启用BigQuery");
		else if (key == "IsEnableBannerAd" && config.IsEnableBannerAd != bannerBefore) {
			Log::Info(LogTag, "IsShowBannerAd value changed");
			Pelkan::EventManager::Instance().SendEvent("AdjustForAd");
		} else if (key == "EnableSystemMessage" && !loadFromCloud) {
			// A fetched product list is skipped here but still saved with the rest of the map, so
			// it takes effect when ReadAppConfig next reads the file.
			if (auto it = dic.find("ProductList"); it != dic.end())
				ApplyProductList(it->second);
		}
	}
}

void ServiceLoader::GetRemoteAppConfig() {
	try {
		// The surrounding catch covers starting the fetch. A callback that runs later is outside
		// it, which is why OnRemoteConfigFetched has a catch of its own.
		Pelkan::Tools::FireBaseHelper::Instance().FetchRemoteConfigAsync(
		    [](std::map<std::string, std::string> dic) { OnRemoteConfigFetched(std::move(dic)); });
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(LogTag, "获取远程配置", std::current_exception());
	}
}

void ServiceLoader::OnRemoteConfigFetched(ConfigMap dic) {
	try {
		// The keys are copied first because the loop below erases and inserts entries, and erasing
		// the current entry would break a direct walk over the map.
		std::vector<std::string> keys;
		for (const auto& entry : dic)
			keys.push_back(entry.first);
		for (const std::string& key : keys) {
			if (EndsWith(key, "_IOS")) {
				dic.erase(key);
			} else if (EndsWith(key, "_Android")) {
				// The value is copied out before its entry is erased, then stored under the bare
				// key, replacing a general value. "InitialCoins_Android" has 20 characters;
				// dropping 8 leaves "InitialCoins".
				std::string value = dic[key];
				dic.erase(key);
				dic[key.substr(0, key.size() - std::string("_Android").size())] = std::move(value);
			}
		}
		// Looked up after the suffix pass, so a platform form of this key counts too. An absent or
		// empty list lets the map through for every version.
		auto versions = dic.find("VersionList");
		if (versions != dic.end() && !versions->second.empty()) {
			Log::Info(LogTag, "VersionList:" + versions->second);
			const std::string& version = Pelkan::Model::GameContext::Instance().AppVersion();
			bool matches = false;
			// Pieces are compared whole: "1.2;1.3" accepts version 1.3 but not 1.3.1.
			for (const std::string& piece : Format::Split(versions->second, ';'))
				matches = matches || piece == version;
			if (!matches) {
				Log::Info(LogTag, "当前配置不包含当前版本[" + version + "],忽略配置内容");
				// Leaves before saving, so the file keeps its earlier content and no success event
				// goes out.
				return;
			}
		}
		DealAfterGetRemoteConfig(dic);
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(LogTag, "解析远程配置", std::current_exception());
	}
}

void ServiceLoader::DealAfterGetRemoteConfig(const ConfigMap& dic) {
	if (dic.empty()) {
		Log::Info(LogTag, "暂无远程配置项");
		return;
	}
	// Holds this fetch alone, with no merge from the earlier file. A key dropped from the remote
	// side is therefore missing from the saved map as well.
	Json json = Json::object();
	for (const auto& [key, value] : dic)
		json[key] = value;
	const std::string path = ResPath::AppConfigFileFullName();
	// Saving comes before applying. If it throws, the caller's catch ends the update with no field
	// changed.
	Pelkan::Tools::FileHelper::SaveBinary(path, json.dump(), true);
	Log::Info(LogTag, "远程配置保存到文件[" + path + "]成功");
	ParseAppConfig(dic, true);
	Log::Info(LogTag, "应用远程配置成功");
	// Sent once the fields are stored but before the gift packages are parsed, so a listener must
	// not count on the new packages.
	Pelkan::EventManager::Instance().SendEvent("GetRemoteConfigSuccess");
	// First-run coins are set once, by the first-run defaults; a later fetch must not take coins the
	// player has earned or bought before passing a level.
	if (auto it = dic.find("GiftPackageProduct"); it != dic.end() && !it->second.empty())
		GiftPackageManager::Instance().ParseGiftPackage(it->second);
}

} // namespace Gridwell
