/*
 * Checks DES in CBC mode, digests, Base64 and RSA against fixed values, and checks that malformed
 * input is refused. FromText turns text into the bytes that the ciphers take, and Digest::Hex
 * turns results back into text that can be compared. The RSA tests take their key either from the
 * embedded PKCS#12 file through TestP12 or from a fresh key pair. The DES tests and the PKCS#12
 * file depend on OpenSSL's legacy provider, so a machine without it fails several tests at once;
 * the self-test shows that cause directly.
 */
#include "platform/base/Console.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/CryptoProviders.h"
#include "platform/crypto/Des.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/RsaKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Engine;

namespace {

// Copies exactly the bytes of the view, so no terminator is added and zero bytes inside the text
// survive.
Bytes FromText(std::string_view text) {
	return Bytes(text.begin(), text.end());
}

// Vectors made with the command line, key and IV both the 8 key bytes:
//   printf '<plain>' | openssl enc -des-cbc -K <hex key> -iv <hex key> -provider legacy -provider default | xxd -p
struct DesVector {
	const char* key;
	const char* plain;
	const char* cipherHex;
};

// The plain lengths cover the padding cases of 8-byte blocks. 7 bytes plus one of padding fill one
// block, 8 bytes need a whole extra block and give 16, and the empty text still gives one block.
// The last text has 30 bytes and gives 32.
const DesVector DES_VECTORS[] = {
    {"Tst8key!", "{\"a\":1}", "32c5da1dd6f5a327"},
    {"Tst8key!", "12345678", "b9eed71facd09a43a1cfc70cce55bc2d"},
    {"Tst8key!", "", "d72d09857da8a9cd"},
    {"Tst8key!", "Quillmoor save text, 16+ bytes", "5467437c8c93ce28435cf30f49b99bf3e948b58777b5fd709111065f1eb2447e"},
};

} // namespace

TEST(DesTest, MatchesTheCommandLineVectors) {
	for (const DesVector& v : DES_VECTORS) {
		Bytes cipher = Des::EncryptCbc(v.key, v.key, FromText(v.plain));
		EXPECT_EQ(Digest::Hex(cipher), v.cipherHex) << v.plain;
		EXPECT_EQ(Des::DecryptCbc(v.key, v.key, cipher), FromText(v.plain)) << v.plain;
	}
}

TEST(DesTest, UsesOnlyTheFirstEightKeyBytes) {
	Bytes plain = FromText("same text");
	// Key and IV carry different tails here, so the result is the same only if both are cut to
	// their first eight bytes.
	EXPECT_EQ(Des::EncryptCbc("Tst8key!-and-more", "Tst8key!xyz", plain),
	          Des::EncryptCbc("Tst8key!", "Tst8key!", plain));
}

TEST(DesTest, RejectsBadInputWithAnError) {
	// The 7 bytes of "payload" encrypt to one 8-byte block, so dropping a byte leaves something
	// that is not a whole number of blocks.
	Bytes good = Des::EncryptCbc("Tst8key!", "Tst8key!", FromText("payload"));
	Bytes truncated(good.begin(), good.end() - 1);
	EXPECT_THROW(Des::EncryptCbc("short", "short", good), CryptoError);
	EXPECT_THROW(Des::DecryptCbc("Tst8key!", "Tst8key!", truncated), CryptoError);
	// Even an empty plain text encrypts to one block of padding, so an empty cipher text cannot be
	// the result of an encryption.
	EXPECT_THROW(Des::DecryptCbc("Tst8key!", "Tst8key!", Bytes{}), CryptoError);
	// CBC itself cannot tell a wrong key. The error comes from the padding found after decryption,
	// and another wrong key could by chance produce valid padding. It holds for these fixed
	// values, so check again when changing the keys or the text.
	EXPECT_THROW(Des::DecryptCbc("Wrong!ky", "Wrong!ky", good), CryptoError);
}

TEST(CryptoProvidersTest, SelfTestPassesWithTheProvidersInstalled) {
	EXPECT_TRUE(CryptoProviders::SelfTest());
}

