#pragma once

#include <string>

namespace Pelkan {

// The bridge to the maker's Android plug-in. On the desktop there is no Java side: the answers
// are the desktop's own (no activity, a persisted random advertising id, the channel "desktop",
// no other package installed). Errors of the bridge reach the caller.
class AndroidTool {
public:
	// The current activity; none on the desktop.
	static void* GetCurrentActivity();
	static std::string GetAdvertisingID();
	static std::string GetAppChannel();
	static bool HasInstall(const std::string& packageName);

	// The desktop's distribution channel, a setting.
	static inline std::string AppChannel = "desktop";
};

} // namespace Pelkan
