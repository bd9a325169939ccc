#pragma once

#include "online/http/HttpHelper.h"
#include "platform/base/DateTime.h"
#include "platform/crypto/CryptoError.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Pelkan::Tools {

// What the two REST clients need to sign in with a service account: the RS256 JSON web token of
// the JWT-bearer grant, its form, and the cached access token. The token fields are read from
// several workers at once, so every read and write goes through this lock.
class ServiceAccountToken {
public:
	// The token reply, read by member name; absent members stay none, none and 0.
	struct Entity {
		std::optional<std::string> access_token;
		std::optional<std::string> token_type;
		int64_t expires_in = 0;
		// None for a text that is not a JSON object.
		static std::optional<Entity> Parse(const std::string& json);
	};

	// What one assertion is made of.
	struct Claims {
		std::string ServiceAccount;
		std::string Scope;
		std::string Audience;
		bool WithUid = false;
	};

	static constexpr int MaxExpireSeconds = 3500;

	// Assertion.
	// Seconds since 1970 of now (UTC, fraction dropped) and of now + maxExpireSeconds.
	static std::pair<int32_t, int32_t> GetExpiryAndIssueDate(int maxExpireSeconds = MaxExpireSeconds);
	// Throws (CryptoError) when the certificate cannot be opened or the signature cannot be made.
	static std::string CreateJWT(const Engine::Bytes& pkcs12, const std::string& password, const Claims& claims);
	static std::string Base64UrlEncode(std::string_view bytes);
	// Throws std::invalid_argument "Illegal base64url string!" for a length of 4k + 1.
	static Engine::Bytes Base64UrlDecode(std::string_view text);
	static FormParameters GrantForm(const std::string& assertion);

	// Cache.
	ServiceAccountToken();
	bool IsLogin() const;
	std::optional<std::string> Token() const;
	std::string TokenType() const;
	Engine::DateTime ExpireTime() const;
	// Keeps the reply's token for min(expires_in, 3500) s, or 3500 s for a lifetime of 0 or less.
	// Returns the new expiry.
	Engine::DateTime Store(const Entity& reply);
	// Back to no token (a new configuration).
	void Reset();
	// For tests that age a token.
	void SetExpireTime(Engine::DateTime time);

private:
	mutable std::mutex lock;
	std::optional<std::string> token;
	std::string tokenType = "Bearer";
	Engine::DateTime expireTime;
};

} // namespace Pelkan::Tools
