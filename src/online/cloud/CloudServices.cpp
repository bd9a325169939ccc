/*
 * Passes the calls of ICloudServices on to the singletons that do the work: events, exceptions and
 * downloads go to FireBaseHelper, warehouse calls to GoogleCloudApi. Social events go to the
 * SocialUpload hook instead. Install makes one shared object the current service and sets up the
 * HTTP client.
 */
#include "online/cloud/CloudServices.h"

#include "data/settings/ConfigHelper.h"
#include "online/cloud/FireBaseHelper.h"
#include "online/cloud/GoogleCloudApi.h"
#include "online/http/HttpHelper.h"

namespace Pelkan::Tools {

// More than a query: when nothing is set up yet, CheckInitial may start the set-up from a stored
// configuration and still answer false.
bool CloudServices::IsBackendReady() {
	return FireBaseHelper::Instance().CheckInitial();
}

void CloudServices::SendEvent(const std::string& name, const EventParameters& parameters) {
	FireBaseHelper::Instance().Event(name, parameters);
}

void CloudServices::SendException(const std::string& title, std::exception_ptr exception,
                                  std::shared_ptr<EventParameters> parameters) {
	FireBaseHelper::Instance().ReportException(title, exception, parameters);
}

void CloudServices::DownloadBytes(const std::string& folder, const std::string& file,
                                  std::function<void(std::string)> success,
                                  std::function<void(int, std::string)> failure) {
	FireBaseHelper::Instance().DownloadBytes(folder, file, std::move(success), std::move(failure));
}

bool CloudServices::WarehouseInitialized() {
	return GoogleCloudApi::Instance().IsInitialized();
}

bool CloudServices::WarehouseLoggedIn() {
	return GoogleCloudApi::Instance().IsLogin();
}

std::future<bool> CloudServices::WarehouseLogin() {
	return GoogleCloudApi::Instance().Login();
}

std::future<ResultEntity> CloudServices::WarehousePost(const std::string& url, const std::string& json) {
	return GoogleCloudApi::Instance().Post(url, json);
}

void CloudServices::UploadSocialEvent(const std::shared_ptr<EventEntity>& entity) {
	// Until the hook is set, social events are dropped silently.
	if (SocialUpload)
		SocialUpload(entity);
}

void CloudServices::Install() {
	// A static local lives until the program exits, so the pointer handed out stays valid, and a
	// repeated Install hands out the same object.
	static CloudServices services;
	ICloudServices::SetCurrent(&services);
	HttpHelperClient::Install();
}

GoogleCloudApiConfig CloudServices::WarehouseConfigFromSettings(std::optional<Engine::Bytes> certificate) {
	const Gridwell::ConfigHelper& settings = Gridwell::ConfigHelper::Instance();
	GoogleCloudApiConfig config;
	config.ServiceAccount = settings.GoogleServiceAccount;
	// A missing certificate is passed on as missing, not as empty bytes.
	config.CerFileBytes = std::move(certificate);
	config.Scope = settings.GoogleBigQueryUrl;
	config.ApiKey = settings.GoogleApiKey;
	config.TokenUrl = settings.OAuthTokenUrl;
	config.CertificatePassword = settings.CertificatePassword;
	return config;
}

} // namespace Pelkan::Tools
