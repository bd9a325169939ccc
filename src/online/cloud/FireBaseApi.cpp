/*
 * Sends database requests over HTTP and fetches a bearer token first when none is valid. Initial
 * must come first; Request then checks the token, calls Login if needed and hands over to
 * RequestCore, which builds the address and headers and runs the call on another thread. The
 * configuration is an immutable object behind a shared pointer, so work in progress keeps its
 * snapshot when Initial swaps it. configLock guards that pointer, while _Lock lets one login run
 * at a time.
 */
#include "online/cloud/FireBaseApi.h"

#include "core/framework/Log.h"
#include "platform/base/Format.h"

namespace Pelkan::Tools {

void FireBaseApi::Initial(const FireBaseApiConfig& config) {
	{
		std::lock_guard guard(configLock);
		_Config = std::make_shared<const FireBaseApiConfig>(config);
	}
	// A new configuration starts without a token, so none is sent to another address.
	token.Reset();
	// The configuration is kept either way, but without certificate bytes Login refuses and
	// returns false.
	bool hasCertificate = config.CerFileBytes && !config.CerFileBytes->empty();
	initialized.store(hasCertificate);
	if (hasCertificate) {
		Log::Info(_LogTag, "FireBase Api initialization completed");
	}
}

std::shared_ptr<const FireBaseApiConfig> FireBaseApi::Config() const {
	std::lock_guard guard(configLock);
	return _Config;
}

std::string FireBaseApi::CreateJWT() const {
	auto config = Config();
	if (!config)
		throw std::logic_error("FireBaseApi has no configuration");
	// A missing certificate becomes empty bytes here, which leaves the verdict to
	// ServiceAccountToken.
	return ServiceAccountToken::CreateJWT(config->CerFileBytes.value_or(Engine::Bytes{}), config->CertificatePassword,
	                                      {config->ServiceAccount, config->Scope, config->TokenUrl, true});
}

bool FireBaseApi::Login() {
	if (!initialized.load()) {
		Log::Info(_LogTag, "FireBase API 未初始化");
		return false;
	}
	if (token.IsLogin())
		return true;
	// Held through the whole token request, so waiting workers find the new token at the second
	// check. If the request fails, the next one in line tries again itself.
	std::lock_guard guard(_Lock);
	// Another worker may have logged in while this one waited for the lock.
	if (token.IsLogin())
		return true;
	auto config = Config();
	ResultEntity result = HttpHelper::Post(config->TokenUrl, ServiceAccountToken::GrantForm(CreateJWT()), {}, 20);
	if (!result.Success) {
		Log::Error(_LogTag, result.ErrorMsg + "(" + result.ErrorCode.value_or("") + ")");
		return false;
	}
	Log::Info(_LogTag, "登陆成功");
	auto entity = ServiceAccountToken::Entity::Parse(result.Data);
	// A successful reply without a usable token still counts as a failed login, and nothing is
	// stored.
	if (!entity || !entity->access_token || entity->access_token->empty()) {
		Log::Error(_LogTag, "Token is empty");
		return false;
	}
	token.Store(*entity);
	return true;
}

std::future<ResultEntity> FireBaseApi::Request(const std::string& path, const std::optional<std::string>& json,
                                               RequestMethod requestMethod) {
	// Errors thrown while logging in or starting the request travel inside the future, so callers
	// have one place to handle them. A refused login is no exception but a finished result with
	// Success false.
	try {
		if (token.IsLogin() || Login())
			return RequestCore(path, json, requestMethod);
		std::promise<ResultEntity> refused;
		refused.set_value(ResultEntity{}.SetValue(false, "登陆FireBase API失败", std::nullopt));
		return refused.get_future();
	} catch (...) {
		std::promise<ResultEntity> faulted;
		faulted.set_exception(std::current_exception());
		return faulted.get_future();
	}
}

std::string FireBaseApi::Address(const std::string& path, RequestMethod requestMethod) const {
	auto config = Config();
	std::string base;
	if (config && !config->DatabaseUrl.empty()) {
		base = config->DatabaseUrl;
		if (!Engine::Format::EndsWith(base, "/"))
			base += "/";
	} else {
		// No slash is added in this branch, so HostSuffix has to end in one; a DatabaseUrl without
		// it gets one above.
		base = "https://" + (config ? config->ProjectId : std::string()) +
		       (config ? config->HostSuffix : std::string(".firebaseio.com/"));
	}
	std::string address = base + path;
	// The query is appended as it is, so the path of a write must not carry a "?" of its own.
	if (requestMethod == RequestMethod::Put || requestMethod == RequestMethod::Patch ||
	    requestMethod == RequestMethod::Delete)
		address += "?print=silent";
	return address;
}

std::future<ResultEntity> FireBaseApi::RequestCore(const std::string& path, const std::optional<std::string>& json,
                                                   RequestMethod requestMethod) {
	std::string address = Address(path, requestMethod);
	HttpHeaders headers;
	std::optional<std::string> current = token.Token();
	if (!current || current->empty())
		Log::Info(_LogTag, "匿名请求");
	else
		headers.emplace_back("Authorization", token.TokenType() + " " + *current);
	const std::shared_ptr<const FireBaseApiConfig> settings = Config();
	const int timeOut = settings ? settings->TimeOutSeconds : 10;
	// Everything is captured by value, so the task does not depend on this object. A future from
	// std::async waits in its destructor, so a caller that discards it blocks until the request
	// ends.
	return std::async(std::launch::async, [address, json, requestMethod, headers, timeOut] {
		ResultEntity result = HttpHelper::Request(address, json, requestMethod, headers, timeOut);
		if (result.Success)
			Log::Info(_LogTag, Engine::Format::Fill("返回结果:{0}", result.Data));
		else
			Log::Error(_LogTag, result.ErrorMsg + "(" + result.ErrorCode.value_or("") + ")");
		return result;
	});
}

} // namespace Pelkan::Tools
