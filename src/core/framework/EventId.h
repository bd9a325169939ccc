/*
 * Names the event bus ids and the quest trigger numbers through constexpr functions, so a mistyped
 * name fails to compile, whereas a mistyped text would quietly reach no handler. EventManager
 * compares ids by their exact text, so sender and handler meet only when both texts are equal. The
 * views point at string literals and stay valid for the whole run. The trigger numbers are plain
 * ints and cannot be passed as bus ids.
 */
#pragma once

#include <string_view>

namespace Pelkan {

// The id texts of the event bus. Senders and handlers name ids through these, or the same texts;
// note that FreeToolTimesChanged is "FreeHitTimesChanged".
class EventId {
public:
	static constexpr std::string_view GameStateChanged() { return "GameStateChanged"; }
	static constexpr std::string_view StartLevel() { return "StartLevel"; }
	static constexpr std::string_view AdjustForAd() { return "AdjustForAd"; }
	// A handler registered with the literal "FreeToolTimesChanged" would land in another entry of
	// the bus and miss what is sent under this id.
	static constexpr std::string_view FreeToolTimesChanged() { return "FreeHitTimesChanged"; }
	// The spelling is part of the id. Correcting the text here alone would cut off code that uses
	// the literal "LevelCompelted".
	static constexpr std::string_view LevelCompelted() { return "LevelCompelted"; }
	static constexpr std::string_view ShowComboEffects() { return "ShowComboEffects"; }
	static constexpr std::string_view FoundLevelWord() { return "FoundLevelWord"; }
	static constexpr std::string_view FoundBonusWord() { return "FoundBonusWord"; }
	static constexpr std::string_view CheckMyInfo() { return "CheckMyInfo"; }
	static constexpr std::string_view GainScore() { return "GainScore"; }
	static constexpr std::string_view ScoreChanged() { return "ScoreChanged"; }
	// Equal in text to the analytics category of the same name, but separate from it: sending this
	// id on the bus logs no EventEntity.
	static constexpr std::string_view Purchase() { return "Purchase"; }
	static constexpr std::string_view SynchronizedData() { return "SynchronizedData"; }
	static constexpr std::string_view DailyPuzzleInitialSuccess() { return "DailyPuzzleInitialSuccess"; }
	static constexpr std::string_view DailyPuzzleCompleted() { return "DailyPuzzleCompleted"; }
	static constexpr std::string_view GetInternetTimeScucess() { return "GetInternetTimeScucess"; }
	static constexpr std::string_view GetRemoteConfigSuccess() { return "GetRemoteConfigSuccess"; }
	static constexpr std::string_view CheckWatchAdButtonStatus() { return "CheckWatchAdButtonStatus"; }
	static constexpr std::string_view ProductInfoChanged() { return "ProductInfoChanged"; }
	static constexpr std::string_view FindWordAnim() { return "FindWordAnim"; }
	static constexpr std::string_view InnnerBoxInitialCompleted() { return "InnnerBoxInitialCompleted"; }
	static constexpr std::string_view EditProfile() { return "EditProfile"; }
	static constexpr std::string_view RemoveAds() { return "RemoveAds"; }
	static constexpr std::string_view ShowGiftPackageTimer() { return "ShowGiftPackageTimer"; }
	static constexpr std::string_view ShowStoreButton() { return "ShowStoreButton"; }
	static constexpr std::string_view OpenStore() { return "OpenStore"; }
	static constexpr std::string_view StopGamePlayPageRenewUI() { return "StopGamePlayPageRenewUI"; }
	static constexpr std::string_view FadeOutLevelBeginHint() { return "FadeOutLevelBeginHint"; }
	static constexpr std::string_view AnimGamePageUI() { return "AnimGamePageUI"; }
	static constexpr std::string_view QuestProgressChanged() { return "QuestProgressChanged"; }
	static constexpr std::string_view QuestCompletedStatus() { return "QuestCompletedStatus"; }
	static constexpr std::string_view GroupLeaderboardScoreChanged() { return "GroupLeaderboardScoreChanged"; }
	static constexpr std::string_view InitQuotesLevelMap() { return "InitQuotesLevelMap"; }
};

// The quest trigger kinds that the quest system keys on.
class TriggerId {
public:
	// Zero is a real trigger kind, so a zero-initialised trigger field reads as Login and cannot
	// stand for "none". The numbers must stay distinct, since a key shared by two kinds could not
	// tell them apart.
	static constexpr int Login() { return 0; }
	static constexpr int WordLengthWithFive() { return 1; }
	static constexpr int WordStartWithITL() { return 2; }
	static constexpr int WordWithReverseOrder() { return 3; }
	static constexpr int WordStartWithOQW() { return 4; }
	static constexpr int WordStartWithAGM() { return 5; }
};

} // namespace Pelkan
