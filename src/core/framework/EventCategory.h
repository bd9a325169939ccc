#pragma once

#include <cstdint>
#include <string_view>

namespace Pelkan {

// What an analytics event is about. The names leave the program (backend event names,
// warehouse columns), so they are kept exactly as written here, "FistOpen" included.
enum class EventCategory : int32_t {
	FistOpen = 0,
	OpenApp = 1,
	QuitApp = 2,
	Mark = 3,
	StartPlay = 4,
	EndPlay = 5,
	OpenStore = 6,
	Purchase = 7,
	PurchaseSuccess = 8,
	PurchaseFailed = 9,
	IAPInitialFailed = 10,
	SynchronizedData = 11,
	UseTool = 12,
	ShowAdBegin = 13,
	ShowAdEnd = 14,
	RewardByWatchAd = 15,
	ClickAd = 16,
	Exception = 17,
	Feedback = 18,
	ShortageOfCoin = 19,
	PageSwitching = 20,
	Share = 21,
	Reward = 22,
	QuestCompleted = 23,
};

// The category's name; a value outside the list gives its number as text.
std::string_view EventCategoryName(EventCategory category);

} // namespace Pelkan
