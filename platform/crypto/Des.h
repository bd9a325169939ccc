#pragma once

#include "platform/crypto/CryptoError.h"

#include <string_view>

namespace Engine {

// Single DES in CBC mode with PKCS#7 padding (8-byte blocks). Each call builds and frees its
// own cipher context, so calls may come from any thread.
class Des {
public:
	// Key and IV are the first 8 bytes of the given texts; shorter texts throw CryptoError.
	// n plain bytes give 8 * (n / 8 + 1) cipher bytes.
	static Bytes EncryptCbc(std::string_view key, std::string_view iv, const Bytes& plain);
	// Throws CryptoError on a length that is not a multiple of 8 or on bad padding.
	static Bytes DecryptCbc(std::string_view key, std::string_view iv, const Bytes& cipher);
};

} // namespace Engine
