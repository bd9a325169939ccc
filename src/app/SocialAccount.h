#pragma once

#include "online/social/FacebookAccount.h"

#include <functional>
#include <string>
#include <vector>

namespace Gridwell {

// The social-account operations of the shared hub: the login with the account switch, the first-link
// lookup and bonus; the own profile into the player's profile; the friends who play; the head images
// of board rows. Main thread only.
class SocialAccount {
public:
	static void LoginFaceBook(bool isAutoLogin, std::function<void(const std::string&)> success,
	                          std::function<void(bool cancelled, const std::string& message)> failure);
	static void GetMyFacebookInfo();
	static void GetFriendsInGame();
	static void CheckHeadImageExists(const std::string& id, const std::string& url, const std::string& suffix);

	// Where the friends who play go; filled by the friends board when it exists.
	static inline std::function<void(const std::vector<Pelkan::AccountInfoEntity>&)> LoadFriendsData;
	// Told when the friend list could not be obtained.
	static inline std::function<void()> LoadFriendsFailed;

	static constexpr const char* NETWORK_MESSAGE = "Please check the network connection";
	static constexpr const char* LOGGED_BEFORE = "You have logged on with this Facebook account before.";
	static constexpr const char* _LogTag = "CommHelper";
};

} // namespace Gridwell
