#pragma once

#include "platform/crypto/CryptoError.h"

#include <string>
#include <string_view>

namespace Engine {

// Message digests over OpenSSL's EVP interface.
class Digest {
public:
	static Bytes Md5(std::string_view data);
	// 32 hexadecimal digits, lower case unless asked otherwise.
	static std::string Md5Hex(std::string_view data, bool upperCase = false);
	static Bytes Sha256(std::string_view data);

	static std::string Hex(const Bytes& bytes, bool upperCase = false);
};

} // namespace Engine
