/*
 * Brings up the backend SDK and passes events, exceptions, remote configuration and downloads to
 * it. Three atomic flags steer this: _Enable goes off when a dependency is missing,
 * _IsInitializing keeps a second set-up from starting, and initialized opens the way for calls.
 * Those calls begin with CheckInitial, which can start Initial again from the stored configuration
 * but turns the current call away. Remote configuration results are moved to the main thread
 * before they are handled.
 */
#include "online/cloud/FireBaseHelper.h"

#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "online/cloud/FireBaseApi.h"
#include "platform/base/Format.h"
#include "platform/sdk/BackendSdk.h"

#include <algorithm>
#include <cctype>

namespace Pelkan::Tools {

using Engine::BackendSdk;

std::string FCMsg::ToString() const {
	std::string text =
	    "MessageType:" + MessageType + ",Id:" + Id + ",Title:" + Title + ",Content:" + Content + ",From:" + From;
	// Entries a=1 and b=2 give ",Data:a:1,b:2"; without Data the whole part is left out.
	if (Data) {
		std::vector<std::string> entries;
		for (const auto& [key, value] : *Data)
			entries.push_back(key + ":" + value);
		text += ",Data:" + Engine::Format::Join(entries, ",");
	}
	return text;
}

std::shared_ptr<const FireBaseConfig> FireBaseHelper::Config() const {
	std::lock_guard guard(configLock);
	return _Config;
}

void FireBaseHelper::Initial(const FireBaseConfig& config, std::function<void()> completion) {
	// These early returns do not run completion, and neither does a failed dependency check, so a
	// caller must not wait for it.
	if (!_Enable.load() || initialized.load())
		return;
	if (_IsInitializing.load()) {
		Log::Info(_LogTag, "已在初始化...");
		return;
	}
	{
		// Stored before the set-up is tried, so that CheckInitial can try again with it after an
		// exception.
		std::lock_guard guard(configLock);
		_Config = std::make_shared<const FireBaseConfig>(config);
	}
	_IsInitializing.store(true);
	FireBaseApiConfig api;
	api.ServiceAccount = config.ServiceAccountEmail;
	api.ApiKey = config.ApiKey;
	api.CerFileBytes = config.CerFileBytes;
	api.Scope = config.Scope;
	api.ProjectId = config.ProjectId;
	api.HostSuffix = config.DatabaseHostSuffix;
	api.DatabaseUrl = config.DatabaseUrl;
	api.TimeOutSeconds = config.DatabaseTimeOutSeconds;
	api.TokenUrl = config.TokenUrl;
	api.CertificatePassword = config.CertificatePassword;
	// The database client is configured before the dependency check and so does not depend on its
	// outcome.
	FireBaseApi::Instance().Initial(api);
	BackendSdk::Instance().Configure({config.RemoteConfigUrl, config.StorageUrl, config.LocalStorageFolder});
	try {
		Log::Info(_LogTag, "正在初始化...");
		BackendSdk::Instance().CheckAndFixDependenciesAsync([&](BackendSdk::DependencyStatus status) {
			if (status != BackendSdk::DependencyStatus::Available) {
				// From here on Initial returns at once and CheckInitial answers false, so a
				// missing dependency is not checked again with every event.
				_Enable.store(false);
				Log::Error(_LogTag, "缺少Firebase正常运行所需要的的依赖:" + BackendSdk::DependencyStatusName(status));
			} else {
				SetUpStorage();
				BackendSdk::Instance().SetCrashCollectionEnabled(true);
				if (!config.UserId.empty())
					BackendSdk::Instance().SetCrashUserId(config.UserId);
				Log::Info(_LogTag, "初始化完成");
				// Set after the SDK settings, so a thread that sees it true finds them applied,
				// and before completion, so that completion can already send events.
				initialized.store(true);
				if (completion)
					completion();
			}
			_IsInitializing.store(false);
		});
	} catch (...) {
		// Without this reset an exception would leave the flag on, and later calls would take the
		// set-up for still running.
		_IsInitializing.store(false);
		Log::Error(_LogTag, EventLog::ExceptionText(std::current_exception()));
	}
}

// Covers more than storage: analytics collection, a user property and the session time-out are set
// here too.
void FireBaseHelper::SetUpStorage() {
	Log::Info(_LogTag, "正在初始化Firebase Storage ..");
	BackendSdk& sdk = BackendSdk::Instance();
	sdk.SetAnalyticsCollectionEnabled(true);
	sdk.SetUserProperty("sign_up_method", "Google");
	sdk.SetSessionTimeoutSeconds(15);
	sdk.SetStorageRetryTimes(10, 10);
}

bool FireBaseHelper::CheckInitial() {
	if (!_Enable.load()) {
		Log::Error(_LogTag, "当前环境不支持FireBase");
		return false;
	}
	if (initialized.load())
		return true;
	if (_IsInitializing.load()) {
		Log::Info(_LogTag, "已在初始化");
		return false;
	}
	Log::Info(_LogTag, "没有初始化");
	// The local pointer keeps the configuration alive while Initial replaces the stored one with a
	// copy of it.
	if (auto config = Config())
		Initial(*config);
	// False even if Initial has just finished, so the call that set it off is dropped and a later
	// one gets through.
	return false;
}

void FireBaseHelper::Event(const std::string& name, const EventParameters& parameters) {
	if (!CheckInitial())
		return;
	BackendSdk::Parameters list;
	for (const auto& [key, value] : parameters) {
		// Numbers are reduced to two types: an int32_t 7 becomes an int64_t 7, a float 0.5 a
		// double 0.5. A Decimal also becomes a double and may lose digits; other values are sent
		// as text.
		BackendSdk::ParameterValue converted = std::visit(
		    [](const auto& v) -> BackendSdk::ParameterValue {
			    using T = std::decay_t<decltype(v)>;
			    if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>)
				    return static_cast<int64_t>(v);
			    else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
				    return static_cast<double>(v);
			    else if constexpr (std::is_same_v<T, Engine::Decimal>)
				    return v.ToDouble();
			    else
				    return EventValueText(v);
		    },
		    value);
		list.emplace_back(key, converted);
	}
	BackendSdk::Instance().LogEvent(name, list);
	Log::DebugLog(_LogTag, "上传Firebase事件:" + name);
}

