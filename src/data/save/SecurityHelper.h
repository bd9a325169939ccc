#pragma once

#include "platform/crypto/CryptoError.h"

#include <array>
#include <string>
#include <string_view>

namespace Pelkan::Tools {

// The one symmetric cipher of every enciphered file ("save", "conf", "pd"), an MD5 digest and a
// pair of RSA operations. The keys are settings, configured once at start-up before any file is
// read and read-only afterwards; the default DES key is the one every existing file was written
// with, so a deployment keeps it. Stateless otherwise: calls may come from any thread.
class SecurityHelper {
public:
	// Settings.
	struct Keys {
		// 8 ASCII characters: the key and the IV of DES-CBC.
		std::string desKey = "kqvm_rt3";
		// RSA keys as XML key-value texts (RSAKeyValue); empty until configured.
		std::string publicKey;
		std::string privateKey;
	};
	static void Configure(Keys keys);
	static const Keys& Settings();

	// DES-CBC-PKCS7. The byte forms never throw: on failure they log and hand the input back,
	// so a file that does not decipher (one written in the clear) reads unchanged.
	static Engine::Bytes DesEncrypt(const Engine::Bytes& bytes);
	static Engine::Bytes DesDecrypt(const Engine::Bytes& bytes);
	// Base64 of the cipher bytes; on failure logs and returns the plaintext.
	static std::string DesEncrypt(std::string_view plaintext);
	// Throws on text that is not Base64 or does not decipher.
	static std::string DesDecrypt(std::string_view decryptString);

	// Whether the DES path works with the configured key; callers keep secrets out of files when not.
	static bool CanEncipher();

	// 32 upper-case hexadecimal digits.
	static std::string MD5Encryption(std::string_view plaintext);

	// A new pair: {whole key pair, public key}, both XML key-value texts.
	static std::array<std::string, 2> ProductPrivateAndPublicKey();
	// PKCS#1 v1.5 with the configured keys; on failure logs and returns the input.
	static Engine::Bytes RsaEncryption(const Engine::Bytes& bytes);
	static Engine::Bytes RsaDecryption(const Engine::Bytes& bytes);
	static std::string RsaEncryption(std::string_view plaintext);
	static std::string RsaDecryption(std::string_view text);

	static constexpr std::string_view LOG_TAG = "SecurityHelper";
};

} // namespace Pelkan::Tools
