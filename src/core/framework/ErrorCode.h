#pragma once

#include <string>

namespace Pelkan {

// The framework's error codes of purchase results.
class ErrorCode {
public:
	// The purchase service is not initialised.
	static inline const std::string UnInitial = "0";
	// The player cancelled.
	static inline const std::string Cancel = "-1005";
};

} // namespace Pelkan
