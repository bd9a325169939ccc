#pragma once

#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "online/cloud/IGroupLeaderboardCloud.h"
#include "platform/device/PreferenceStore.h"
#include "play/view/GameViewHooks.h"
#include "progression/hooks/ProgressionHooks.h"
#include "progression/tournament/GroupLeaderboardManager.h"

namespace Gridwell {

// What the tournament's tests share: the player they run as and what a restart of the game sees.

// The player "me-1", named Ann, with no social account, at level 22, where the tournament opens.
inline void SeedGroupPlayer() {
	UserInfo& user = UserInfo::Instance();
	user.SetUserId("me-1");
	user.SetFacebookId("");
	user.SetUserName("Ann");
	user.SetPassedLevel(22);
}

// What a restart sees: only what reached the disk.
inline void NewGroupRun() {
	Engine::PreferenceStore::ResetForTests();
	Pelkan::SaveManager::Instance().ResetForTests();
	GroupLeaderboardManager::Instance().ResetForTests();
}

// Takes the cloud and the hooks a test installed away again.
inline void ClearGroupHooks() {
	IGroupLeaderboardCloud::SetCurrent(nullptr);
	ProgressionHooks::GetInternetTime = nullptr;
	ProgressionHooks::ShowGroupPrize = nullptr;
	GameViewHooks::GiveCoins = nullptr;
}

} // namespace Gridwell
