/*
 * Hashes a whole buffer in one step, with the algorithm chosen by the name passed to the shared
 * helper, and can turn the raw bytes into hexadecimal text.
 */
#include "platform/crypto/Digest.h"

#include "platform/crypto/CryptoProviders.h"

#include <openssl/evp.h>

namespace Engine {

namespace {

Bytes Run(const char* name, std::string_view data) {
	CryptoProviders::EnsureLoaded();
	EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
	if (md == nullptr) {
		throw CryptoError::FromOpenSsl(std::string("digest ") + name + " is unavailable");
	}
	// The fetched digest gives the buffer size: 16 bytes for MD5, 32 for SHA256.
	Bytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
	unsigned int size = 0;
	int ok = EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr);
	// Freed before the result is looked at, so the throw below cannot leak it.
	EVP_MD_free(md);
	if (ok != 1) {
		throw CryptoError::FromOpenSsl(std::string("digest ") + name);
	}
	out.resize(size);
	return out;
}

} // namespace

Bytes Digest::Md5(std::string_view data) {
	return Run("MD5", data);
}

std::string Digest::Md5Hex(std::string_view data, bool upperCase) {
	return Hex(Md5(data), upperCase);
}

Bytes Digest::Sha256(std::string_view data) {
	return Run("SHA256", data);
}

std::string Digest::Hex(const Bytes& bytes, bool upperCase) {
	const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
	std::string text;
	text.reserve(bytes.size() * 2);
	for (std::uint8_t byte : bytes) {
		// High half first, and two digits even for small values: 0x0a gives "0a".
		text += digits[byte >> 4];
		text += digits[byte & 0x0f];
	}
	return text;
}

} // namespace Engine
