#pragma once

#include <functional>
#include <string>

namespace Gridwell {

// The social-account operations of the shared hub that need the account service. The desktop's
// account never becomes initialised, so a login answers at once with the network message.
// Main thread only.
class SocialAccount {
public:
	static void LoginFaceBook(bool isAutoLogin, std::function<void(const std::string&)> success,
	                          std::function<void(bool cancelled, const std::string& message)> failure);
	static void GetMyFacebookInfo();

	static constexpr const char* NETWORK_MESSAGE = "Please check the network connection";
	static constexpr const char* _LogTag = "CommHelper";
};

} // namespace Gridwell
