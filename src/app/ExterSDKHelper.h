#pragma once

#include "core/framework/SingleInstanceBase.h"

#include <string>

namespace Gridwell {

// Starts the analytics SDK. The desktop has neither it nor the frame-timing tuner of the phones, so
// the start only records its options; a failure is reported and start-up goes on. Main thread only.
class FlurryHelper {
public:
	static void Initial(const std::string& apiKey);
	static inline std::string StartedWithKey;
	static inline bool Started = false;
};

class ExterSDKHelper : public Pelkan::SingleInstanceBase<ExterSDKHelper> {
public:
	void Initial();

	static constexpr const char* LogTag = "ExterSDKHelper";
};

} // namespace Gridwell
