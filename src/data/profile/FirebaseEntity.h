#pragma once

#include "data/profile/AccountType.h"
#include "platform/base/DateTime.h"
#include "platform/base/Decimal.h"

#include <optional>
#include <string>

namespace Pelkan {

// The player's cloud record: the profile's cloud copy, built and merged by the profile
// operations and carried by the cloud service. Nothing is set at construction beyond zeros.
struct FirebaseEntity {
	std::string Id;
	std::string Name;
	Gridwell::AccountType AccountType = Gridwell::AccountType::Anonymous;
	int GameScore = 0;
	int PassedLevel = 0;
	int PassedQuoteLevelNum = 0;
	int Coins = 0;
	std::optional<Engine::DateTime> LastLoginTime;
	int MarkScore = 0;
	bool RemoveAds = false;
	Engine::Decimal Costs;
	int OpenGameTimes = 0;
	std::string HeadImage;
	Engine::DateTime LastOpenTime;
	std::string PurchasedIds;
	bool HasPlayDailyPuzzle = false;
	std::string DailyPuzzleHistory;
	std::string Remark;

	// The record as the log shows it (never sent anywhere).
	std::string ToString() const;
};

} // namespace Pelkan
