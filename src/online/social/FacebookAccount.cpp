#include "online/social/FacebookAccount.h"

#include "core/framework/Log.h"
#include "platform/base/Format.h"

namespace Pelkan {

void FacebookAccount::Initial(std::function<void()> completion, const AccountConfig& config) {
	Log::Info(_LogTag, Engine::Format::Fill("自动上报内购事件:{0}", AutoReportPurchaseEvent));
	Config = config;
	// No social SDK on the desktop; the completion would follow its initialisation.
}

void FacebookAccount::Logout() {
	if (!isInitialized)
		return;
}

void FacebookAccount::UploadLog(std::shared_ptr<EventEntity> entity) {
	if (entity)
		PendingEvents.push_back(std::move(entity));
}

} // namespace Pelkan
