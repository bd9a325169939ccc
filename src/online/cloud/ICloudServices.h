#pragma once

#include "core/framework/EventEntity.h"
#include "core/framework/ResultEntity.h"

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace Pelkan {

// The backend facade, the warehouse client and the social network's app events as the telemetry
// queues and the downloads of the lower layers call them. The online layer registers its
// implementation at start-up; with none registered every call is refused without network.
class ICloudServices {
public:
	virtual ~ICloudServices() = default;

	// Backend. Readiness may be asked from any thread; DownloadBytes answers exactly once, on a
	// worker (at once when the backend is not ready) with the facade's failure codes.
	virtual bool IsBackendReady() = 0;
	virtual void SendEvent(const std::string& name, const EventParameters& parameters) = 0;
	virtual void SendException(const std::string& title, std::exception_ptr exception,
	                           std::shared_ptr<EventParameters> parameters) = 0;
	virtual void DownloadBytes(const std::string& folder, const std::string& file,
	                           std::function<void(std::string)> success,
	                           std::function<void(int, std::string)> failure) = 0;

	// Warehouse. The futures complete on threads of their own.
	virtual bool WarehouseInitialized() = 0;
	virtual bool WarehouseLoggedIn() = 0;
	virtual std::future<bool> WarehouseLogin() = 0;
	virtual std::future<ResultEntity> WarehousePost(const std::string& url, const std::string& json) = 0;

	// Social network app events; main thread.
	virtual void UploadSocialEvent(const std::shared_ptr<EventEntity>& entity) = 0;

	static ICloudServices* Current() { return current.load(); }
	static void SetCurrent(ICloudServices* services) { current.store(services); }

private:
	static inline std::atomic<ICloudServices*> current = nullptr;
};

} // namespace Pelkan
