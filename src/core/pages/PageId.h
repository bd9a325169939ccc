/*
 * Supplies page ids as string literals through constexpr functions, with no state behind them.
 * PopupManager finds a popup by looking such a string up in a map keyed by what the popup's Id()
 * returns, so the two must agree character for character. A mismatch still compiles and shows only
 * at run time, as a refused show with an error in the log. The functions return const char*, so
 * two results compared with == compare addresses; turn one into a std::string to compare the text.
 */
#pragma once

namespace Pelkan {

// The ids of every screen and popup, as the managers, the log and the analytics events know them. Some
// differ from their names here (LevelMapPopup is "LevelMapPage"); three answer no page. Ids compare exactly.
class PageId {
public:
	// The ids of HomePage and GamePage lack the ending their functions have: the text "HomePage"
	// would not match "Home".
	static constexpr const char* HomePage() { return "Home"; }
	static constexpr const char* GamePage() { return "Game"; }
	static constexpr const char* LevelMapPopup() { return "LevelMapPage"; }
	static constexpr const char* QuotesLevelMapPopup() { return "QuotesLevelMapPopup"; }
	// Not a variant of "LevelMapPage" to any lookup: whole strings are compared, so a shared
	// beginning counts for nothing.
	static constexpr const char* LevelMapPageOld() { return "LevelMapPageOld"; }
	// The function says Completed but the id says Complete; a page whose id is typed from the
	// function name would not be found.
	static constexpr const char* LevelCompletedPage() { return "LevelCompletePage"; }
	static constexpr const char* StorePopup() { return "StorePopup"; }
	static constexpr const char* GiftPackagePopup() { return "GiftPackagePopup"; }
	static constexpr const char* VipPurchasePopup() { return "VipPurchasePopup"; }
	static constexpr const char* SingleRewardPopup() { return "SingleRewardPopup"; }
	static constexpr const char* ComboRewardPopup() { return "ComboRewardPopup"; }
	static constexpr const char* CollectRewardPopup() { return "CollectRewardPopup"; }
	static constexpr const char* CollectSingleRewardPopup() { return "CollectSingleRewardPopup"; }
	static constexpr const char* ToolsContainerPopup() { return "ToolsContainerPopup"; }
	static constexpr const char* DailyRewardPopup() { return "DailyRewardPopup"; }
	static constexpr const char* DailyPuzzleRewardPopup() { return "DailyPuzzleRewardPopup"; }
	static constexpr const char* BeeInstructionPopup() { return "BeeInstructionPopup"; }
	static constexpr const char* FoundSecretWordPopup() { return "FoundSecretWordPopup"; }
	static constexpr const char* InnerBoxPopup() { return "InnerBoxPopup"; }
	static constexpr const char* LeaderboardPopup() { return "LeaderboardPopup"; }
	static constexpr const char* GroupLeaderboardPopup() { return "GroupLeaderboardPopup"; }
	static constexpr const char* GroupLeaderboardBeginPopup() { return "GroupLeaderboardBeginPopup"; }
	static constexpr const char* GroupLeaderboardRewardPopup() { return "GroupLeaderboardRewardPopup"; }
	static constexpr const char* GuidPopup() { return "GuidPopup"; }
	// Two differences here: the id has Tooltip for Tips and ends in Popup, not Page.
	static constexpr const char* LoginTipsPage() { return "LoginTooltipPopup"; }
	// Only the ending differs from the function name: the id ends in Popup.
	static constexpr const char* FreeCoinCollectTipsPage() { return "FreeCoinCollectTipsPopup"; }
	// The spelling is part of the id. Changing it in this string alone would break the match with
	// a popup that returns the present one.
	static constexpr const char* ContinousErrorTipWatchAdPopup() { return "ContinousErrorTipWatchAdPopup"; }
	static constexpr const char* FreeToolTipPopup() { return "FreeToolTipPopup"; }
	static constexpr const char* QuitTipPopup() { return "QuitTipPopup"; }
	// Distinct from "MessagePopup", the id that the MessagePopup class returns and that has no
	// constant in this list.
	static constexpr const char* TopMessagePopup() { return "TopMessagePopup"; }
	static constexpr const char* QuestsFinishMessagePopup() { return "QuestsFinishMessagePopup"; }
	static constexpr const char* TipFindingSecretWordPopup() { return "TipFindingSecretWordPopup"; }
	static constexpr const char* DailyPuzzleMainPopup() { return "DailyPuzzleMainPopup"; }
	static constexpr const char* QuestsPopup() { return "QuestsPopup"; }
	static constexpr const char* ThemePopup() { return "ThemePopup"; }
	static constexpr const char* LotteryPopup() { return "LotteryPopup"; }
	// The id drops the leading Word of the function name.
	static constexpr const char* WordDictionaryPopup() { return "DictionaryPopup"; }
	static constexpr const char* SettingPopup() { return "SettingPopup"; }
	static constexpr const char* SynchronizePopup() { return "SynchronizePopup"; }
	static constexpr const char* SynchronizeConfirmPopup() { return "SynchronizeConfirmPopup"; }
	static constexpr const char* SharePopup() { return "SharePopup"; }
	static constexpr const char* PlayHelpPopup() { return "PlayHelpPopup"; }
	static constexpr const char* ConsentPopup() { return "ConsentPopup"; }
	static constexpr const char* RatePopup() { return "RatePopup"; }
	static constexpr const char* EditProfilePopup() { return "EditProfilePopup"; }
	static constexpr const char* PiggyBankPopup() { return "PiggyBankPopup"; }
	static constexpr const char* FreeRewardPopup() { return "FreeRewardPopup"; }
	// This id and the next differ in one word, Game against Level. Both are plain strings, so the
	// compiler cannot notice when one is passed for the other.
	static constexpr const char* UnlockQuotesGamePopup() { return "UnlockQuotesGamePopup"; }
	static constexpr const char* UnlockQuotesLevelPopup() { return "UnlockQuotesLevelPopup"; }
	static constexpr const char* BackToCrushGameTipPopup() { return "BackToCrushGameTipPopup"; }
	static constexpr const char* MoreGamesPopup() { return "MoreGamesPopup"; }
};

} // namespace Pelkan
