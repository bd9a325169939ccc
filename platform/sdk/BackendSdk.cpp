/*
 * Keeps the backend's state in one shared object, appends events and error reports to local files,
 * and runs fetches and downloads as pool tasks. One mutex guards the members; it is not recursive,
 * so callbacks run only after it is released. Configuration passes through two maps: a successful
 * FetchAsync fills fetched, ActivateAsync copies that to active, and AllValues reads active alone.
 * New values therefore show only when the activation follows the end of the fetch. Slow work uses
 * copies of the settings taken under the lock, so no request holds up other callers.
 */
#include "platform/sdk/BackendSdk.h"

#include "platform/base/Console.h"
#include "platform/base/Format.h"
#include "platform/base/JsonDepth.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/device/SafePath.h"
#include "platform/net/HttpClient.h"
#include "platform/threading/Task.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace Engine {

BackendSdk& BackendSdk::Instance() {
	static BackendSdk sdk;
	return sdk;
}

// Work already started keeps the settings it copied; a new address reaches only later calls.
void BackendSdk::Configure(Settings value) {
	std::lock_guard guard(lock);
	settings = std::move(value);
}

void BackendSdk::CheckAndFixDependenciesAsync(const std::function<void(DependencyStatus)>& answer) {
	DependencyStatus status;
	{
		std::lock_guard guard(lock);
		status = dependencyStatus;
	}
	// The status was copied so that the lock is free here, and the answer may call back into this
	// object without deadlock.
	if (answer)
		answer(status);
}

void BackendSdk::SetDependencyStatusForTests(DependencyStatus status) {
	std::lock_guard guard(lock);
	dependencyStatus = status;
}

std::string BackendSdk::DependencyStatusName(DependencyStatus status) {
	switch (status) {
	case DependencyStatus::Available:
		return "Available";
	case DependencyStatus::UnavailableDisabled:
		return "UnavailableDisabled";
	case DependencyStatus::UnavailableInvalid:
		return "UnavailableInvalid";
	case DependencyStatus::UnavailableMissing:
		return "UnavailableMissing";
	case DependencyStatus::UnavailablePermission:
		return "UnavailablePermission";
	case DependencyStatus::UnavailableUpdateRequired:
		return "UnavailableUpdateRequired";
	case DependencyStatus::UnavailableUpdating:
		return "UnavailableUpdating";
	case DependencyStatus::UnavailableOther:
		return "UnavailableOther";
	}
	// Reached only by a value outside the enumeration, such as a cast integer.
	return "UnavailableOther";
}

// Takes no lock itself, since its callers already hold it and a second lock would deadlock. The
// Engine:: qualifier is needed because the plain name would find this member and not the free
// function.
void BackendSdk::AppendLine(const std::string& file, const std::string& line) {
	// Called under the lock, so lines of two threads never interleave.
	Engine::AppendLine(Device::PersistentDataPath() / file, line);
}

void BackendSdk::SetAnalyticsCollectionEnabled(bool enabled) {
	std::lock_guard guard(lock);
	analyticsEnabled = enabled;
}

void BackendSdk::SetUserProperty(const std::string& name, const std::string& value) {
	std::lock_guard guard(lock);
	userProperties[name] = value;
}

void BackendSdk::SetSessionTimeoutSeconds(int seconds) {
	std::lock_guard guard(lock);
	sessionTimeoutSeconds = seconds;
}

void BackendSdk::LogEvent(const std::string& name, const Parameters& parameters) {
	// The line is built before the lock is taken, and ordered_json keeps the fields in the order
	// they are added.
	nlohmann::ordered_json line;
	line["time"] = Format::DateTimeText(DateTime::UtcNow());
	line["name"] = name;
	nlohmann::ordered_json values = nlohmann::ordered_json::object();
	// The visit stores each value under its own type, so an int64_t 3 is written as 3 and a string
	// "3" as "3". When a name occurs twice, the last value wins.
	for (const auto& [key, value] : parameters)
		std::visit([&values, &name = key](const auto& v) { values[name] = v; }, value);
	line["params"] = values;
	std::lock_guard guard(lock);
	// An event logged while collection is off is dropped, not queued for later.
	if (!analyticsEnabled)
		return;
	// The properties are those set at the time of the event; a later SetUserProperty does not
	// change lines already written.
	line["userProperties"] = userProperties;
	AppendLine("analytics.jsonl", line.dump());
}