TEST(CryptoProvidersDeathTest, SelfTestShoutsWhenTheLegacyProviderIsMissing) {
	// In this style the child process starts the test program afresh. A plain fork would inherit
	// providers that earlier tests had already loaded, and the self-test would then pass in spite
	// of the empty module folder.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	std::filesystem::path empty = std::filesystem::temp_directory_path() / "quill-no-ossl-modules";
	std::filesystem::create_directories(empty);
	// The variable is set inside the statement, so only the child sees it and later tests keep
	// their providers. Exit code 3 tells a self-test that returned false from one that passed (0)
	// or a crash. The pattern is matched against what the child writes to standard error.
	EXPECT_EXIT(
	    {
		    setenv("OPENSSL_MODULES", empty.c_str(), 1);
		    std::exit(CryptoProviders::SelfTest() ? 0 : 3);
	    },
	    testing::ExitedWithCode(3), "CRYPTO SELF-TEST FAILED.*legacy");
}

TEST(DigestTest, Md5AndSha256MatchKnownDigests) {
	EXPECT_EQ(Digest::Md5Hex("Quillmoor"), "97fead7cf17871b9ace1b4a14c4ee27c");
	// The second argument asks for upper-case digits; the digest is the same as above.
	EXPECT_EQ(Digest::Md5Hex("Quillmoor", true), "97FEAD7CF17871B9ACE1B4A14C4EE27C");
	EXPECT_EQ(Digest::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(Digest::Hex(Digest::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Base64Test, EncodesAndDecodesTheStandardAlphabet) {
	struct Case {
		const char* plain;
		const char* encoded;
	};
	// The plain lengths 0 to 3 cover the padding cases: one byte gives two equals signs, two bytes
	// give one, and three give none.
	const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"Quillmoor", "UXVpbGxtb29y"}};
	for (const Case& c : cases) {
		EXPECT_EQ(Base64::Encode(std::string_view(c.plain)), c.encoded);
		// This has to stop the test on failure, because the next line dereferences the optional.
		ASSERT_TRUE(Base64::Decode(c.encoded).has_value()) << c.encoded;
		EXPECT_EQ(*Base64::Decode(c.encoded), FromText(c.plain));
	}
	// These bytes are chosen so that the standard form contains both + and /, the two characters
	// that the URL form replaces with - and _. The URL form also leaves out the == at the end.
	Bytes binary = {0xfb, 0xff, 0x00, 0x3e};
	EXPECT_EQ(Base64::Encode(binary), "+/8APg==");
	// The length is given because the third byte is zero, and a view made from the bare literal
	// would end there.
	EXPECT_EQ(Base64::EncodeUrl(std::string_view("\xfb\xff\x00\x3e", 4)), "-_8APg");
}

TEST(Base64Test, RefusesMalformedText) {
	// The cases are missing padding, a character outside the alphabet, too much padding, data
	// after the padding, a space inside and padding at the front.
	for (const char* bad : {"Zg=", "Zm9v!", "Z===", "Zg==Zg==", "Zm 9v", "=Zg="}) {
		EXPECT_FALSE(Base64::Decode(bad).has_value()) << bad;
	}
}

namespace {

// A throw-away 1024-bit key in a PKCS#12 file written with "openssl pkcs12 -export -legacy"
// (RC2/3DES, so opening it needs the legacy provider), password "test-pass".
const char* TEST_P12_BASE64 =
    "MIIGCQIBAzCCBc8GCSqGSIb3DQEHAaCCBcAEggW8MIIFuDCCArcGCSqGSIb3DQEHBqCCAqgwggKkAgEAMIICnQYJKoZIhvcNAQcB"
    "MBwGCiqGSIb3DQEMAQYwDgQIHpe4idkzheMCAggAgIICcKM6rlGzFlqDljIAdggUazSmVCJ9DXrEZs0+rYzC8CTUp3+dcvB3qpzo"
    "VyJFkiEN62Qm8tZ0aOSRSQ3n4AvnNvDTEgnzIEUOEZ/tdAsgmFvK+ECBPhRgS5wOFjoy37M0PT1J250ljrI7uRPKvVH2cBtd8o3H"
    "9JyG3p3TPmFMG/yqla1hZwBCdKX7elu3zJIFkiL5N3LV7R2LwcNTdiEX/tx/7jh2eWwjFrpbtz+np4zimvFQHCk2H+a7ghmDlhMJ"
    "2yICVzUDDwn6upWojbWWLMOHOIJOHaaFOOSdMV0JwrN1ac6CMfmVyIq4c3eCPzQ1Q/brhdDZRGaJ9sv9xVTBugFGNmj6wmdh5CxO"
    "D+jqVbZWa3RSD0+nExZE8rMruTp36D7NUPmemWvyAYpH6T9jOW99EoVxlTbTvnJ/ha5ZOM3koWksZSIdl3Y2DwoF8Aicf3tgghp7"
    "3Y7pDf5dCwui14kTyrezOb1FAqBU3EmVGYPpWoy8wKcNdru9Dash3gpiy4JiDUFal/bdEHPkQgcbR1/kf9Uko6LC2B1MFekQGIpu"
    "6NoEibURnDJhFA6y8SV3F1vR9NQVjK3jpwda8T2TI2Sin7E32NbwXlt+IMTcmQCfupMUTkDF12zDmVK7p9ZHT1GTRVQ5kDmH0AZG"
    "+OKOvSClIv/6e5fRJFbUguS3171dtQDkW4P9VkDQbBCgMpayCfOLc3XV/vx1VbfUlqv44ztzB2xyzEzDMT/xHHQAkAwoi3sI1A/B"
    "eRv6hR3tgbENneMkSddGaykizCYtd/Piafk27/ADDSOrHrWJTUTPqMzniUWghDrg9L9W6UVZzDP2gDCCAvkGCSqGSIb3DQEHAaCC"
    "AuoEggLmMIIC4jCCAt4GCyqGSIb3DQEMCgECoIICpjCCAqIwHAYKKoZIhvcNAQwBAzAOBAi4bHNc4YgB4AICCAAEggKAuDWdH8KT"
    "sBKU6x9SBLhqMfDBo6Ij9xK0V52K+ZLB9ApgPWDlVtjrGtIwLA+nm8gEZx+NfZHd3doVnYfmhi58SwXQ7GaNpCRqTkb7gCuz09i4"
    "nCbZvDzk6LrkNAKX4fyD0gma9ZtDeCLKV3LEv9iX1749JF4eKctrZ2+LvLyy2YfRnk0AWODKqMB01YlGLNXSH+pIIo/RaYhZdBs3"
    "RxRXda72uGKJhCO9Hq0eGiKHtTZ4XBy69xL6WuXHVN14+XM1SKCy4z+J6g6dM6POX38piPoK26ed/QgZIopxmBkyloPmZQJECNB0"
    "XXjES1KwvIVPFco7vGw+dFgigQnWRZtiRHSMNgnG6gCa3m2Ccu98SAHt3El3nGTI6JFJrLHwMS6KUWKUctLNPc+hLNYxvJgYuMiX"
    "0INIsUk5XWwnhLr+zbMTw4SMTkVziVuSF56aMsSTBGOfbsa+4n6Pp8es6zTdZUwX/2i8RSNM5lo009rOmZapFYG5SkP/TkNX0ZCl"
    "cHhkft44qys1XZK0Xw5j572RUZLVhcjnEB0PBfXqp1RZX80RQL13HrYe2XH0z5fGUkWPKW8/KSf2Kat1bHME82MKPm7k+bAVynJv"
    "TWmTn88gxUbTs6WXX74Ff/qEkKGQQUCW+Q4M1Ccf2lBkr1ZRc+jXiWvxapL7N6GiS2r2lhCTWuj9UQigewzNzYZbKkQvq/AYLVdV"
    "62XdMjHBzVYEmBfGUVdNXjWjHX3tM/QE3AQeQj3xzHUeOT+uBOwJ9kuQkj0nRCP2FsrBIS70p3/kjG8G3K8sJ83O4sRKx8Nu8tPG"
    "47p4Uil1Mic43lDIL0jtS8KbAfrvUrIwcS1nkqjmYU9GtTElMCMGCSqGSIb3DQEJFTEWBBRLOJp9rPSiDYgLAVNpmsyOQuGqojAx"
    "MCEwCQYFKw4DAhoFAAQUJWvZSVARpwf/7dH2uVzZsGS9/nIECJKNhAPAj4WhAgIIAA==";

// printf 'header.payload' | openssl dgst -sha256 -sign <that key> | xxd -p
const char* TEST_SIGNATURE_HEX =
    "bedae20a8a95c3a6433d922e4c8180bce7571ae3896eac4777875b9b3060629ee62ac592a25d1d0b8ccadf78b48873aa17ebf01cba766e4230"
    "2d3b99054d19baf36151f4cad07d271d2acb7887db1341be36c56603c8f5e7626111cbd9423e5e8f08cfd8d197d5377bd1170e2fbbcf7f2774"
    "86dac1f010555ec62b8967244f18";

// The constant has to stay valid Base64, because the result is dereferenced without a check.
Bytes TestP12() {
	return *Base64::Decode(TEST_P12_BASE64);
}

} // namespace

TEST(RsaKeyTest, SignsLikeTheCommandLineWithAKeyFromPkcs12) {
	RsaKey key = RsaKey::FromPkcs12(TestP12(), "test-pass");
	EXPECT_TRUE(key.HasPrivateKey());
	Bytes signature = key.SignSha256("header.payload");
	// PKCS#1 v1.5 signatures contain no random part, so the same key and text give the same bytes
	// each time and can be compared with the command line's output. A scheme with a random salt
	// could only be checked by verifying.
	EXPECT_EQ(Digest::Hex(signature), TEST_SIGNATURE_HEX);
	EXPECT_TRUE(key.VerifySha256("header.payload", signature));
	EXPECT_FALSE(key.VerifySha256("header.payloaD", signature));
}

TEST(RsaKeyTest, RefusesAWrongPasswordOrBrokenPkcs12) {
	EXPECT_THROW(RsaKey::FromPkcs12(TestP12(), "wrong"), CryptoError);
	Bytes broken = TestP12();
	// Half of the file still begins like a real one, so this reaches further into the reader than
	// the empty input below.
	broken.resize(broken.size() / 2);
	EXPECT_THROW(RsaKey::FromPkcs12(broken, "test-pass"), CryptoError);
	EXPECT_THROW(RsaKey::FromPkcs12(Bytes{}, "test-pass"), CryptoError);
}

TEST(RsaKeyTest, EncryptsWithThePublicHalfAndDecryptsWithThePair) {
	RsaKey pair = RsaKey::Generate(1024);
	RsaComponents all = pair.Components();
	// Only the modulus and exponent are passed on and the private members stay empty, which is
	// what makes this key a public one.
	RsaKey publicOnly = RsaKey::FromComponents({.Modulus = all.Modulus, .Exponent = all.Exponent});
	EXPECT_FALSE(publicOnly.HasPrivateKey());
	EXPECT_EQ(publicOnly.Bits(), 1024);

	Bytes plain = FromText("secret \xe5\xad\x97");
	Bytes cipher = publicOnly.EncryptPkcs1(plain);
	// A cipher text is as long as the modulus whatever the plain length: 1024 bits are 128 bytes.
	EXPECT_EQ(cipher.size(), 128u);
	// Decrypting with a key rebuilt from its components also shows that the private parts survive
	// being exported and imported.
	EXPECT_EQ(RsaKey::FromComponents(all).DecryptPkcs1(cipher), plain);
	EXPECT_THROW(publicOnly.DecryptPkcs1(cipher), CryptoError);
	// PKCS#1 v1.5 leaves 11 bytes of a 128-byte block for padding.
	EXPECT_THROW(publicOnly.EncryptPkcs1(Bytes(118, 'x')), CryptoError);
}
