#pragma once

#include "online/cloud/GoogleCloudApi.h"
#include "online/cloud/ICloudServices.h"

#include <functional>

namespace Pelkan::Tools {

// The online layer behind ICloudServices and IHttpHelper: the backend facade, the warehouse
// client and the HTTP client. Install once at start-up, before the telemetry hooks are attached.
class CloudServices : public ICloudServices {
public:
	bool IsBackendReady() override;
	void SendEvent(const std::string& name, const EventParameters& parameters) override;
	void SendException(const std::string& title, std::exception_ptr exception,
	                   std::shared_ptr<EventParameters> parameters) override;
	void DownloadBytes(const std::string& folder, const std::string& file, std::function<void(std::string)> success,
	                   std::function<void(int, std::string)> failure) override;
	bool WarehouseInitialized() override;
	bool WarehouseLoggedIn() override;
	std::future<bool> WarehouseLogin() override;
	std::future<ResultEntity> WarehousePost(const std::string& url, const std::string& json) override;
	void UploadSocialEvent(const std::shared_ptr<EventEntity>& entity) override;

	// The social account's app-event upload, installed by the social layer when it starts.
	static inline std::function<void(const std::shared_ptr<EventEntity>&)> SocialUpload;

	static void Install();
	// The warehouse client's settings from the configuration and the certificate bytes.
	static GoogleCloudApiConfig WarehouseConfigFromSettings(std::optional<Engine::Bytes> certificate);
};

} // namespace Pelkan::Tools
