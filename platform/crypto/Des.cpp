/*
 * Both directions run through one routine that takes the direction as a flag, so the public
 * methods only choose its value. Lengths are checked before OpenSSL is called; then the cipher is
 * fetched and its context initialised, updated and finalised, in that order. Nothing is kept
 * between calls, and a failed step throws without handing out partial output.
 */
#include "platform/crypto/Des.h"

#include "platform/crypto/CryptoProviders.h"

#include <openssl/evp.h>

#include <memory>

namespace Engine {

namespace {

// The pointer type picks the overload, so one deleter serves both handles and they are freed on
// the throwing paths too.
struct CipherDeleter {
	void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
	void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

Bytes Run(std::string_view key, std::string_view iv, const Bytes& input, bool encrypt) {
	if (key.size() < 8) {
		throw CryptoError("DES key must be at least 8 bytes, got " + std::to_string(key.size()));
	}
	if (iv.size() < 8) {
		throw CryptoError("DES IV must be at least 8 bytes, got " + std::to_string(iv.size()));
	}
	// Padding adds 1 to 8 bytes, so even an empty text enciphers to 8; lengths such as 0 or 12
	// cannot be cipher text.
	if (!encrypt && (input.empty() || input.size() % 8 != 0)) {
		throw CryptoError("DES cipher text length " + std::to_string(input.size()) +
		                  " is not a positive multiple of 8");
	}
	CryptoProviders::EnsureLoaded();
	std::unique_ptr<EVP_CIPHER, CipherDeleter> cipher(EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr));
	if (!cipher) {
		throw CryptoError::FromOpenSsl("DES-CBC is unavailable (is the OpenSSL legacy provider installed?)");
	}
	std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> context(EVP_CIPHER_CTX_new());
	if (!context) {
		throw CryptoError::FromOpenSsl("EVP_CIPHER_CTX_new");
	}
	// OpenSSL reads 8 bytes from each pointer without knowing the text's length, which is why the
	// size checks come first.
	const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
	const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
	if (EVP_CipherInit_ex2(context.get(), cipher.get(), keyBytes, ivBytes, encrypt ? 1 : 0, nullptr) != 1) {
		throw CryptoError::FromOpenSsl("DES-CBC init");
	}
	// Padding can add a whole block: 16 plain bytes become 24. For 13, update writes 8, final
	// writes 8 more, and the 21-byte buffer is cut to 16.
	Bytes output(input.size() + 8);
	int written = 0;
	if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) != 1) {
		throw CryptoError::FromOpenSsl("DES-CBC update");
	}
	int last = 0;
	if (EVP_CipherFinal_ex(context.get(), output.data() + written, &last) != 1) {
		throw CryptoError::FromOpenSsl(encrypt ? "DES-CBC final" : "DES-CBC final (bad padding or wrong key)");
	}
	output.resize(static_cast<std::size_t>(written + last));
	return output;
}

} // namespace

Bytes Des::EncryptCbc(std::string_view key, std::string_view iv, const Bytes& plain) {
	return Run(key, iv, plain, true);
}

Bytes Des::DecryptCbc(std::string_view key, std::string_view iv, const Bytes& cipher) {
	return Run(key, iv, cipher, false);
}

} // namespace Engine
