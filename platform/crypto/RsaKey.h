#pragma once

#include "platform/crypto/CryptoError.h"

#include <memory>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace Engine {

// The numbers of an RSA key as unsigned big-endian bytes. A public key has only Modulus and
// Exponent; a whole key pair has all eight.
struct RsaComponents {
	Bytes Modulus;
	Bytes Exponent;
	Bytes D;
	Bytes P;
	Bytes Q;
	Bytes DP;
	Bytes DQ;
	Bytes InverseQ;
};

// An RSA public key or key pair held by OpenSSL. Every operation throws CryptoError on failure.
// Immutable after construction, so one key may be used from several threads.
class RsaKey {
public:
	// Key sources.
	static RsaKey Generate(int bits);
	// The private key inside PKCS#12 bytes (service-account files), opened with the password.
	static RsaKey FromPkcs12(const Bytes& pkcs12, std::string_view password);
	static RsaKey FromComponents(const RsaComponents& components);

	RsaComponents Components() const;
	bool HasPrivateKey() const;
	int Bits() const;

	// RSASSA-PKCS1-v1_5 with SHA-256.
	Bytes SignSha256(std::string_view data) const;
	bool VerifySha256(std::string_view data, const Bytes& signature) const;

	// PKCS#1 v1.5 encryption padding (not OAEP); the input must fit the key.
	Bytes EncryptPkcs1(const Bytes& plain) const;
	Bytes DecryptPkcs1(const Bytes& cipher) const;

private:
	struct KeyDeleter {
		void operator()(EVP_PKEY* key) const;
	};

	explicit RsaKey(EVP_PKEY* key);

	std::shared_ptr<EVP_PKEY> key;
};

} // namespace Engine
