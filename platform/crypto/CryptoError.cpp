/*
 * Builds one exception text from the failed step and OpenSSL's queued errors, oldest first, joined
 * by "; ".
 */
#include "platform/crypto/CryptoError.h"

#include <openssl/err.h>

namespace Engine {

CryptoError CryptoError::FromOpenSsl(const std::string& step) {
	std::string text = step;
	unsigned long code = 0;
	while ((code = ERR_get_error()) != 0) {
		char buffer[256];
		ERR_error_string_n(code, buffer, sizeof(buffer));
		text += "; ";
		text += buffer;
	}
	return CryptoError(text);
}

} // namespace Engine
