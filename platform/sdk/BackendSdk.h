#pragma once

#include "platform/base/DateTime.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

// The desktop stand-in of the backend SDK: a dependency check, analytics events and crash
// reports written as JSON lines into the data folder, remote configuration fetched from a
// configured HTTP address (off when empty), and cloud storage read from a configured HTTP
// address or, when none is set, from a folder that ships with the game. Any thread; the
// fetch and the downloads answer on pool threads.
class BackendSdk {
public:
	enum class DependencyStatus {
		Available,
		UnavailableDisabled,
		UnavailableInvalid,
		UnavailableMissing,
		UnavailablePermission,
		UnavailableUpdateRequired,
		UnavailableUpdating,
		UnavailableOther
	};
	enum class FetchStatus { Success, Pending, FailureThrottled, FailureError, FailureOther };

	struct Settings {
		std::string RemoteConfigUrl;
		std::string StorageUrl;
		// The embedded storage: <folder>/<name> below it.
		std::filesystem::path LocalStorageFolder;
	};

	using ParameterValue = std::variant<int64_t, double, std::string>;
	using Parameters = std::vector<std::pair<std::string, ParameterValue>>;

	struct FetchInfo {
		FetchStatus LastFetchStatus = FetchStatus::FailureOther;
		DateTime FetchTime;
		DateTime ThrottledEndTime;
	};

	// Storage errors carry the SDK's codes: -13010 object not found, -13040 cancelled, -13000 any
	// other; HttpResultCode is the status of the answer, 0 without one.
	struct StorageError {
		int ErrorCode = -13000;
		int HttpResultCode = 0;
		std::string Message;
	};
	static constexpr int ObjectNotFound = -13010;
	static constexpr int Cancelled = -13040;
	static constexpr int Unknown = -13000;

	static BackendSdk& Instance();
	void Configure(Settings settings);

	// Start-up. Answers at once on the calling thread.
	void CheckAndFixDependenciesAsync(const std::function<void(DependencyStatus)>& answer);
	void SetDependencyStatusForTests(DependencyStatus status);
	static std::string DependencyStatusName(DependencyStatus status);

	// Analytics, to "analytics.jsonl" in the data folder.
	void SetAnalyticsCollectionEnabled(bool enabled);
	void SetUserProperty(const std::string& name, const std::string& value);
	void SetSessionTimeoutSeconds(int seconds);
	void LogEvent(const std::string& name, const Parameters& parameters);

	// Crash reports, to "crashes.jsonl" in the data folder.
	void SetCrashCollectionEnabled(bool enabled);
	void SetCrashUserId(const std::string& id);
	// One non-fatal report with the custom keys that belong to it.
	void RecordException(const std::string& exceptionText,
	                     const std::vector<std::pair<std::string, std::string>>& keys);

	// Remote configuration. done(cancelled, faulted) runs on a pool thread.
	void FetchAsync(int minimumIntervalMinutes, std::function<void(bool, bool)> done);
	FetchInfo Info() const;
	void ActivateAsync(std::function<void()> done);
	std::map<std::string, std::string> AllValues() const;

	// Storage. Exactly one of the answers runs, on a pool thread.
	void SetStorageRetryTimes(int downloadSeconds, int operationSeconds);
	void GetBytesAsync(const std::string& folder, const std::string& name, std::function<void(std::string)> success,
	                   std::function<void(StorageError)> failure);

	// The keys and texts of a fetched configuration document, or none when the reply is not one.
	static std::optional<std::map<std::string, std::string>> ReadRemoteConfig(const std::string& body);

	// Forgets everything fetched and set (tests).
	void ResetForTests();

private:
	void AppendLine(const std::string& file, const std::string& line);

	mutable std::mutex lock;
	Settings settings;
	DependencyStatus dependencyStatus = DependencyStatus::Available;
	bool analyticsEnabled = false;
	bool crashEnabled = false;
	std::string crashUserId;
	std::map<std::string, std::string> userProperties;
	int sessionTimeoutSeconds = 1800;
	int downloadRetrySeconds = 600;
	int operationRetrySeconds = 120;
	FetchInfo info;
	std::optional<DateTime> lastSuccessfulFetch;
	std::map<std::string, std::string> fetched;
	std::map<std::string, std::string> active;
};

} // namespace Engine
