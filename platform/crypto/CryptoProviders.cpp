/*
 * Loads OpenSSL's legacy and default providers once per process and tests DES against a known
 * answer. EnsureLoaded and SelfTest both go through Providers, which does the loading on first use
 * and registers the unloading at exit.
 */
#include "platform/crypto/CryptoProviders.h"

#include "platform/base/Console.h"
#include "platform/crypto/Des.h"

#include <openssl/provider.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace Engine {

namespace {

struct Loaded {
	OSSL_PROVIDER* legacyProvider = nullptr;
	OSSL_PROVIDER* defaultProvider = nullptr;
	bool legacy = false;
	bool standard = false;
};

Loaded& LoadedProviders() {
	static Loaded loaded;
	return loaded;
}

// Registered after OpenSSL's own exit handler, so it runs first, while the library still stands.
void UnloadAtExit() {
	Loaded& loaded = LoadedProviders();
	if (loaded.legacyProvider != nullptr) {
		OSSL_PROVIDER_unload(loaded.legacyProvider);
	}
	if (loaded.defaultProvider != nullptr) {
		OSSL_PROVIDER_unload(loaded.defaultProvider);
	}
	// Clears the flags with the handles, so a later EnsureLoaded answers false.
	loaded = Loaded();
}

Loaded& Providers() {
	static std::once_flag once;
	// Threads arriving during the first call wait for it to finish. A failed load is remembered
	// and not tried again.
	std::call_once(once, [] {
		Loaded& loaded = LoadedProviders();
		loaded.legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
		// Loading a provider explicitly turns off OpenSSL's automatic use of the default one, so
		// it has to be loaded by name too.
		loaded.defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
		loaded.legacy = loaded.legacyProvider != nullptr;
		loaded.standard = loaded.defaultProvider != nullptr;
		std::atexit(UnloadAtExit);
	});
	return LoadedProviders();
}

} // namespace

bool CryptoProviders::EnsureLoaded() {
	const Loaded& loaded = Providers();
	return loaded.legacy && loaded.standard;
}

bool CryptoProviders::SelfTest() {
	const Loaded& loaded = Providers();
	if (!loaded.legacy || !loaded.standard) {
		Console::Error(std::string("CRYPTO SELF-TEST FAILED: the OpenSSL ") +
		               (!loaded.legacy ? "\"legacy\"" : "\"default\"") +
		               " provider did not load (check OPENSSL_MODULES and the ossl-modules folder); DES is unavailable "
		               "and enciphered files cannot be read or written");
		return false;
	}
	// Made with: printf 'Tst8key!' as key and IV, openssl enc -des-cbc -provider legacy -provider default.
	static const Bytes expected = {0xb9, 0xee, 0xd7, 0x1f, 0xac, 0xd0, 0x9a, 0x43,
	                               0xa1, 0xcf, 0xc7, 0x0c, 0xce, 0x55, 0xbc, 0x2d};
	try {
		// Eight bytes fill one DES block exactly, so the 16 expected bytes also cover the padding
		// block.
		std::string text = "12345678";
		Bytes plain(text.begin(), text.end());
		Bytes cipher = Des::EncryptCbc("Tst8key!", "Tst8key!", plain);
		// Decryption is tried only after the cipher text matched, and both directions must agree
		// to pass.
		if (cipher == expected && Des::DecryptCbc("Tst8key!", "Tst8key!", cipher) == plain) {
			return true;
		}
		Console::Error(
		    "CRYPTO SELF-TEST FAILED: DES-CBC gave a wrong known answer; enciphered files are not trustworthy");
	} catch (const std::exception& e) {
		Console::Error(std::string("CRYPTO SELF-TEST FAILED: DES-CBC raised ") + e.what());
	}
	return false;
}

} // namespace Engine
