#pragma once

#include "data/levels/LevelData.h"
#include "data/profile/FirebaseEntity.h"

#include "platform/base/DateTime.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Gridwell {

class IRewardItemUI;

// What the progression layer needs from the layers above it. Every slot is filled once, by the
// composition of the scene, before the start-up driver runs; EmptySlots names the ones still empty,
// and the start-up check reports them.
struct ProgressionHooks {
	// App: applies the player's cloud-or-local choice (the game controller's SynchronizeCloudData).
	// Unset: the choice is logged as lost and keeps waiting.
	static inline std::function<void(bool useCloudData, const Pelkan::FirebaseEntity& cloudInfo)> SynchronizeCloudData;

	// App: asks the network time (the game controller's GetInternetTime); the answer is none when no
	// time server answered. Unset: the tournament's end cannot be confirmed and waits.
	static inline std::function<void(std::function<void(std::optional<Engine::DateTime>)>)> GetInternetTime;

	// App: joins the social account's login-success hook for the life of the run.
	static inline std::function<void(std::function<void()>)> JoinLoginSuccess;
	// App: shows the tournament prize popup for a bundle already credited (key and count pairs).
	static inline std::function<void(const std::vector<std::pair<std::string, int>>& bundle, int rank,
	                                 const std::string& subTitle, const std::string& remark)>
	    ShowGroupPrize;

	// The level-complete page.
	// App: the top bar's buttons take no input while disabled; setFirstIndex puts the bar behind the page.
	static inline std::function<void(bool isDisable, bool setFirstIndex)> DisableTopButton;
	// Online: patches the player's cloud record on a worker; asks for the cloud record again.
	static inline std::function<void(const Pelkan::FirebaseEntity&)> UpdateGameData;
	static inline std::function<void()> CheckMyInfo;
	// App: the normal source's level of that number, limited to its last level; none when absent.
	static inline std::function<std::shared_ptr<LevelData>(int levelNumber)> GetLevelDataByLevelNum;
	// Economy: the piggy bank runs (started, not bought); offers its popup once when full; starts it.
	static inline std::function<bool()> PiggyBankHasValid;
	static inline std::function<bool()> PiggyBankCheckPopup;
	static inline std::function<void()> StartPiggyBank;
	// Economy: adds one level's coins; (coins before, coins after) or none when the bank does not run.
	static inline std::function<std::optional<std::pair<int, int>>()> PiggyBankAddCoins;
	// Economy: the gift-package scheduler.
	static inline std::function<bool()> GiftPackageHasStart;
	static inline std::function<void()> StartGiftPackages;
	// Economy: the reward row (one slot per reward key) under parent, for the quest rows.
	static inline std::function<IRewardItemUI*(Engine::GameObject* parent)> BuildRewardItem;

	// The profile and the boards.
	// App: the social login (not automatic from these screens); failure tells a cancel from an error.
	static inline std::function<void(bool isAutoLogin, std::function<void(const std::string&)> success,
	                                 std::function<void(bool cancelled, const std::string& message)> failure)>
	    LoginFaceBook;
	// Online: patches the given members of the player's cloud record; false when it did not start.
	static inline std::function<bool(const std::string& key, const nlohmann::ordered_json& members)> UpdateUserInfo;
	// App: asks the social network for the friends who play; the answer reaches the Friends board.
	static inline std::function<void()> GetFriendsInGame;
	// App: fetches a board row's head image unless it is stored.
	static inline std::function<void(const std::string& id, const std::string& url)> CheckHeadImageExists;

	// The share card.
	// App: the player's current level (the game controller's GetCurrentLevel).
	static inline std::function<int()> GetCurrentLevel;
	// Online: shares a link through the social account; one of the two answers comes on the main thread.
	static inline std::function<void(const std::string& url, std::function<void(const std::string& postId)> success,
	                                 std::function<void(bool cancelled, const std::string& message)> failure)>
	    ShareLink;

	static std::vector<std::string> EmptySlots() {
		std::vector<std::string> empty;
		auto check = [&empty](bool isSet, const char* name) {
			if (!isSet)
				empty.push_back(name);
		};
		check(static_cast<bool>(SynchronizeCloudData), "ProgressionHooks::SynchronizeCloudData");
		check(static_cast<bool>(DisableTopButton), "ProgressionHooks::DisableTopButton");
		check(static_cast<bool>(UpdateGameData), "ProgressionHooks::UpdateGameData");
		check(static_cast<bool>(CheckMyInfo), "ProgressionHooks::CheckMyInfo");
		check(static_cast<bool>(GetLevelDataByLevelNum), "ProgressionHooks::GetLevelDataByLevelNum");
		check(static_cast<bool>(PiggyBankHasValid), "ProgressionHooks::PiggyBankHasValid");
		check(static_cast<bool>(PiggyBankCheckPopup), "ProgressionHooks::PiggyBankCheckPopup");
		check(static_cast<bool>(StartPiggyBank), "ProgressionHooks::StartPiggyBank");
		check(static_cast<bool>(PiggyBankAddCoins), "ProgressionHooks::PiggyBankAddCoins");
		check(static_cast<bool>(GiftPackageHasStart), "ProgressionHooks::GiftPackageHasStart");
		check(static_cast<bool>(StartGiftPackages), "ProgressionHooks::StartGiftPackages");
		check(static_cast<bool>(GetInternetTime), "ProgressionHooks::GetInternetTime");
		check(static_cast<bool>(JoinLoginSuccess), "ProgressionHooks::JoinLoginSuccess");
		check(static_cast<bool>(ShowGroupPrize), "ProgressionHooks::ShowGroupPrize");
		check(static_cast<bool>(BuildRewardItem), "ProgressionHooks::BuildRewardItem");
		check(static_cast<bool>(GetCurrentLevel), "ProgressionHooks::GetCurrentLevel");
		check(static_cast<bool>(ShareLink), "ProgressionHooks::ShareLink");
		check(static_cast<bool>(LoginFaceBook), "ProgressionHooks::LoginFaceBook");
		check(static_cast<bool>(UpdateUserInfo), "ProgressionHooks::UpdateUserInfo");
		check(static_cast<bool>(GetFriendsInGame), "ProgressionHooks::GetFriendsInGame");
		check(static_cast<bool>(CheckHeadImageExists), "ProgressionHooks::CheckHeadImageExists");
		return empty;
	}
};

} // namespace Gridwell
