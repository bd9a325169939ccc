#pragma once

#include "data/profile/FirebaseEntity.h"

#include <memory>
#include <string>

namespace Gridwell {

class UserInfo;

// The cloud-or-local progress check of the game controller: a cloud record strictly ahead in passed
// level waits for the player's choice in "SynchronizePopup"; otherwise the local record is uploaded.
// Nothing is uploaded while a choice is pending. Main thread only.
class CloudCheck {
public:
	// entity: the player's cloud record, or none when the cloud has none.
	static void CheckUserData(std::shared_ptr<Pelkan::FirebaseEntity> entity);
	static void SynchronizeCloudData(bool useCloudData, const Pelkan::FirebaseEntity& cloudInfo);
	// The choice is already up or waiting in the popup queue, so another offer would only be refused.
	static bool ChoiceOffered();
	// A level start's offer: queues the waiting choice unless it is offered already; true while one waits.
	static bool OfferAtLevelStart();
	// The two comparison lines, each ended by a line break.
	static std::string LocalLine(const UserInfo& user);
	static std::string CloudLine(const Pelkan::FirebaseEntity& entity);

	static constexpr const char* _LogTag = "GameController";
};

} // namespace Gridwell
