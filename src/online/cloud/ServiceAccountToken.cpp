/*
 * Builds the signed assertion a service account trades for an access token, and caches the token
 * that comes back. CreateJWT signs the header and claims, GrantForm wraps the result for the token
 * request, and Entity::Parse reads the reply that Store keeps. IsLogin compares the stored expiry
 * with the same local clock that Store used to set it.
 */
#include "online/cloud/ServiceAccountToken.h"

#include "core/framework/CheckedNumber.h"
#include "core/framework/JSon.h"
#include "platform/base/Format.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/RsaKey.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace Pelkan::Tools {

std::optional<ServiceAccountToken::Entity> ServiceAccountToken::Entity::Parse(const std::string& json) {
	auto document = Json::JSon::ParseOrDiscarded<nlohmann::json>(json);
	if (document.is_discarded() || !document.is_object())
		return std::nullopt;
	Entity entity;
	if (auto it = document.find("access_token"); it != document.end() && it->is_string())
		entity.access_token = it->get<std::string>();
	if (auto it = document.find("token_type"); it != document.end() && it->is_string())
		entity.token_type = it->get<std::string>();
	// A reply without a lifetime leaves 0 here, which Store turns into MaxExpireSeconds.
	ReadNumber(document, "expires_in", entity.expires_in, "ServiceAccountToken");
	return entity;
}

std::pair<int32_t, int32_t> ServiceAccountToken::GetExpiryAndIssueDate(int maxExpireSeconds) {
	Engine::DateTime now = Engine::DateTime::UtcNow();
	int64_t millis = Engine::Format::EpochMillis(now);
	// Rounds down on both sides of 1970: 1999 ms gives 1, -1 ms gives -1 and -1001 ms gives -2.
	// Plain division would round negative values up towards zero.
	int64_t iat = millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
	return {static_cast<int32_t>(iat), static_cast<int32_t>(iat + maxExpireSeconds)};
}

std::string ServiceAccountToken::Base64UrlEncode(std::string_view bytes) {
	std::string text = Engine::Base64::Encode(bytes);
	size_t pad = text.find('=');
	if (pad != std::string::npos)
		text.erase(pad);
	std::replace(text.begin(), text.end(), '+', '-');
	std::replace(text.begin(), text.end(), '/', '_');
	return text;
}

Engine::Bytes ServiceAccountToken::Base64UrlDecode(std::string_view text) {
	std::string standard(text);
	std::replace(standard.begin(), standard.end(), '-', '+');
	std::replace(standard.begin(), standard.end(), '_', '/');
	// Restores the padding the encoder removed: one byte encodes to 2 characters and needs "==",
	// two bytes encode to 3 and need "=". A single left-over character holds only 6 bits, too few
	// for a byte.
	switch (standard.size() % 4) {
	case 0:
		break;
	case 2:
		standard += "==";
		break;
	case 3:
		standard += "=";
		break;
	default:
		throw std::invalid_argument("Illegal base64url string!");
	}
	auto bytes = Engine::Base64::Decode(standard);
	if (!bytes)
		throw std::invalid_argument("Illegal base64url string!");
	return *bytes;
}

std::string ServiceAccountToken::CreateJWT(const Engine::Bytes& pkcs12, const std::string& password,
                                           const Claims& claims) {
	Engine::RsaKey key = Engine::RsaKey::FromPkcs12(pkcs12, password);
	auto [iat, exp] = GetExpiryAndIssueDate();
	nlohmann::ordered_json header = {{"alg", "RS256"}, {"typ", "JWT"}};
	nlohmann::ordered_json claimSet;
	claimSet["iss"] = claims.ServiceAccount;
	claimSet["scope"] = claims.Scope;
	claimSet["aud"] = claims.Audience;
	claimSet["iat"] = iat;
	claimSet["exp"] = exp;
	if (claims.WithUid)
		claimSet["uid"] = "Pelkan";
	// The signature covers this exact text, so the same string is signed and returned; dumping the
	// JSON again for the result would risk a mismatch.
	std::string input = Base64UrlEncode(header.dump()) + "." + Base64UrlEncode(claimSet.dump());
	Engine::Bytes signature = key.SignSha256(input);
	return input + "." +
	       Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()));
}

FormParameters ServiceAccountToken::GrantForm(const std::string& assertion) {
	return {{"grant_type", "urn:ietf:params:oauth:grant-type:jwt-bearer"}, {"assertion", assertion}};
}

// The expiry starts at the present moment and IsLogin asks for a later one, so a new object counts
// as not logged in.
ServiceAccountToken::ServiceAccountToken() : expireTime(Engine::DateTime::Now()) {}

bool ServiceAccountToken::IsLogin() const {
	std::lock_guard guard(lock);
	return expireTime > Engine::DateTime::Now();
}

// Does not look at the expiry: an old token is still returned, so ask IsLogin first.
std::optional<std::string> ServiceAccountToken::Token() const {
	std::lock_guard guard(lock);
	return token;
}

std::string ServiceAccountToken::TokenType() const {
	std::lock_guard guard(lock);
	return tokenType;
}

Engine::DateTime ServiceAccountToken::ExpireTime() const {
	std::lock_guard guard(lock);
	return expireTime;
}

Engine::DateTime ServiceAccountToken::Store(const Entity& reply) {
	std::lock_guard guard(lock);
	token = reply.access_token;
	if (reply.token_type && !reply.token_type->empty())
		tokenType = *reply.token_type;
	// A reply of 3600 s is kept for 3500, one of 120 s for 120, and one of 0 for 3500.
	int64_t seconds = reply.expires_in <= 0 ? MaxExpireSeconds : std::min<int64_t>(reply.expires_in, MaxExpireSeconds);
	expireTime = Engine::DateTime::Now().AddSeconds(static_cast<double>(seconds));
	return expireTime;
}

void ServiceAccountToken::Reset() {
	std::lock_guard guard(lock);
	token.reset();
	tokenType = "Bearer";
	expireTime = Engine::DateTime::Now();
}

void ServiceAccountToken::SetExpireTime(Engine::DateTime time) {
	std::lock_guard guard(lock);
	expireTime = time;
}

} // namespace Pelkan::Tools
