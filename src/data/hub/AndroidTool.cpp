#include "data/hub/AndroidTool.h"

#include "platform/base/Guid.h"
#include "platform/device/PreferenceStore.h"

namespace Pelkan {

namespace {

constexpr const char* ADVERTISING_ID_KEY = "AdvertisingId";

}

void* AndroidTool::GetCurrentActivity() {
	return nullptr;
}

// A random id kept across runs, as a device's advertising id is.
std::string AndroidTool::GetAdvertisingID() {
	std::string id = Engine::PreferenceStore::GetString(ADVERTISING_ID_KEY, "");
	if (id.empty()) {
		id = Engine::Guid::NewGuid().ToString();
		Engine::PreferenceStore::SetString(ADVERTISING_ID_KEY, id);
	}
	return id;
}

std::string AndroidTool::GetAppChannel() {
	return AppChannel;
}

bool AndroidTool::HasInstall(const std::string&) {
	return false;
}

} // namespace Pelkan
