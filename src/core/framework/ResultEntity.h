#pragma once

#include <optional>
#include <string>

namespace Pelkan {

// The outcome of a network or purchase operation. A fresh record counts as a success; whoever
// reports a failure clears Success. The HTTP client never sets ErrorCode or Remark.
struct ResultEntity {
	bool Success = true;
	std::optional<std::string> ErrorCode;
	std::string ErrorMsg;
	// The answer: the reply text of a request, the product id of a restored purchase.
	std::string Data;
	std::string Remark;

	ResultEntity& SetValue(bool success, std::string errorMsg, std::optional<std::string> erorCode) {
		Success = success;
		ErrorMsg = std::move(errorMsg);
		ErrorCode = std::move(erorCode);
		return *this;
	}

	// "Success:True,ErrorMsg:...,ErrorCode:...,Remark:...,Data:..."; absent values stay empty.
	std::string ToString() const {
		return "Success:" + std::string(Success ? "True" : "False") + ",ErrorMsg:" + ErrorMsg +
		       ",ErrorCode:" + ErrorCode.value_or("") + ",Remark:" + Remark + ",Data:" + Data;
	}
};

} // namespace Pelkan
