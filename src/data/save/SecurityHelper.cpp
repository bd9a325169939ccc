/*
 * Turns bytes and text into DES or RSA cipher form and back, and leaves the arithmetic to the
 * Engine crypto classes. The DES and RSA operations take their keys from one process-wide Keys
 * object, which Configure replaces as a whole. Each DES entry point runs a shared self test before
 * its own work. RSA keys are held as XML text and parsed again for each operation, so a malformed
 * key shows up at use, not when it is configured.
 */
#include "data/save/SecurityHelper.h"

#include "core/framework/EventLog.h"
#include "core/framework/Log.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/CryptoProviders.h"
#include "platform/crypto/Des.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/RsaKey.h"

#include <mutex>
#include <stdexcept>

namespace Pelkan::Tools {

namespace {

// Built on first use, so the default keys are there even when nothing has called Configure. No
// lock guards the object, which is why it must not change once other threads use it.
SecurityHelper::Keys& CurrentKeys() {
	static SecurityHelper::Keys keys;
	return keys;
}

// The first cipher use of the run checks the DES path once, so a missing provider shows up in
// the log at start-up rather than as silently clear files.
void SelfTestOnce() {
	static std::once_flag once;
	// Threads that arrive during the first test wait for it to finish. If the test throws, the
	// flag stays unset and the next caller runs it again.
	std::call_once(once, [] { Engine::CryptoProviders::SelfTest(); });
}

// The view points into the stored key string, so replacing the keys while a cipher call runs would
// leave it dangling.
std::string_view Key() {
	// Only the first 8 characters are the key; shorter keys fail inside Des.
	std::string_view key = CurrentKeys().desKey;
	return key.substr(0, std::min<std::size_t>(key.size(), 8));
}

Engine::Bytes ToBytes(std::string_view text) {
	return Engine::Bytes(text.begin(), text.end());
}

// Copies by range, so zero bytes inside the data do not cut the text short.
std::string ToText(const Engine::Bytes& bytes) {
	return std::string(bytes.begin(), bytes.end());
}

// Works only inside a catch block, as elsewhere there is no current exception to describe.
std::string ErrorText() {
	return EventLog::ExceptionText(std::current_exception());
}

// The XML key-value form: <RSAKeyValue><Modulus>..</Modulus>...</RSAKeyValue>, numbers in Base64.
const char* const XML_NAMES[] = {"Modulus", "Exponent", "P", "Q", "DP", "DQ", "InverseQ", "D"};

// The pointers stand in the same order as XML_NAMES, so a change to one list needs the same change
// in the other. KeyFromXml dereferences the result unchecked because it passes only names from
// that list.
Engine::Bytes* Field(Engine::RsaComponents& c, std::string_view name) {
	Engine::Bytes* fields[] = {&c.Modulus, &c.Exponent, &c.P, &c.Q, &c.DP, &c.DQ, &c.InverseQ, &c.D};
	for (std::size_t i = 0; i < std::size(XML_NAMES); ++i) {
		if (name == XML_NAMES[i]) {
			return fields[i];
		}
	}
	return nullptr;
}

Engine::RsaKey KeyFromXml(std::string_view xml) {
	if (xml.find("<RSAKeyValue>") == std::string_view::npos) {
		throw std::invalid_argument("RSA key text is not an RSAKeyValue document");
	}
	Engine::RsaComponents components;
	for (const char* name : XML_NAMES) {
		std::string open = std::string("<") + name + ">";
		std::string close = std::string("</") + name + ">";
		std::size_t begin = xml.find(open);
		if (begin == std::string_view::npos) {
			// An absent element leaves its component empty, which is how a public key with only
			// Modulus and Exponent gets through.
			continue;
		}
		// Moves past the opening tag: "<P>" found at 40 makes the value start at 43. The brackets
		// belong to the search, so "<P>" does not match inside "<DP>".
		begin += open.size();
		std::size_t end = xml.find(close, begin);
		if (end == std::string_view::npos) {
			throw std::invalid_argument(std::string("RSA key element ") + name + " is not closed");
		}
		auto value = Engine::Base64::Decode(xml.substr(begin, end - begin));
		if (!value) {
			throw std::invalid_argument(std::string("RSA key element ") + name + " is not Base64");
		}
		*Field(components, name) = std::move(*value);
	}
	return Engine::RsaKey::FromComponents(components);
}

// Fixed-width numbers, as the XML form of other platforms expects them.
Engine::Bytes Padded(Engine::Bytes bytes, std::size_t width) {
	// Zeros go in front because the numbers are big-endian, so the value stays the same: 127 bytes
	// at width 128 gain one zero. Longer input is left as it is.
	if (bytes.size() < width) {
		bytes.insert(bytes.begin(), width - bytes.size(), 0);
	}
	return bytes;
}

std::string KeyToXml(const Engine::RsaKey& key, bool withPrivate) {
	Engine::RsaComponents c = key.Components();
	// Both divisions round up: 2048 bits give full = 256 and half = 128 bytes.
	std::size_t full = static_cast<std::size_t>(key.Bits() + 7) / 8;
	std::size_t half = (full + 1) / 2;
	std::string xml = "<RSAKeyValue>";
	auto add = [&](const char* name, const Engine::Bytes& value) {
		xml += std::string("<") + name + ">" + Engine::Base64::Encode(value) + "</" + name + ">";
	};
	add("Modulus", Padded(c.Modulus, full));
	add("Exponent", c.Exponent);
	if (withPrivate) {
		add("P", Padded(c.P, half));
		add("Q", Padded(c.Q, half));
		add("DP", Padded(c.DP, half));
		add("DQ", Padded(c.DQ, half));
		add("InverseQ", Padded(c.InverseQ, half));
		add("D", Padded(c.D, full));
	}
	return xml + "</RSAKeyValue>";
}

} // namespace

// A Keys object filled only with RSA texts still carries the default DES key from its initializer.
void SecurityHelper::Configure(Keys keys) {
	CurrentKeys() = std::move(keys);
}

const SecurityHelper::Keys& SecurityHelper::Settings() {
	return CurrentKeys();
}

Engine::Bytes SecurityHelper::DesEncrypt(const Engine::Bytes& bytes) {
	SelfTestOnce();
	try {
		// PKCS7 always adds padding, so 8 bytes become 16. The catch below returns clear bytes
		// with no other sign to the caller, so SaveManager::Save asks CanEncipher first.
		return Engine::Des::EncryptCbc(Key(), Key(), bytes);
	} catch (...) {
		Log::Error(LOG_TAG, "DES加密出错," + ErrorText());
		return bytes;
	}
}

Engine::Bytes SecurityHelper::DesDecrypt(const Engine::Bytes& bytes) {
	SelfTestOnce();
	try {
		// SaveManager's IsWholeDocument relies on the fallback below: a clear document comes back
		// unchanged and can still be parsed.
		return Engine::Des::DecryptCbc(Key(), Key(), bytes);
	} catch (...) {
		Log::Error(LOG_TAG, "DES解密出错," + ErrorText());
		return bytes;
	}
}

std::string SecurityHelper::DesEncrypt(std::string_view plaintext) {
	SelfTestOnce();
	try {
		return Engine::Base64::Encode(Engine::Des::EncryptCbc(Key(), Key(), ToBytes(plaintext)));
	} catch (...) {
		Log::Error(LOG_TAG, "DES加密出错," + ErrorText());
		return std::string(plaintext);
	}
}

std::string SecurityHelper::DesDecrypt(std::string_view decryptString) {
	SelfTestOnce();
	auto cipher = Engine::Base64::Decode(decryptString);
	if (!cipher) {
		throw std::invalid_argument("the text is not valid Base64");
	}
	return ToText(Engine::Des::DecryptCbc(Key(), Key(), *cipher));
}

bool SecurityHelper::CanEncipher() {
	SelfTestOnce();
	try {
		// Calls Des directly on one block of zeros, because DesEncrypt would swallow the failure
		// this method has to report.
		Engine::Des::EncryptCbc(Key(), Key(), Engine::Bytes(8, 0));
		return true;
	} catch (...) {
		return false;
	}
}

std::string SecurityHelper::MD5Encryption(std::string_view plaintext) {
	return Engine::Digest::Md5Hex(plaintext, true);
}

std::array<std::string, 2> SecurityHelper::ProductPrivateAndPublicKey() {
	// The new pair is only returned; the configured keys stay as they were until Configure is
	// called.
	Engine::RsaKey key = Engine::RsaKey::Generate(2048);
	return {KeyToXml(key, true), KeyToXml(key, false)};
}

Engine::Bytes SecurityHelper::RsaEncryption(const Engine::Bytes& bytes) {
	try {
		// With no key configured the text is empty, KeyFromXml throws, and the catch handles it
		// like a cipher failure.
		return KeyFromXml(CurrentKeys().publicKey).EncryptPkcs1(bytes);
	} catch (...) {
		Log::Info(LOG_TAG, "RSA加密出错," + ErrorText());
		return bytes;
	}
}

Engine::Bytes SecurityHelper::RsaDecryption(const Engine::Bytes& bytes) {
	try {
		return KeyFromXml(CurrentKeys().privateKey).DecryptPkcs1(bytes);
	} catch (...) {
		Log::Info(LOG_TAG, "RSA解密出错," + ErrorText());
		return bytes;
	}
}

std::string SecurityHelper::RsaEncryption(std::string_view plaintext) {
	// ToBytes selects the byte overload; passing the view itself would call this method again
	// without end.
	Engine::Bytes cipher = RsaEncryption(ToBytes(plaintext));
	return cipher.empty() ? std::string(plaintext) : Engine::Base64::Encode(cipher);
}

std::string SecurityHelper::RsaDecryption(std::string_view text) {
	auto cipher = Engine::Base64::Decode(text);
	if (!cipher) {
		Log::Info(LOG_TAG, "RSA解密出错,the text is not valid Base64");
		return std::string(text);
	}
	Engine::Bytes plain = RsaDecryption(*cipher);
	return plain.empty() ? std::string(text) : ToText(plain);
}

} // namespace Pelkan::Tools
