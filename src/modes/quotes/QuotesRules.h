#pragma once

#include <string>
#include <unordered_set>

namespace Gridwell {

class LevelData;
class LevelSaveData;

// The decisions of the quotes view, apart from the widgets that show them: how a spelled word is
// judged, how a letters hint is paid, what a run of wrong words brings and which completion pays a
// category's gift. Plain functions of their inputs.
namespace QuotesRules {

// Judging a word spelled on the wheel.
enum class WordKind { LevelWord, BonusWord, Invalid };
struct Judgement {
	WordKind kind = WordKind::Invalid;
	bool foundBefore = false;
	// The wheel's feedback: 1 a level word found before, 2 a bonus word found before, else -1.
	int result = -1;
};
// Words of fewer than two letters are invalid; the first level's tutorial counts no bonus words.
Judgement Judge(const std::string& word, const LevelData& level, const LevelSaveData& state,
                const std::unordered_set<std::string>& allWords, bool firstLevelTutorial);

// The next letter a hint reveals for word: its index, or -1 when every letter already shows.
int NextHintIndex(const std::string& word, const LevelSaveData& state);

// Paying a letters hint, decided only once there is a letter to reveal.
enum class HintPayment { NothingToReveal, Shortage, FreeUse, Coins };
HintPayment PayLettersHint(bool canReveal, int freeUses, int coins, int price);

// A run of wrong words.
enum class ErrorReaction { None, WatchAdOffer, ShakeHint };
struct ErrorState {
	int errorCount = 0;
	// Settings: errors per reaction, ads offered in all, per level.
	int everyErrors = 3;
	int maxAdsTotal = 5;
	int maxAdsPerLevel = 1;
	int passedQuoteLevel = 0;
	bool showWatchAdFlag = false;
	bool normalMode = true;
	bool rewardAdReady = false;
	int coins = 0;
	bool hasFreeTool = false;
	int tipWatchAdTotal = 0;
	int tipWatchAdCurrent = 0;
	int tipWatchAdCurrentSum = 0;
};
// None for errors per reaction of 0 or less.
ErrorReaction ReactToContinousError(const ErrorState& state);

// The coins a completion pays for its category: a first completion of a category's last level,
// except the very last quote level, pays rewardPerCategory; anything else pays none.
int CategoryGift(const LevelData& level, bool isFirstCompleted, int maxLevelNumber, int rewardPerCategory);

} // namespace QuotesRules

} // namespace Gridwell