void BackendSdk::SetCrashCollectionEnabled(bool enabled) {
	std::lock_guard guard(lock);
	crashEnabled = enabled;
}

void BackendSdk::SetCrashUserId(const std::string& id) {
	std::lock_guard guard(lock);
	crashUserId = id;
}

void BackendSdk::RecordException(const std::string& exceptionText,
                                 const std::vector<std::pair<std::string, std::string>>& keys) {
	nlohmann::ordered_json line;
	line["time"] = Format::DateTimeText(DateTime::UtcNow());
	line["exception"] = exceptionText;
	nlohmann::ordered_json custom = nlohmann::ordered_json::object();
	for (const auto& [key, value] : keys)
		custom[key] = value;
	line["keys"] = custom;
	std::lock_guard guard(lock);
	if (!crashEnabled)
		return;
	// Added under the lock, because SetCrashUserId may run on another thread.
	line["userId"] = crashUserId;
	AppendLine("crashes.jsonl", line.dump());
}

// Decides under the lock whether a request goes out, then finishes on a pool thread. An empty url
// stands for "no request", and done still runs in that case. Its arguments are the same on every
// path, so the outcome is to be read from Info().
void BackendSdk::FetchAsync(int minimumIntervalMinutes, std::function<void(bool, bool)> done) {
	std::string url;
	{
		std::lock_guard guard(lock);
		DateTime now = DateTime::UtcNow();
		TimeSpan interval = TimeSpan::FromMinutes(minimumIntervalMinutes);
		// With an interval of 60 minutes and a last success at 12:00, a call at 12:30 is throttled
		// and ThrottledEndTime becomes 13:00. At 13:00 exactly the difference is no longer below
		// the interval, so the fetch goes ahead.
		if (lastSuccessfulFetch && now - *lastSuccessfulFetch < interval) {
			info.LastFetchStatus = FetchStatus::FailureThrottled;
			info.ThrottledEndTime = lastSuccessfulFetch->Add(interval);
			url.clear();
		} else {
			url = settings.RemoteConfigUrl;
			// Without an address the status is final at once; Pending holds only until the task
			// below stores its result.
			info.LastFetchStatus = url.empty() ? FetchStatus::FailureOther : FetchStatus::Pending;
		}
	}
	Task::Run(
	    [this, url, done = std::move(done)](std::stop_token) {
		    if (!url.empty()) {
			    HttpResponse response = HttpClient::Send({.Url = url, .TimeoutMilliseconds = 10000});
			    auto document =
			        response.Completed && response.Status < 400 ? ReadRemoteConfig(response.Body) : std::nullopt;
			    // Taken only after the reply has been received and read, so Info() and AllValues()
			    // do not wait for the network.
			    std::lock_guard guard(lock);
			    if (document) {
				    fetched = std::move(*document);
				    info.LastFetchStatus = FetchStatus::Success;
				    info.FetchTime = DateTime::UtcNow();
				    lastSuccessfulFetch = info.FetchTime;
			    } else {
				    // The values fetched earlier and lastSuccessfulFetch stay as they were, so a
				    // failure neither loses configuration nor throttles the next attempt.
				    info.LastFetchStatus = FetchStatus::FailureError;
			    }
		    }
		    if (done)
			    done(false, false);
	    },
	    "BackendSdk.Fetch");
}

