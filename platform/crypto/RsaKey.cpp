/*
 * Makes RSA keys by generation, from a PKCS#12 bundle or from raw numbers, then signs, verifies,
 * encrypts and decrypts with them. Each source ends in the private constructor, which takes over
 * the OpenSSL handle; until then the source must free it on failure. Copies of a key share that
 * one handle, while each operation builds its own context around it. Operations with variable
 * output first ask OpenSSL for a buffer size, then run and trim the buffer to the length really
 * written.
 */
#include "platform/crypto/RsaKey.h"

#include "platform/crypto/CryptoProviders.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <string>

namespace Engine {

namespace {

// The free function is part of the type, so the deleter holds no state and needs no argument when
// a pointer is made.
template <class T, void (*Free)(T*)>
struct Freer {
	void operator()(T* p) const { Free(p); }
};

using ContextPtr = std::unique_ptr<EVP_PKEY_CTX, Freer<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>>;

void MdContextFree(EVP_MD_CTX* context) {
	EVP_MD_CTX_free(context);
}
using MdContextPtr = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX, MdContextFree>>;

// Reads the bytes as an unsigned big-endian number in a newly allocated BIGNUM that the caller
// owns.
BignumPtr ToBignum(const Bytes& bytes) {
	return BignumPtr(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

// An empty result means the key does not have that number. Otherwise the bytes are the shortest
// form without leading zeros: 65537 gives 01 00 01.
Bytes FromBignumParam(EVP_PKEY* key, const char* name) {
	// Starting from null makes OpenSSL allocate the number, so it has to be freed here.
	BIGNUM* number = nullptr;
	if (EVP_PKEY_get_bn_param(key, name, &number) != 1) {
		return {};
	}
	BignumPtr owned(number);
	Bytes bytes(static_cast<std::size_t>(BN_num_bytes(number)));
	BN_bn2bin(number, bytes.data());
	return bytes;
}

} // namespace

void RsaKey::KeyDeleter::operator()(EVP_PKEY* p) const {
	EVP_PKEY_free(p);
}

// The deleter is handed over with the pointer, so the handle is freed when the last RsaKey sharing
// it goes away.
RsaKey::RsaKey(EVP_PKEY* p) : key(p, KeyDeleter()) {}

RsaKey RsaKey::Generate(int bits) {
	CryptoProviders::EnsureLoaded();
	EVP_PKEY* generated = EVP_RSA_gen(static_cast<unsigned int>(bits));
	if (generated == nullptr) {
		throw CryptoError::FromOpenSsl("RSA key generation of " + std::to_string(bits) + " bits");
	}
	return RsaKey(generated);
}

RsaKey RsaKey::FromPkcs12(const Bytes& pkcs12, std::string_view password) {
	// Older PKCS#12 files use RC2 or 3DES, which live in the legacy provider.
	CryptoProviders::EnsureLoaded();
	// Parsing moves the pointer it is given past the bytes read, so it gets a copy.
	const unsigned char* cursor = pkcs12.data();
	PKCS12* bundle = d2i_PKCS12(nullptr, &cursor, static_cast<long>(pkcs12.size()));
	if (bundle == nullptr) {
		throw CryptoError::FromOpenSsl("PKCS#12 bytes do not parse");
	}
	// A string_view need not end in a zero byte, but PKCS12_parse expects a C string.
	std::string pass(password);
	EVP_PKEY* privateKey = nullptr;
	X509* certificate = nullptr;
	int ok = PKCS12_parse(bundle, pass.c_str(), &privateKey, &certificate, nullptr);
	PKCS12_free(bundle);
	// Only the private key is wanted; the certificate is released on success and failure alike,
	// and may be null.
	X509_free(certificate);
	// A bundle holding only certificates can parse successfully and still give no key, so both
	// conditions are tested.
	if (ok != 1 || privateKey == nullptr) {
		EVP_PKEY_free(privateKey);
		throw CryptoError::FromOpenSsl("PKCS#12 does not open (wrong password or no private key)");
	}
	// Another key type, such as an elliptic curve key, is refused here instead of failing at its
	// first RSA operation.
	if (EVP_PKEY_get_base_id(privateKey) != EVP_PKEY_RSA) {
		EVP_PKEY_free(privateKey);
		throw CryptoError("PKCS#12 key is not an RSA key");
	}
	return RsaKey(privateKey);
}

RsaKey RsaKey::FromComponents(const RsaComponents& c) {
	CryptoProviders::EnsureLoaded();
	if (c.Modulus.empty() || c.Exponent.empty()) {
		throw CryptoError("RSA key needs a modulus and an exponent");
	}
	// D alone decides the kind: without it a public key is built, and any other private numbers
	// given are ignored.
	bool isPair = !c.D.empty();
	std::unique_ptr<OSSL_PARAM_BLD, Freer<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>> builder(OSSL_PARAM_BLD_new());
	// The builder stores pointers to these numbers until OSSL_PARAM_BLD_to_param runs, so they are
	// declared here and not inside the blocks that fill them.
	BignumPtr n = ToBignum(c.Modulus), e = ToBignum(c.Exponent), d, p, q, dp, dq, qi;
	OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get());
	OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get());
	if (isPair) {
		d = ToBignum(c.D);
		OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_D, d.get());
		// The five speed-up numbers go in together or not at all; if one is missing, the private
		// key is built from modulus, exponent and D.
		if (!c.P.empty() && !c.Q.empty() && !c.DP.empty() && !c.DQ.empty() && !c.InverseQ.empty()) {
			p = ToBignum(c.P);
			q = ToBignum(c.Q);
			dp = ToBignum(c.DP);
			dq = ToBignum(c.DQ);
			qi = ToBignum(c.InverseQ);
			OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p.get());
			OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q.get());
			OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp.get());
			OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq.get());
			OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qi.get());
		}
	}
	OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(builder.get());
	ContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
	EVP_PKEY* made = nullptr;
	// The chain stops at the first failure, so later calls never see null parameters or a null
	// context.
	bool ok = params != nullptr && context && EVP_PKEY_fromdata_init(context.get()) == 1 &&
	          EVP_PKEY_fromdata(context.get(), &made, isPair ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params) == 1;
	// The new key has its own copy of the numbers, so the parameters are freed whether or not it
	// was made.
	OSSL_PARAM_free(params);
	if (!ok || made == nullptr) {
		throw CryptoError::FromOpenSsl("RSA key from its components");
	}
	return RsaKey(made);
}

