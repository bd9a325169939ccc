/*
 * Holds yes-or-no marks about what the player has already been shown or done, and converts them to
 * and from JSON. The two free functions are found by the JSON library through their names and
 * argument types, so a GuidContext can be assigned to or read from a JSON value directly. A new
 * flag needs a member here and an entry in both functions, or it will not survive saving and
 * loading.
 */
#pragma once

#include <nlohmann/json.hpp>

namespace Gridwell {

// The profile's record of tips and guides already shown, saved as JSON text inside the profile record.
struct GuidContext {
	// False stands for not yet, so a fresh profile starts with nothing marked as shown. SetDefault
	// relies on these initialisers.
	bool HasTipRemoveAds = false;
	bool HasTipPlayDailupuzzle = false;
	bool HasTipCollectCoinInGame = false;
	bool ShowWatchAdInPlayPage = false;
	bool HasFoundExtraWords = false;
	bool HasPlayDailyPuzzle = false;
	bool HasShowExtraWordGuideInDailyPuzzle = false;
	bool HasTipChangeTheme = false;
	bool HasTipQuest = false;
	bool HasTipCollectSystemReward = false;
	bool HasDisplayLeaderboard = false;
	bool HasTipLottery = false;
	bool HasGuideLotteryOperate = false;
	bool HasTipPlayQuotes = false;
	bool HasTipQuotesMapOperateGuide = false;

	// Every flag back to false.
	void SetDefault() { *this = GuidContext(); }
	// The fifteen flags of another record.
	void SetValue(const GuidContext& other) { *this = other; }
};

// Missing members keep their defaults; a member of the wrong type throws.
inline void to_json(nlohmann::ordered_json& j, const GuidContext& c) {
	// These keys are the saved format, odd spellings included. Changing one here and in from_json
	// would make existing records lose that flag, since the old key would no longer be looked up.
	// The ordered JSON type writes them in the order listed.
	j = nlohmann::ordered_json{{"HasTipRemoveAds", c.HasTipRemoveAds},
	                           {"HasTipPlayDailupuzzle", c.HasTipPlayDailupuzzle},
	                           {"HasTipCollectCoinInGame", c.HasTipCollectCoinInGame},
	                           {"ShowWatchAdInPlayPage", c.ShowWatchAdInPlayPage},
	                           {"HasFoundExtraWords", c.HasFoundExtraWords},
	                           {"HasPlayDailyPuzzle", c.HasPlayDailyPuzzle},
	                           {"HasShowExtraWordGuideInDailyPuzzle", c.HasShowExtraWordGuideInDailyPuzzle},
	                           {"HasTipChangeTheme", c.HasTipChangeTheme},
	                           {"HasTipQuest", c.HasTipQuest},
	                           {"HasTipCollectSystemReward", c.HasTipCollectSystemReward},
	                           {"HasDisplayLeaderboard", c.HasDisplayLeaderboard},
	                           {"HasTipLottery", c.HasTipLottery},
	                           {"HasGuideLotteryOperate", c.HasGuideLotteryOperate},
	                           {"HasTipPlayQuotes", c.HasTipPlayQuotes},
	                           {"HasTipQuotesMapOperateGuide", c.HasTipQuotesMapOperateGuide}};
}

// The fallback for each key is the value c already holds, so reading into a used record merges:
// with HasTipQuest true, an empty object leaves it true, while an object that stores false clears
// it. Use a fresh record, or call SetDefault first, for an exact copy of the saved state.
inline void from_json(const nlohmann::ordered_json& j, GuidContext& c) {
	// The library's value call also throws when j is not an object. Members are assigned one by
	// one, so a throw at a later key leaves the earlier ones already changed.
	c.HasTipRemoveAds = j.value("HasTipRemoveAds", c.HasTipRemoveAds);
	c.HasTipPlayDailupuzzle = j.value("HasTipPlayDailupuzzle", c.HasTipPlayDailupuzzle);
	c.HasTipCollectCoinInGame = j.value("HasTipCollectCoinInGame", c.HasTipCollectCoinInGame);
	c.ShowWatchAdInPlayPage = j.value("ShowWatchAdInPlayPage", c.ShowWatchAdInPlayPage);
	c.HasFoundExtraWords = j.value("HasFoundExtraWords", c.HasFoundExtraWords);
	c.HasPlayDailyPuzzle = j.value("HasPlayDailyPuzzle", c.HasPlayDailyPuzzle);
	c.HasShowExtraWordGuideInDailyPuzzle =
	    j.value("HasShowExtraWordGuideInDailyPuzzle", c.HasShowExtraWordGuideInDailyPuzzle);
	c.HasTipChangeTheme = j.value("HasTipChangeTheme", c.HasTipChangeTheme);
	c.HasTipQuest = j.value("HasTipQuest", c.HasTipQuest);
	c.HasTipCollectSystemReward = j.value("HasTipCollectSystemReward", c.HasTipCollectSystemReward);
	c.HasDisplayLeaderboard = j.value("HasDisplayLeaderboard", c.HasDisplayLeaderboard);
	c.HasTipLottery = j.value("HasTipLottery", c.HasTipLottery);
	c.HasGuideLotteryOperate = j.value("HasGuideLotteryOperate", c.HasGuideLotteryOperate);
	c.HasTipPlayQuotes = j.value("HasTipPlayQuotes", c.HasTipPlayQuotes);
	c.HasTipQuotesMapOperateGuide = j.value("HasTipQuotesMapOperateGuide", c.HasTipQuotesMapOperateGuide);
}

} // namespace Gridwell