void FireBaseHelper::Event(const std::string& name, const std::string& parameterName,
                           const std::string& parameterValue) {
	if (!CheckInitial())
		return;
	Log::Info(_LogTag, "收集信息,类别:" + name);
	std::string key = parameterName;
	// Dots in the parameter name become underscores, so "level.id" is sent as "level_id". The
	// overload above sends its names unchanged.
	std::replace(key.begin(), key.end(), '.', '_');
	BackendSdk::Instance().LogEvent(name, {{key, parameterValue}});
}

void FireBaseHelper::ReportException(const std::string& title, std::exception_ptr exception,
                                     const std::shared_ptr<EventParameters>& parameters) {
	if (!CheckInitial())
		return;
	// The title goes first under its own key, and the parameters follow as text.
	std::vector<std::pair<std::string, std::string>> keys = {{"ExcepTitle", title}};
	if (parameters) {
		for (const auto& [key, value] : *parameters)
			keys.emplace_back(key, EventValueText(value));
	}
	BackendSdk::Instance().RecordException(EventLog::ExceptionText(exception), keys);
	Log::DebugLog(_LogTag, "上传Firebase异常:" + title);
}

// Matches parts of a name in either case: "ApiKey" counts as secret, and so does "keyboard", since
// hiding too much costs only a log entry.
bool FireBaseHelper::IsSecretName(const std::string& name) {
	std::string lower = Engine::Format::Lower(name);
	for (const char* word : {"key", "password", "account", "secret", "token"}) {
		if (lower.find(word) != std::string::npos)
			return true;
	}
	return false;
}

