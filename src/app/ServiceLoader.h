#pragma once

#include "core/framework/SingletonComponent.h"
#include "data/save/SaveManager.h"
#include "platform/routine/Routine.h"
#include "platform/routine/RoutineScheduler.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Pelkan::IAP {
struct OrderEntity;
struct PurchaseSuccessEntity;
} // namespace Pelkan::IAP

namespace Gridwell {

// The start-up driver: the one component that brings the game up behind the loader. Nothing calls it;
// its creation hook, first frame and one stepwise routine bring every service up in a fixed order, each
// step showing its loader progress for at least one frame. It also carries the configuration layers
// (built-in defaults, the saved file "conf", the remote configuration). Main thread only; added to the
// scene after every service it calls, so its creation hook finds them.
class ServiceLoader : public Pelkan::SingletonComponent<ServiceLoader> {
public:
	using ConfigMap = std::map<std::string, std::string>;

	static constexpr const char* LogTag = "ServiceLoader";

	// User id.
	// An id made only of '0' and '-', or only of lower-case 'f' and '-', is no id.
	static bool IsRefusedAdvertiserId(const std::string& id);
	// The advertising id source; the ad layer's when empty.
	static inline std::function<std::string()> AdvertiserIdSource;
	// The profile load of start-up; UserInfo::Initial when empty. A load that throws moves the save file
	// aside and starts from defaults.
	static inline std::function<void()> ProfileLoader;

	// The plain backup keys written at every save: empty for a profile without a passed level.
	static std::optional<Pelkan::SaveManager::BackupData> BackupKeys();

	// Configuration layers.
	static void ReadAppConfig();
	static void ParseAppConfig(const ConfigMap& dic, bool loadFromCloud);
	void GetRemoteAppConfig();
	// The fetch callback: platform and version filters, then DealAfterGetRemoteConfig.
	static void OnRemoteConfigFetched(ConfigMap dic);
	static void DealAfterGetRemoteConfig(const ConfigMap& dic);

	// Service hook-up.
	void InitialAds();
	void InitialIAP();
	Engine::Routine InitialGoogleAPI();
	void AfterInitial();
	// Purchase layer callbacks installed by InitialIAP.
	static void OnPurchasedRetrieved(const std::vector<Pelkan::IAP::OrderEntity>& orders);
	static void OnProductPurchased(const Pelkan::IAP::PurchaseSuccessEntity& result);

	// Raised with each loader progress value as its step begins.
	static inline std::function<void(float)> ProgressReported;

protected:
	void Awake() override;
	void Start() override;

private:
	Engine::Routine Initial();
	// Runs one start-up step; an exception is reported under the title and the start-up goes on.
	static bool Guarded(const std::string& title, const std::function<void()>& step);
	Engine::Routine AwaitGuarded(std::function<Engine::Routine()> start);
	Engine::Routine AddProgress(float destionValue);
	Engine::Routine CheckUserId();
	void SetUserId();
	void StepServicesAndProfile();
	void LoadProfile();
	void MoveUnreadableSaveAside();
	void StepFeatureManagers();
	void AppUpgradeRule();
	void SocialLoginRule();
	void LogOpenApp();
	void InstallAdHooks();
	static void InstallTelemetry();

	Engine::RoutineHandle gameControllerInitial;
	// The handles of the awaited steps, kept on the driver for the waits that read them.
	std::deque<Engine::RoutineHandle> steps;
	static void StartCacheHub();
};

} // namespace Gridwell
