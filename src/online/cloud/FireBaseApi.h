#pragma once

#include "core/framework/ResultEntity.h"
#include "core/framework/SingleInstanceBase.h"
#include "online/cloud/ServiceAccountToken.h"
#include "online/http/RequestMethod.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Pelkan::Tools {

// Settings of the realtime-database client, built by the backend facade from the configuration.
struct FireBaseApiConfig {
	std::string ServiceAccount;
	std::string ProjectId;
	// Carried, not used here, and never logged.
	std::string ApiKey;
	std::optional<Engine::Bytes> CerFileBytes;
	std::string Scope;
	// Deployment settings: the database host suffix (base address "https://" + ProjectId + suffix)
	// or a whole base address that replaces it, the token endpoint (also the "aud" claim) and the
	// certificate's password.
	std::string HostSuffix = ".firebaseio.com/";
	std::string DatabaseUrl;
	std::string TokenUrl;
	std::string CertificatePassword;
	// Whole-request time-out of one database request.
	int TimeOutSeconds = 10;
};

// The REST client of the cloud realtime database: one Request per database operation, with the
// base address, "?print=silent" on writes and the bearer token added. Called on worker tasks; a
// login blocks the calling worker under the token lock, so ten requests after an expiry cause one
// token request. The result completes on a thread of its own, never the main thread.
class FireBaseApi : public SingleInstanceBase<FireBaseApi> {
public:
	// Lifecycle.
	void Initial(const FireBaseApiConfig& config);
	bool IsInitialezed() const { return initialized.load(); }

	// Requests. path is relative to the database root and ends in ".json". The future throws only
	// when the certificate cannot be used.
	std::future<ResultEntity> Request(const std::string& path, const std::optional<std::string>& json,
	                                  RequestMethod requestMethod);
	std::future<ResultEntity> RequestCore(const std::string& path, const std::optional<std::string>& json,
	                                      RequestMethod requestMethod);
	// The address a request goes to.
	std::string Address(const std::string& path, RequestMethod requestMethod) const;

	// Token.
	bool IsLogin() const { return token.IsLogin(); }
	// Blocking; throws when the certificate cannot be used.
	bool Login();
	std::string CreateJWT() const;
	ServiceAccountToken& TokenState() { return token; }

	static constexpr int MaxExpireSeconds = ServiceAccountToken::MaxExpireSeconds;
	static constexpr const char* _LogTag = "FireBaseApi";

private:
	std::shared_ptr<const FireBaseApiConfig> Config() const;

	ServiceAccountToken token;
	mutable std::mutex configLock;
	std::shared_ptr<const FireBaseApiConfig> _Config;
	std::atomic<bool> initialized = false;
	std::mutex _Lock;
};

} // namespace Pelkan::Tools