// completion runs only after a successful fetch and activation; when the backend is not ready or
// the fetch fails, it is not called at all.
void FireBaseHelper::FetchRemoteConfigAsync(std::function<void(std::map<std::string, std::string>)> completion) {
	if (!CheckInitial())
		return;
	Log::Info(_LogTag, "正在获取远程配置...");
	auto config = Config();
	int interval = config ? config->MinRenewIntervalInRemoteConfig : 5;
	BackendSdk::Instance().FetchAsync(interval, [completion](bool cancelled, bool faulted) {
		InvokeOnMainThread::Action([completion, cancelled, faulted] {
			Log::Info(_LogTag, cancelled ? "获取远程配置被取消"
			                   : faulted ? "获取远程配置发生异常"
			                             : "获取远程配置完成");
			// The two flags choose just the log text above; the status read here decides whether
			// to go on.
			BackendSdk::FetchInfo info = BackendSdk::Instance().Info();
			switch (info.LastFetchStatus) {
			case BackendSdk::FetchStatus::Pending:
				Log::Info(_LogTag, "Latest Fetch call still pending.");
				return;
			case BackendSdk::FetchStatus::FailureThrottled:
				Log::Info(_LogTag, "Fetch throttled until " + Engine::Format::ToText(info.ThrottledEndTime));
				return;
			case BackendSdk::FetchStatus::FailureError:
				Log::Info(_LogTag, "Fetch failed for unknown reason");
				return;
			case BackendSdk::FetchStatus::FailureOther:
				return;
			case BackendSdk::FetchStatus::Success:
				break;
			}
			// Fetched values are read only once activation has called back, and that callback
			// again moves to the main thread, where completion runs.
			BackendSdk::Instance().ActivateAsync([completion, info] {
				InvokeOnMainThread::Action([completion, info] {
					Log::Info(_LogTag,
					          Engine::Format::Fill("获取远程配置成功,{0}.",
					                               Engine::Format::DateTimeText(info.FetchTime.ToLocalTime())));
					Log::Info(_LogTag, "远程配置项如下:");
					std::map<std::string, std::string> values = BackendSdk::Instance().AllValues();
					std::vector<std::string> lines;
					// Masking applies to the log alone; completion receives the real values.
					for (const auto& [key, value] : values)
						lines.push_back("Key:" + key + ",Value:" + (IsSecretName(key) ? "***" : value));
					Log::Info(_LogTag, Engine::Format::Join(lines, "\n"));
					Log::Info(_LogTag, Engine::Format::Fill("远程配置项总数:{0}", static_cast<int>(values.size())));
					if (completion)
						completion(values);
				});
			});
		});
	});
}

void FireBaseHelper::DownloadBytes(const std::string& folder, const std::string& file,
                                   std::function<void(std::string)> success,
                                   std::function<void(int, std::string)> failure) {
	// Unlike the event calls, a download that cannot start is reported. Its code 0 is also the one
	// for a cancelled download, so the message tells them apart.
	if (!CheckInitial()) {
		if (failure)
			failure(0, "未初始化");
		return;
	}
	Log::Info(_LogTag, "正在从目录[" + folder + "]下载文件 " + file + " ...");
	// Neither callback is moved to the main thread here, so both run wherever the SDK calls them.
	BackendSdk::Instance().GetBytesAsync(
	    folder, file,
	    [success](std::string bytes) {
		    Log::Info(_LogTag, Engine::Format::Fill("下载文件字节数:{0}", static_cast<int64_t>(bytes.size())));
		    if (success)
			    success(std::move(bytes));
	    },
	    [failure](BackendSdk::StorageError error) {
		    Log::Error(_LogTag, "下载文件失败");
		    // The first match wins: -1 for an object not found or an HTTP 404, 0 for a cancelled
		    // download, -2 when just the message text says the object is missing, and 100 for the
		    // rest. A cancelled download that also carries a 404 therefore gives 0.
		    int code = 100;
		    if (error.ErrorCode == BackendSdk::ObjectNotFound) {
			    Log::Info(_LogTag, "找不到相应的资源");
			    code = -1;
		    } else if (error.ErrorCode == BackendSdk::Cancelled) {
			    Log::Info(_LogTag, "用户取消了操作");
			    code = 0;
		    } else if (error.HttpResultCode == 404) {
			    Log::Info(_LogTag, "找不到相应的资源");
			    code = -1;
		    } else if (error.Message == "Object does not exist at location.") {
			    Log::Info(_LogTag, "找不到相应的资源");
			    code = -2;
		    }
		    if (failure)
			    failure(code, error.Message);
	    });
}

void FireBaseHelper::ResetForTests() {
	_Enable.store(true);
	initialized.store(false);
	_IsInitializing.store(false);
	// The lock is for the configuration pointer; the flags above are atomic and need none. The SDK
	// and FireBaseApi keep their own state.
	std::lock_guard guard(configLock);
	_Config.reset();
}

} // namespace Pelkan::Tools
