#pragma once

#include <string>

namespace Pelkan {

// The outcome of a network or purchase operation.
struct ResultEntity {
	bool Success = false;
	std::string ErrorCode;
	std::string ErrorMsg;
	// The answer: the reply text of a request, the product id of a restored purchase.
	std::string Data;
	std::string Remark;
};

} // namespace Pelkan
