#pragma once

#include "core/framework/ResultEntity.h"
#include "core/framework/SingleInstanceBase.h"
#include "online/cloud/ServiceAccountToken.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Pelkan::Tools {

// Settings of the warehouse client. ApiKey goes into the insert address and is never logged.
struct GoogleCloudApiConfig {
	std::string ServiceAccount;
	std::optional<Engine::Bytes> CerFileBytes;
	std::string Scope;
	std::string ApiKey;
	// Deployment settings shared with the database client.
	std::string TokenUrl;
	std::string CertificatePassword;
};

// Posts JSON documents to the data warehouse with the API key in the query and a bearer token.
// Its one caller, the telemetry pump, runs at most one login or post at a time; the token fields
// are still kept under their own lock, as they are read from pool threads.
class GoogleCloudApi : public SingleInstanceBase<GoogleCloudApi> {
public:
	void Initial(const GoogleCloudApiConfig& config);
	bool IsInitialized() const { return initialized.load(); }
	bool IsLogin() const { return token.IsLogin(); }
	// Completes on a thread of its own; faults when the certificate cannot be used.
	std::future<bool> Login();
	// Logs in first when the token is not valid ("Login failed" when that fails).
	std::future<ResultEntity> Post(const std::string& url, const std::string& json);
	std::string CreateJWT() const;
	ServiceAccountToken& TokenState() { return token; }

	static constexpr int MaxExpireSeconds = ServiceAccountToken::MaxExpireSeconds;
	static constexpr const char* _LogTag = "GoogleCloudApiHelper";

private:
	bool LoginCore();
	ResultEntity PostCore(const std::string& url, const std::string& json);
	std::shared_ptr<const GoogleCloudApiConfig> Config() const;
	// The remote configuration may move the insert address: the credentials meant for the old one go.
	void ForgetCredentialsWhenMoved(const std::string& url);

	ServiceAccountToken token;
	mutable std::mutex configLock;
	std::shared_ptr<const GoogleCloudApiConfig> _Config;
	// The insert address the credentials were last sent to; empty before the first insert.
	std::string usedAddress;
	std::atomic<bool> initialized = false;
};

} // namespace Pelkan::Tools
