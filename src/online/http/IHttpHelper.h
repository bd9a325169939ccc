#pragma once

#include "core/framework/ResultEntity.h"

#include <atomic>
#include <future>
#include <map>
#include <optional>
#include <string>

namespace Pelkan {

// The HTTP client as the lower layers call it. The client registers itself at start-up; with
// none registered there is no network and every request fails.
class IHttpHelper {
public:
	virtual ~IHttpHelper() = default;

	// Completes with Success and the reply text in Data, or Success false.
	virtual std::future<ResultEntity> RequestAsync(const std::string& address, const std::optional<std::string>& body,
	                                               const std::string& method,
	                                               const std::map<std::string, std::string>& headers,
	                                               int timeoutSeconds) = 0;

	// Read from pool tasks, so the registration is atomic.
	static IHttpHelper* Current() { return current.load(); }
	static void SetCurrent(IHttpHelper* client) { current.store(client); }

private:
	static inline std::atomic<IHttpHelper*> current = nullptr;
};

} // namespace Pelkan
