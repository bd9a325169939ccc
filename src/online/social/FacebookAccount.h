#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "platform/base/Event.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Pelkan {

class EventEntity;

struct AccountConfig {
	int PictureWidth = 100;
	int PictureHeight = 100;
	int ItemCountPerRequest = 1;
	std::vector<std::string> NeedPermissons;
};

// One social-network person.
struct AccountInfoEntity {
	std::string Id;
	std::string Name;
	std::optional<float> PictureWidth;
	std::optional<float> PictureHeight;
	std::string PictureUri;

	// Reads a graph object; missing members stay empty, a non-object gives an empty person.
	static AccountInfoEntity Parse(const nlohmann::json& graphObject);
	std::string ToString() const;
};

// The access token of a login, as the social SDK hands it over.
struct SocialAccessToken {
	std::string UserId;
	std::string TokenString;
	std::string ExpirationTime;
	std::string LastRefresh;
	std::vector<std::string> Permissions;
};

// An external account.
class IExternalAccount {
public:
	virtual ~IExternalAccount() = default;
	virtual void Initial(std::function<void()> completion, const AccountConfig& config) = 0;
	virtual void Login(std::function<void(const SocialAccessToken&)> success,
	                   std::function<void(bool cancelled, const std::string& error)> failure) = 0;
	virtual void FeedShare(const std::string& url, const std::string& title, const std::string& description,
	                       const std::string& picture, std::function<void(const std::string&)> success,
	                       std::function<void(bool, const std::string&)> failure) = 0;
	virtual void GetMyInfo(std::function<void(std::optional<AccountInfoEntity>)> completion) = 0;
	virtual void GetFriendInGame(std::function<void(std::optional<std::vector<AccountInfoEntity>>)> completion) = 0;
	virtual void GetFriendInvitable(std::function<void(std::optional<std::vector<AccountInfoEntity>>)> completion) = 0;
};

// The social-network account over the SDK stand-in: login with the configured read permissions,
// logout, the own profile, the friends who play (every page), link sharing and the app events. Caller
// callbacks run before the hooks. Main thread; graph answers are brought back to it.
class FacebookAccount : public SingleInstanceBase<FacebookAccount>, public IExternalAccount {
public:
	void Initial(std::function<void()> completion, const AccountConfig& config) override;
	bool IsInitialized() const { return _IsInitialize; }
	void Login(std::function<void(const SocialAccessToken&)> success,
	           std::function<void(bool cancelled, const std::string& error)> failure) override;
	void Logout();
	void GetMyInfo(std::function<void(std::optional<AccountInfoEntity>)> completion) override;
	void GetFriendInGame(std::function<void(std::optional<std::vector<AccountInfoEntity>>)> completion) override;
	void GetFriendInvitable(std::function<void(std::optional<std::vector<AccountInfoEntity>>)> completion) override;
	void ShareLink(const std::string& url, std::function<void(const std::string& postId)> success,
	               std::function<void(bool cancelled, const std::string& error)> failure);
	void FeedShare(const std::string& url, const std::string& title, const std::string& description,
	               const std::string& picture, std::function<void(const std::string&)> success,
	               std::function<void(bool, const std::string&)> failure) override;
	// One app event; kept until the SDK has answered its initialisation.
	void UploadLog(std::shared_ptr<EventEntity> entity);

	bool AutoReportPurchaseEvent = true;
	Engine::Event<> OnLoginSuccess;
	Engine::Event<> OnLoginFailed;
	AccountConfig Config;
	std::vector<std::shared_ptr<EventEntity>> _LogCache;

	// A fresh account for the next test: not initialised, no hooks, no cached events.
	void ResetForTests();

	static constexpr const char* _LogTag = "FacebookAccount";

private:
	void InitCompleted(std::function<void()> completion);
	void Send(const EventEntity& entity);
	void WalkFriends(std::string address, std::shared_ptr<std::vector<AccountInfoEntity>> list,
	                 std::shared_ptr<std::vector<std::string>> visited,
	                 std::function<void(std::optional<std::vector<AccountInfoEntity>>)> completion);

	bool _IsInitialize = false;
	std::string _AppLinkUrl;
};

} // namespace Pelkan
