#include "app/ExterSDKHelper.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "data/settings/ConfigHelper.h"

namespace Gridwell {

void FlurryHelper::Initial(const std::string& apiKey) {
	try {
		// Crash reporting, the SDK's own INFO logging and messaging without a listener are its options.
		StartedWithKey = apiKey;
		Started = true;
	} catch (const std::exception& error) {
		Pelkan::Log::Error("FlurryHelper", error.what());
	}
}

void ExterSDKHelper::Initial() {
	try {
		FlurryHelper::Initial(ConfigHelper::Instance().FlurryApiKey());
		// No performance tuner exists on the desktop; its result is reported as such.
		Pelkan::Log::Info(LogTag, "TUNINGFORK_ERROR_NO_SUCH_DEVICE");
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(LogTag, "初始化外部SDK发生异常", std::current_exception());
	}
}

} // namespace Gridwell