// Numbers the key lacks come back empty, so the result for a public key can go back through
// FromComponents and give a public key again.
RsaComponents RsaKey::Components() const {
	EVP_PKEY* p = key.get();
	return RsaComponents{
	    .Modulus = FromBignumParam(p, OSSL_PKEY_PARAM_RSA_N),
	    .Exponent = FromBignumParam(p, OSSL_PKEY_PARAM_RSA_E),
	    .D = FromBignumParam(p, OSSL_PKEY_PARAM_RSA_D),
	    .P = FromBignumParam(p, OSSL_PKEY_PARAM_RSA_FACTOR1),
	    .Q = FromBignumParam(p, OSSL_PKEY_PARAM_RSA_FACTOR2),
	    .DP = FromBignumParam(p, OSSL_PKEY_PARAM_RSA_EXPONENT1),
	    .DQ = FromBignumParam(p, OSSL_PKEY_PARAM_RSA_EXPONENT2),
	    .InverseQ = FromBignumParam(p, OSSL_PKEY_PARAM_RSA_COEFFICIENT1),
	};
}

bool RsaKey::HasPrivateKey() const {
	return !FromBignumParam(key.get(), OSSL_PKEY_PARAM_RSA_D).empty();
}

int RsaKey::Bits() const {
	return EVP_PKEY_get_bits(key.get());
}

// The first EVP_DigestSign call has no output buffer and only reports the size needed, 256 bytes
// for a 2048-bit key; the second one signs.
Bytes RsaKey::SignSha256(std::string_view data) const {
	MdContextPtr context(EVP_MD_CTX_new());
	size_t size = 0;
	if (!context ||
	    EVP_DigestSignInit_ex(context.get(), nullptr, "SHA256", nullptr, nullptr, key.get(), nullptr) != 1 ||
	    EVP_DigestSign(context.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()),
	                   data.size()) != 1) {
		throw CryptoError::FromOpenSsl("RSA-SHA256 sign init");
	}
	Bytes signature(size);
	if (EVP_DigestSign(context.get(), signature.data(), &size, reinterpret_cast<const unsigned char*>(data.data()),
	                   data.size()) != 1) {
		throw CryptoError::FromOpenSsl("RSA-SHA256 sign");
	}
	signature.resize(size);
	return signature;
}

// Only a failed setup throws. A signature that does not match, or has the wrong length, is an
// ordinary false.
bool RsaKey::VerifySha256(std::string_view data, const Bytes& signature) const {
	MdContextPtr context(EVP_MD_CTX_new());
	if (!context ||
	    EVP_DigestVerifyInit_ex(context.get(), nullptr, "SHA256", nullptr, nullptr, key.get(), nullptr) != 1) {
		throw CryptoError::FromOpenSsl("RSA-SHA256 verify init");
	}
	int result = EVP_DigestVerify(context.get(), signature.data(), signature.size(),
	                              reinterpret_cast<const unsigned char*>(data.data()), data.size());
	// A rejected signature can leave entries in this thread's OpenSSL error queue; they are
	// dropped so a later failure is not blamed on them.
	ERR_clear_error();
	return result == 1;
}

Bytes RsaKey::EncryptPkcs1(const Bytes& plain) const {
	ContextPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
	size_t size = 0;
	// Padding can be set only after init has fixed the operation, and before the size query. Its
	// random bytes make equal inputs encrypt differently each time.
	if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
	    EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
	    EVP_PKEY_encrypt(context.get(), nullptr, &size, plain.data(), plain.size()) != 1) {
		throw CryptoError::FromOpenSsl("RSA PKCS#1 v1.5 encrypt init");
	}
	Bytes out(size);
	// The padding takes at least 11 bytes, so a 2048-bit key accepts up to 256 - 11 = 245; a
	// longer input fails here, not in the size query.
	if (EVP_PKEY_encrypt(context.get(), out.data(), &size, plain.data(), plain.size()) != 1) {
		throw CryptoError::FromOpenSsl("RSA PKCS#1 v1.5 encrypt (input too long for the key?)");
	}
	out.resize(size);
	return out;
}

Bytes RsaKey::DecryptPkcs1(const Bytes& cipher) const {
	ContextPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
	size_t size = 0;
	if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
	    EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
	    EVP_PKEY_decrypt(context.get(), nullptr, &size, cipher.data(), cipher.size()) != 1) {
		throw CryptoError::FromOpenSsl("RSA PKCS#1 v1.5 decrypt init");
	}
	// The size reported before decrypting is an upper bound, since the plain length is known only
	// once the padding is removed.
	Bytes out(size);
	if (EVP_PKEY_decrypt(context.get(), out.data(), &size, cipher.data(), cipher.size()) != 1) {
		throw CryptoError::FromOpenSsl("RSA PKCS#1 v1.5 decrypt");
	}
	// The second call has replaced size with the real length: a 16-byte text under a 2048-bit key
	// is cut from 256 bytes to 16.
	out.resize(size);
	return out;
}

} // namespace Engine
