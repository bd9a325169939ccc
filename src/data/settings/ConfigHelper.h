#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "core/framework/SoundManager.h"
#include "platform/base/DateTime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class AudioClip;
}

namespace Gridwell {

class ProductEntity;

// The one settings object: tunable fields with their built-in defaults (a saved or remote
// configuration may override them key by key), fixed values, the product list and the sound
// list. Created on first use with the defaults; read and written on the main thread only.
// Accounts, keys and addresses of a deployment are empty here (the game then plays offline)
// and come from the configuration.
class ConfigHelper : public Pelkan::SingleInstanceBase<ConfigHelper> {
public:
	// Tunable settings, in declaration order.
	int InitialCoins = 200;
	int FoundBounsWordsRewardCoins = 25;
	int RewardCoinsPerCategory = 25;
	int CoinsWhenFirstLogin = 200;
	std::string DailyRewardListStr = "10,15,20,25,30";
	bool EnableLocalSystemReward = true;
	bool DownLoadLevelFileInApp = false;
	std::string WordDictionaryFileName = "Dictionary.json";
	std::string WordLibraryFileName = "WordLibrary.txt";
	int TriggerDownloadCloudLevelFileMinLevel = 1800;
	int UnlockQuotesLevel = 11;
	int CrushGameLevelsNumberPerQuotesGameCategory = 10;
	bool IsReview = false;
	bool UseBackupLevel = false;
	int FreeRewardLevel = 8;
	int FreeRewardThreshold = 200;
	int FreeRewardCoins = 200;
	bool EnableInAppRate = false;
	bool FBAutoReportPurchaseEvent = true;
	// The social network's graph address; empty: the social SDK answers from its own local account.
	std::string SocialGraphUrl;
	bool IsEnableBigQuery = false;
	std::string GoogleServiceAccount;
	std::string GoogleApiKey;
	std::string GoogleBigQueryUrl = "https://www.googleapis.com/auth/bigquery.insertdata";
	// Form: https://<host>/bigquery/v2/projects/quillmoor/datasets/game/tables/t_game_log/insertAll
	std::string GoogleCloudApiUrl;
	std::string FirebaseProjectId = "quillmoor";
	std::string FireBaseServiceAccount;
	// Form: "gs://" + bucket name.
	std::string FirebaseStoreBucket;
	std::string FireBaseScope =
	    "https://www.googleapis.com/auth/firebase.database https://www.googleapis.com/auth/userinfo.email";
	// The database answers at "https://" + FirebaseProjectId + this suffix unless FirebaseDatabaseUrl
	// names a whole base address.
	std::string FirebaseDatabaseHostSuffix = ".firebaseio.com/";
	std::string FirebaseDatabaseUrl;
	// Seconds one database request may take.
	int FirebaseDatabaseTimeOut = 10;
	// The token endpoint of both service accounts, also the audience of their assertions.
	std::string OAuthTokenUrl = "https://oauth2.googleapis.com/token";
	// Opens both service-account certificates.
	std::string CertificatePassword = "vintorakle";
	// Empty: no remote configuration; cloud storage then reads the folder shipped with the game.
	std::string RemoteConfigUrl;
	std::string CloudStorageUrl;
	// The geo-IP service: one GET answered by {"ip", "countryCode"}; empty: no lookup.
	std::string GeoIpUrl;
	std::string PrivacyPolicyUri;
	std::string FeedBackEmail;
	// The store's app-details page; the share links to it with the package name as "id".
	std::string StoreAppDetailsUrl = "https://play.google.com/store/apps/details";
	// Web sites joined by ",", asked for the internet time.
	std::string NetTimeUrl;
	int CoinsWhenWatchRewardAd = 25;
	int InterstitialInterval = 10;
	bool IsEnableBannerAd = true;
	int MaxShowRewardAdTimes = 100;
	int ShowBannerAdLevel = 5;
	int MinShowRewardAdInterval = 0;
	int ContinuousErrorTimes = 3;
	int TipWatchAdMaxTimes = 5;
	int TipWatchAdMaxTimesPerLevel = 1;
	int InterstitialThreshold = 20;
	// Unit ids joined by ","; one unit each, as the desktop ad stand-in knows them.
	std::string AdmobBannerUnitIds = "desktop-banner-1";
	std::string AdmobIntertistialUnitIds = "desktop-interstitial-1";
	std::string AdmobRewardedUnitIds = "desktop-rewarded-1";
	double GiftPackageValidTime = 72.0;
	std::string ShowGiftPackageConditions = "16,300";
	std::string ShowStoreSaleConditions = "9,10";
	int GiftPackageInterval = 96;
	bool ShowAllPackageOnStore = false;
	int ShowPiggyBankMinLevel = 26;
	int PiggyBankCoinPerLevel = 25;
	int PiggyBankMaxCoins = 1990;
	bool ShowMoreButtonFlag = true;
	std::string ProductSkuIdprefix;
	int MinLevelShowDailyPuzzleButton = 36;
	int DailyPuzzleCostPerDay = 25;
	Engine::DateTime DailyPuzzleLevelBeginDate = Engine::DateTime(2020, 4, 16);
	bool EnableLocalLeaderboardReward = true;
	Engine::DateTime DisplayLeaderboardDate = Engine::DateTime(2020, 7, 13);
	int MinLevelShowLeaderboard = 13;
	int GroupLeaderboardValidTime = 72;
	int GroupLeaderboardTotalUsers = 50;
	int GroupLeaderboardRenewInterval = 30;
	int GroupLeaderboardStartLevel = 22;
	bool EnableQuests = true;
	int DailyQuestRenewInterval = 48;
	int StartQuestLevel = 40;
	bool EnableSecretWord = false;
	int UnlockFoundSecretWordLevelNum = 67;
	int MaxSecretWords = 120;
	int FoundSecretWordMaxStep = 12;
	bool EnableLottery = false;
	int MaxLotteryTimesPerDay = 5;
	int LotteryIntervalSeconds = 180;
	bool EnableSystemMessage = false;

