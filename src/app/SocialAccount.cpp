#include "app/SocialAccount.h"

#include "core/framework/Log.h"
#include "online/social/FacebookAccount.h"

namespace Gridwell {

void SocialAccount::LoginFaceBook(bool, std::function<void(const std::string&)>,
                                  std::function<void(bool, const std::string&)> failure) {
	if (!Pelkan::FacebookAccount::Instance().IsInitialized()) {
		Pelkan::Log::Warn(_LogTag, "请先初始化");
		if (failure)
			failure(false, NETWORK_MESSAGE);
		return;
	}
}

void SocialAccount::GetMyFacebookInfo() {
	if (!Pelkan::FacebookAccount::Instance().IsInitialized())
		return;
}

} // namespace Gridwell
