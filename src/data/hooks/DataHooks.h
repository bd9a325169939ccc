#pragma once

#include "core/framework/ResultEntity.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Gridwell {

struct BoardData;

// What the data layer needs from the layers above it. Every slot is filled once, by the composition of
// the scene, before the start-up driver runs; DataHooks::EmptySlots names the ones still empty, and the
// start-up check reports them. While a slot is unset its caller skips that step.
struct DataHooks {
	// Play: a saved level's board in the play layer's text form. Unset: the text is kept unchanged.
	static inline std::function<std::string(const BoardData&)> SerializeBoard;
	static inline std::function<std::shared_ptr<BoardData>(const std::string&)> DeserializeBoard;
	// Play: whether a downloaded text is a usable chapter file (any thread); why not, in the reason.
	// Unset: no download is kept.
	static inline std::function<bool(std::string_view text, std::string& reason)> IsChapterText;
	// Play: the level number of the normal mode's active level, none without one.
	static inline std::function<std::optional<int>()> CurrentNormalLevelNumber;

	// Screens: the id of the screen shown now.
	static inline std::function<std::string()> CurrentScreenId;

	// Economy: the ad layer's removal of its ads, and the catalogue walk that drops products already
	// bought (the catalogue's records are its own).
	static inline std::function<void()> RemoveAdsOfAdLayer;
	static inline std::function<void()> RemoveUnpurchasableProductOfCatalogue;
	// Economy: the thank-you card for one reward (title, reward key, count).
	static inline std::function<void(const std::string& title, const std::string& key, int count)>
	    ShowSingleRewardPopup;
	// Economy: pausing the ads (the quit popup pauses them before the app stops).
	static inline std::function<void(bool paused)> PauseAds;
	// Economy: the coin counter shows the profile's coins again.
	static inline std::function<void(bool animated)> RenewCoinToUI;
	// Economy: restoring purchases, and the restore's outcome for the settings popup.
	static inline std::function<void(std::function<void(const Pelkan::ResultEntity&)>)> RestorePurchases;
	static inline std::function<void(std::function<void(const Pelkan::ResultEntity&)>)> SubscribeRestoreFinished;

	// Online: the social-network account of the settings popup.
	static inline std::function<void()> Logout;
	static inline std::function<void(std::function<void()> success, std::function<void()> failure)> Login;

	// The names of the slots above that are still empty.
	static std::vector<std::string> EmptySlots() {
		std::vector<std::string> empty;
		auto check = [&empty](bool isSet, const char* name) {
			if (!isSet)
				empty.push_back(name);
		};
		check(static_cast<bool>(SerializeBoard), "DataHooks::SerializeBoard");
		check(static_cast<bool>(DeserializeBoard), "DataHooks::DeserializeBoard");
		check(static_cast<bool>(IsChapterText), "DataHooks::IsChapterText");
		check(static_cast<bool>(CurrentNormalLevelNumber), "DataHooks::CurrentNormalLevelNumber");
		check(static_cast<bool>(CurrentScreenId), "DataHooks::CurrentScreenId");
		check(static_cast<bool>(RemoveAdsOfAdLayer), "DataHooks::RemoveAdsOfAdLayer");
		check(static_cast<bool>(RemoveUnpurchasableProductOfCatalogue),
		      "DataHooks::RemoveUnpurchasableProductOfCatalogue");
		check(static_cast<bool>(ShowSingleRewardPopup), "DataHooks::ShowSingleRewardPopup");
		check(static_cast<bool>(PauseAds), "DataHooks::PauseAds");
		check(static_cast<bool>(RenewCoinToUI), "DataHooks::RenewCoinToUI");
		check(static_cast<bool>(RestorePurchases), "DataHooks::RestorePurchases");
		check(static_cast<bool>(SubscribeRestoreFinished), "DataHooks::SubscribeRestoreFinished");
		check(static_cast<bool>(Logout), "DataHooks::Logout");
		check(static_cast<bool>(Login), "DataHooks::Login");
		return empty;
	}
};

} // namespace Gridwell
