/*
 * Extracts the version from the stored OS text and joins selected device facts into one line of
 * text.
 */
#include "data/settings/EnvironmentEntity.h"

#include "platform/base/Format.h"

namespace Pelkan::Model {

std::string EnvironmentEntity::OSVersion() const {
	auto slash = os.find('/');
	// The slash needs at least two characters before it, as the cut below also drops the one
	// directly in front.
	if (os.empty() || slash == std::string::npos || slash <= 1)
		return "";
	auto parts = Engine::Format::Split(os.substr(0, slash - 1), ' ');
	return parts.empty() ? "" : parts.back();
}

std::string EnvironmentEntity::ToString() const {
	return "DeviceId:" + deviceId + ",DeviceName:" + deviceName + ",DeviceType:" + deviceType + ",OS:" + os +
	       ",AppName:" + appName + ",PackageName:" + packageName + ",Language:" + language;
}

} // namespace Pelkan::Model