std::optional<std::map<std::string, std::string>> BackendSdk::ReadRemoteConfig(const std::string& body) {
	// Checked on the raw text, before the parser and the dump below have to deal with the nesting.
	if (JsonTooDeepAt(body)) {
		return std::nullopt;
	}
	// With exceptions turned off, malformed text gives a discarded value, which the object test
	// below rejects together with arrays and bare values.
	const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
	if (!document.is_object()) {
		return std::nullopt;
	}
	std::map<std::string, std::string> values;
	for (auto it = document.begin(); it != document.end(); ++it) {
		// Strings are stored without quotes and other values as compact JSON text:
		// {"a":"x","b":5,"c":[1,2]} gives x, 5 and [1,2].
		values[it.key()] = it->is_string() ? it->get<std::string>()
		                                   : it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	}
	return values;
}

BackendSdk::FetchInfo BackendSdk::Info() const {
	std::lock_guard guard(lock);
	return info;
}

void BackendSdk::ActivateAsync(std::function<void()> done) {
	{
		std::lock_guard guard(lock);
		// The copy is made before the call returns, so AllValues() has the new values even before
		// done runs. fetched is kept, and activating again without a new fetch changes nothing.
		active = fetched;
	}
	Task::Run(
	    [done = std::move(done)](std::stop_token) {
		    if (done)
			    done();
	    },
	    "BackendSdk.Activate");
}

std::map<std::string, std::string> BackendSdk::AllValues() const {
	std::lock_guard guard(lock);
	return active;
}

void BackendSdk::SetStorageRetryTimes(int downloadSeconds, int operationSeconds) {
	std::lock_guard guard(lock);
	downloadRetrySeconds = downloadSeconds;
	operationRetrySeconds = operationSeconds;
}

// Tries the configured address when there is one and the local folder otherwise; a failed request
// does not fall back to the folder. The task captures copies, so later changes to the settings do
// not affect it.
void BackendSdk::GetBytesAsync(const std::string& folder, const std::string& name,
                               std::function<void(std::string)> success, std::function<void(StorageError)> failure) {
	Settings current;
	int timeoutSeconds;
	{
		std::lock_guard guard(lock);
		current = settings;
		timeoutSeconds = downloadRetrySeconds;
	}
	Task::Run(
	    [=](std::stop_token) {
		    if (!current.StorageUrl.empty()) {
			    std::string url = current.StorageUrl;
			    if (!Format::EndsWith(url, "/"))
				    url += "/";
			    url += Format::PercentEncode(folder) + "/" + Format::PercentEncode(name);
			    // The retry time serves as the request's timeout, with at least one second: 600
			    // gives 600000 ms, and 0 or less gives 1000 ms.
			    HttpResponse response =
			        HttpClient::Send({.Url = url, .TimeoutMilliseconds = std::max(timeoutSeconds, 1) * 1000});
			    if (response.Completed && response.Status < 400)
				    return success(response.Body);
			    if (response.Completed && response.Status == 404)
				    return failure({ObjectNotFound, 404, "Object does not exist at location."});
			    return failure(
			        {Unknown, response.Status,
			         response.Completed ? "storage answered " + std::to_string(response.Status) : response.Error});
		    }
		    // Joined in two steps so that the name is resolved against its folder, not against the
		    // storage root. A join that yields no path is reported just like a missing file.
		    auto folderPath = SafeJoin(current.LocalStorageFolder, folder);
		    auto path = folderPath ? SafeJoin(*folderPath, name) : std::nullopt;
		    if (!path || !std::filesystem::is_regular_file(*path))
			    return failure({ObjectNotFound, 0, "Object does not exist at location."});
		    std::ifstream in(*path, std::ios::binary);
		    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		    if (!in && !in.eof())
			    return failure({Unknown, 0, "the embedded storage could not be read"});
		    success(std::move(bytes));
	    },
	    "BackendSdk.GetBytes");
}

void BackendSdk::ResetForTests() {
	std::lock_guard guard(lock);
	dependencyStatus = DependencyStatus::Available;
	analyticsEnabled = false;
	crashEnabled = false;
	crashUserId.clear();
	userProperties.clear();
	info = {};
	// Also lifts the throttle, so the first fetch of the next test is not refused because of an
	// earlier one.
	lastSuccessfulFetch.reset();
	fetched.clear();
	active.clear();
}

} // namespace Engine
