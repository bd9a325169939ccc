#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "platform/base/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Pelkan {

class EventEntity;

struct AccountConfig {
	int PictureWidth = 0;
	int PictureHeight = 0;
	int ItemCountPerRequest = 0;
	std::vector<std::string> NeedPermissons;
};

// The social-network account. The desktop has no social SDK: it never becomes initialised, so
// logins fail with the network message and app events wait in their list. Main thread only.
class FacebookAccount : public SingleInstanceBase<FacebookAccount> {
public:
	void Initial(std::function<void()> completion, const AccountConfig& config);
	bool IsInitialized() const { return isInitialized; }
	void Logout();
	void UploadLog(std::shared_ptr<EventEntity> entity);

	bool AutoReportPurchaseEvent = false;
	Engine::Event<> OnLoginSuccess;
	Engine::Event<> OnLoginFailed;
	AccountConfig Config;
	std::vector<std::shared_ptr<EventEntity>> PendingEvents;

	static constexpr const char* _LogTag = "FacebookAccount";

private:
	bool isInitialized = false;
};

} // namespace Pelkan
