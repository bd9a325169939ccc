#pragma once

#include "core/framework/EventEntity.h"
#include "core/framework/SingleInstanceBase.h"
#include "platform/crypto/CryptoError.h"

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Pelkan::Tools {

// The backend's settings, filled once at start-up from the configuration.
struct FireBaseConfig {
	std::string ProjectId;
	std::string StoreBucket;
	std::string ServiceAccountEmail;
	std::string ApiKey;
	std::optional<Engine::Bytes> CerFileBytes;
	std::string Scope;
	int MinRenewIntervalInRemoteConfig = 5;
	std::string UserId;
	// Deployment addresses (empty: the service stays off, storage reads the shipped folder) and the
	// certificate password, shared with the database client.
	std::string DatabaseHostSuffix = ".firebaseio.com/";
	std::string DatabaseUrl;
	int DatabaseTimeOutSeconds = 10;
	std::string TokenUrl;
	std::string CertificatePassword;
	std::string RemoteConfigUrl;
	std::string StorageUrl;
	std::string LocalStorageFolder;
};

// A push message; nothing produces or consumes one yet.
struct FCMsg {
	std::string MessageType;
	std::string Id;
	std::string From;
	std::string Title;
	std::string Content;
	std::optional<std::map<std::string, std::string>> Data;
	std::string ToString() const;
};

// The facade over the backend SDK: its start, the readiness check every backend operation passes
// first, analytics events, crash reports, remote configuration and storage downloads, and the
// start of the database REST client. Initial, Event, ReportException and FetchRemoteConfigAsync
// are main-thread calls; CheckInitial and DownloadBytes may come from workers, so the state
// flags are atomic.
class FireBaseHelper : public SingleInstanceBase<FireBaseHelper> {
public:
	// Lifecycle. completion runs once on the main thread when the SDK has started.
	void Initial(const FireBaseConfig& config, std::function<void()> completion = nullptr);
	bool CheckInitial();
	bool IsInitialized() const { return initialized.load(); }
	bool Enabled() const { return _Enable.load(); }

	// Telemetry. Dropped while the backend is not ready.
	void Event(const std::string& name, const EventParameters& parameters);
	void Event(const std::string& name, const std::string& parameterName, const std::string& parameterValue);
	void ReportException(const std::string& title, std::exception_ptr exception,
	                     const std::shared_ptr<EventParameters>& parameters);

	// Remote configuration: completion runs on the main thread only after a successful fetch.
	void FetchRemoteConfigAsync(std::function<void(std::map<std::string, std::string>)> completion);

	// Storage: exactly one answer, on a worker (at once on the caller's thread when not ready).
	// Codes: 0 cancelled or not ready, -1 not found, -2 missing object by message, 100 anything else.
	void DownloadBytes(const std::string& folder, const std::string& file, std::function<void(std::string)> success,
	                   std::function<void(int, std::string)> failure);

	// Whether a remote setting of this name is a secret whose value stays out of the log.
	static bool IsSecretName(const std::string& name);
	// Back to not started (tests).
	void ResetForTests();

	static constexpr const char* _LogTag = "FireBaseHelper";

private:
	void SetUpStorage();
	std::shared_ptr<const FireBaseConfig> Config() const;

	std::atomic<bool> _Enable = true;
	std::atomic<bool> initialized = false;
	std::atomic<bool> _IsInitializing = false;
	mutable std::mutex configLock;
	std::shared_ptr<const FireBaseConfig> _Config;
};

} // namespace Pelkan::Tools
