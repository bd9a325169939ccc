#pragma once

#include "platform/crypto/CryptoError.h"

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Standard Base64 (RFC 4648 alphabet, '=' padding), as the C# library's Convert writes it.
class Base64 {
public:
	static std::string Encode(const Bytes& bytes);
	static std::string Encode(std::string_view bytes);
	// None for text that is not valid padded Base64; white space is not accepted.
	static std::optional<Bytes> Decode(std::string_view text);
	// The URL-safe alphabet without padding (JSON web tokens).
	static std::string EncodeUrl(std::string_view bytes);
};

} // namespace Engine
