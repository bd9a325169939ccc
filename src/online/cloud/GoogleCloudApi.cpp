/*
 * Sends JSON to the warehouse over HTTP and signs in with a service account when the cached access
 * token is no longer valid. Initial must come first, as it supplies the settings and decides
 * whether a login may start. PostCore then checks the address, logs in if needed and sends; Login
 * and Post run these steps on threads of their own. The configuration is replaced as a whole under
 * configLock, while the token keeps its own lock.
 */
#include "online/cloud/GoogleCloudApi.h"

#include "core/framework/Log.h"
#include "platform/base/Format.h"

namespace Pelkan::Tools {

void GoogleCloudApi::Initial(const GoogleCloudApiConfig& config) {
	{
		std::lock_guard guard(configLock);
		// Stored before the initialized flag is set, so a thread that sees the flag true also
		// finds a configuration in LoginCore.
		_Config = std::make_shared<const GoogleCloudApiConfig>(config);
		usedAddress.clear();
	}
	// A new configuration starts without a token, so none is sent to another address.
	token.Reset();
	bool hasCertificate = config.CerFileBytes && !config.CerFileBytes->empty();
	initialized.store(hasCertificate);
	if (hasCertificate) {
		Log::Info(_LogTag, "Google cloud Api initialization completed");
	}
}

std::shared_ptr<const GoogleCloudApiConfig> GoogleCloudApi::Config() const {
	std::lock_guard guard(configLock);
	return _Config;
}

std::string GoogleCloudApi::CreateJWT() const {
	auto config = Config();
	if (!config)
		throw std::logic_error("GoogleCloudApi has no configuration");
	return ServiceAccountToken::CreateJWT(config->CerFileBytes.value_or(Engine::Bytes{}), config->CertificatePassword,
	                                      {config->ServiceAccount, config->Scope, config->TokenUrl, false});
}

bool GoogleCloudApi::LoginCore() {
	Log::Info(_LogTag, "Login...");
	if (!initialized.load()) {
		Log::Info(_LogTag, "Google cloud api uninitialized");
		return false;
	}
	Log::Info(_LogTag, "Get token ..");
	auto config = Config();
	ResultEntity result = HttpHelper::Post(config->TokenUrl, ServiceAccountToken::GrantForm(CreateJWT()), {}, 20);
	if (!result.Success) {
		Log::Info(_LogTag, "Get token failed," + result.ErrorMsg + "(" + result.ErrorCode.value_or("") + ")");
		return false;
	}
	Log::Info(_LogTag, "Get token completed");
	auto entity = ServiceAccountToken::Entity::Parse(result.Data);
	if (!entity || !entity->access_token || entity->access_token->empty()) {
		Log::Error(_LogTag, "Token is empty");
		return false;
	}
	if (entity->token_type && !entity->token_type->empty())
		Log::Info(_LogTag, "Get token success");
	Engine::DateTime expiry = token.Store(*entity);
	Log::Info(_LogTag, "Expire time:" + Engine::Format::DateTimeText(expiry));
	return true;
}

std::future<bool> GoogleCloudApi::Login() {
	// An exception from LoginCore, such as one thrown by CreateJWT, is kept in the future and
	// thrown again by its get().
	return std::async(std::launch::async, [this] { return LoginCore(); });
}

void GoogleCloudApi::ForgetCredentialsWhenMoved(const std::string& url) {
	{
		std::lock_guard guard(configLock);
		// The first address after Initial is only recorded. For the addresses A, A, B the
		// credentials stay through both calls to A and are dropped at B.
		if (usedAddress.empty() || usedAddress == url) {
			usedAddress = url;
			return;
		}
		usedAddress = url;
		if (_Config) {
			// Readers may still hold the old object through Config(), so a changed copy replaces
			// it instead of an edit in place.
			auto kept = std::make_shared<GoogleCloudApiConfig>(*_Config);
			kept->ApiKey.clear();
			_Config = std::move(kept);
		}
	}
	token.Reset();
	Log::Warn(_LogTag, "The warehouse address changed: its access token and API key are dropped");
}

ResultEntity GoogleCloudApi::PostCore(const std::string& url, const std::string& json) {
	ForgetCredentialsWhenMoved(url);
	if (!token.IsLogin() && !LoginCore())
		return ResultEntity{}.SetValue(false, "Login failed", std::nullopt);
	auto config = Config();
	Log::DebugLog(_LogTag, "Send http request ...");
	HttpHeaders headers = {{"Authorization", token.TokenType() + " " + token.Token().value_or("")}};
	ResultEntity result = HttpHelper::Request(url + "?key=" + (config ? config->ApiKey : std::string()), json,
	                                          RequestMethod::Post, headers, 10);
	if (result.Success)
		Log::DebugLog(_LogTag, "Send request success");
	else
		Log::Info(_LogTag, "Send request failed");
	return result;
}

std::future<ResultEntity> GoogleCloudApi::Post(const std::string& url, const std::string& json) {
	// Both strings are captured by value, as the thread may still need them after the caller's own
	// are gone.
	return std::async(std::launch::async, [this, url, json] { return PostCore(url, json); });
}

} // namespace Pelkan::Tools
