#pragma once

#include <string>

namespace Pelkan::Model {

// The device facts of the current run; rebuilt at every start and never saved. IP and Region
// arrive later from the geo-IP lookup, on the main thread.
class EnvironmentEntity {
public:
	const std::string& DeviceId() const { return deviceId; }
	void SetDeviceId(std::string v) { deviceId = std::move(v); }
	const std::string& DeviceName() const { return deviceName; }
	void SetDeviceName(std::string v) { deviceName = std::move(v); }
	const std::string& DeviceType() const { return deviceType; }
	void SetDeviceType(std::string v) { deviceType = std::move(v); }
	const std::string& OS() const { return os; }
	void SetOS(std::string v) { os = std::move(v); }
	const std::string& Language() const { return language; }
	void SetLanguage(std::string v) { language = std::move(v); }
	const std::string& PackageName() const { return packageName; }
	void SetPackageName(std::string v) { packageName = std::move(v); }
	const std::string& Region() const { return region; }
	void SetRegion(std::string v) { region = std::move(v); }
	const std::string& CountryCode() const { return countryCode; }
	void SetCountryCode(std::string v) { countryCode = std::move(v); }
	const std::string& AppName() const { return appName; }
	void SetAppName(std::string v) { appName = std::move(v); }
	const std::string& IP() const { return ip; }
	void SetIP(std::string v) { ip = std::move(v); }
	const std::string& MacAddress() const { return macAddress; }
	void SetMacAddress(std::string v) { macAddress = std::move(v); }

	// The version number inside the OS text ("Android OS 10 / API-29 (...)" gives "10"), else "".
	std::string OSVersion() const;
	std::string ToString() const;

private:
	std::string deviceId;
	std::string deviceName;
	std::string deviceType;
	std::string os;
	std::string language;
	std::string packageName;
	std::string region;
	std::string countryCode;
	std::string appName;
	std::string ip;
	std::string macAddress;
};

} // namespace Pelkan::Model
