#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

// Raw bytes in and out of the cipher helpers; texts stay std::string.
using Bytes = std::vector<std::uint8_t>;

// Thrown by the crypto wrappers; the message carries the step that failed and OpenSSL's own
// error queue, so a log line of it says what went wrong.
class CryptoError : public std::runtime_error {
public:
	explicit CryptoError(const std::string& what) : std::runtime_error(what) {}

	// The step plus every queued OpenSSL error, emptying the queue.
	static CryptoError FromOpenSsl(const std::string& step);
};

} // namespace Engine