	// Lists.
	std::vector<std::shared_ptr<ProductEntity>> ProductList;
	std::vector<Pelkan::SoundInfo> SoundList;

	// Set-up.
	using ClipLoader = std::function<std::shared_ptr<Engine::AudioClip>(const std::string& resourcePath)>;
	// Builds the sound list (clips through the loader; none without one) and, when the product list
	// is still empty, the default catalogue. Called once by start-up.
	void Initial(const ClipLoader& loadClip = nullptr);
	void AddDefaultProduct();
	// The default catalogue belongs to the economy; it installs its factory here at start-up.
	std::function<std::vector<std::shared_ptr<ProductEntity>>()> DefaultCatalogue;

	// Fixed values.
	std::string AppName() const { return "Quillmoor"; }
	std::string PackageName() const { return "com.kv.wordgame.quillmoor"; }
	// The analytics SDK key of a deployment; none is built in.
	std::string FlurryApiKey() const { return ""; }
	int CoinCostPerShuffle() const { return 50; }
	int CoinCostPerLettersHint() const { return 75; }
	int CoinCostPerSearch() const { return 100; }
	int NumToShowForLettersHint() const { return 1; }
	// Minutes.
	int MinRenewIntervalInRemoteConfig() const { return 5; }
	std::string LevelDataFolderInFirebaseStorage() const { return "LevelData"; }
	std::string WordDictionaryFolderInFirebaseStorage() const { return "WordDictionary"; }
	std::string GiftPackageImageInFirebaseStorage() const { return "GiftPackageImages"; }
	int ItemCountPerRequest() const { return 50; }
	int DefaultHeadImageWidth() const { return 100; }
	int DefaultHeadImageHeight() const { return 100; }
	int DailyPuzzleTotalLevel() const { return 600; }
	int AllToolsUnlockLevel() const { return 9; }
	int LevelMapSubMapTemplateNum() const { return 3; }
	std::string PrivacyPolicyContent() const;
	// Seconds.
	float RepeatPlayAudioInterval() const { return 0.05f; }
	bool DebugDisableLocking() const { return false; }

	// Tutorial texts; {0} is the word.
	std::string Msg1() const { return "Swipe the word <b><color=#FF481B>{0}</color></b>"; }
	std::string Msg2() const { return "Great! Now play the word <b><color=#FF481B>{0}</color></b>"; }
	std::string Msg3() const { return "Play the bonus word <b><color=#FF481B>{0}</color></b> to learn more!"; }
	std::string Msg4() const { return "Bouns Words can uncover clues to the puzzle words!"; }
	std::string Msg5() const { return "Now let's play the puzzle word <b><color=#FF481B>{0}</color></b>!"; }
	std::string Msg6() const { return "That's it! Keep finding bonus words to get clues."; }
	std::string Msg7() const { return "Great! You found a clue to another puzzle word!"; }
	std::string Msg9() const { return "Connect the word <b><color=#FF481B>{0}</color></b>"; }

	static constexpr const char* _LogTag = "ConfigHelper";
};

} // namespace Gridwell
