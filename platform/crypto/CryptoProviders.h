#pragma once

namespace Engine {

// OpenSSL 3 keeps DES in its "legacy" provider, which is not loaded by default; loading any
// provider explicitly also switches off the implicit "default" one, so both are loaded here,
// once per process, before any cipher is used. Safe from any thread.
class CryptoProviders {
public:
	// Loads "legacy" and "default" the first time; returns whether DES is usable.
	static bool EnsureLoaded();

	// Known-answer check of the DES path; logs a loud error naming the missing provider when it
	// fails, since every enciphered file would then be written in the clear.
	static bool SelfTest();
};

} // namespace Engine
