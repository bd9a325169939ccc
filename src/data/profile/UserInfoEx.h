#pragma once

#include "data/profile/FirebaseEntity.h"
#include "data/profile/UserInfo.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Gridwell {

// Operations on a profile that need more of the system than the profile itself: the user key,
// first-run defaults with the device facts, the restore from the backup keys and the tool
// counts. Main thread only; the geo-IP answer reaches the profile through the main-thread
// dispatcher.
class UserInfoEx {
public:
	// "fb_" + FacebookId for a linked profile, else UserId.
	static std::string GetKey(const UserInfo& user);
	// Runs after the profile load with saving on, and again after an account switch. Restores
	// from the backup keys only a profile without progress.
	static void SetUserDefaultInfo(UserInfo& userInfo);
	// Merges a cloud record into the profile, then saves. Level, score, coins and quotes levels
	// are the caller's to take.
	static void RenewUserInfo(UserInfo& userInfo, const Pelkan::FirebaseEntity& entity);
	static Pelkan::FirebaseEntity ToFirebaseEntity(const UserInfo& user);
	// Unlocks the themes the passed level has reached, then keeps the pending theme while the passed
	// level stays in its range, or picks the first locked theme whose range holds it.
	static void RenewThemeContext(UserInfo& userInfo);
	// Coins for "Coin", else the free count of the tool, 0 when the key is missing.
	static int GetFreeToolTimes(const UserInfo& userInfo, const std::string& toolType);

	// Device name with the characters outside the allowed set removed, at most 50 characters.
	static std::string CleanDeviceName(const std::string& raw);

	// The backup keys of the save store, written at every save from the profile; empty for a
	// profile without a passed level, so earlier keys stay.
	static std::map<std::string, std::string> GetBackupData(const UserInfo& userInfo);
	static const std::vector<std::string>& BackupKeys();

	// Names of the built-in head images ("Inner:" + resource name); installed by the head-image
	// cache at start-up. Without it no built-in image is picked.
	static inline std::function<std::vector<std::string>()> InnerHeadImages;

	// The reward keys every profile holds a free count of (the economy's reward list, which may replace it).
	static inline std::vector<std::string> FreeToolKeys = {"Shuffle", "Search", "LettersHint", "Coin", "Bee"};

	static constexpr const char* _LogTag = "UserInfoEx";

private:
	static void RestoreFromBackup(UserInfo& userInfo);
	static void StartGeoIpLookup(const std::shared_ptr<Pelkan::Model::EnvironmentEntity>& environment);
	static void SetHeadImage(UserInfo& userInfo);
};

} // namespace Gridwell
