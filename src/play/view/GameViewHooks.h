#pragma once

#include "data/profile/FirebaseEntity.h"
#include "platform/base/DateTime.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Gridwell {

class ActiveLevel;
class IGamePlay;

// What the game screen, its views and the reward-collection popup need of the layers above them: the
// game controller's registry and counters, the top bar and its coin counter, the ad layer's banner and
// the cloud record. The composition fills every slot before the first frame; a missing slot is skipped
// (and its read gives the neutral answer noted with it).
struct GameViewHooks {
	// The game sources in registration order (normal, daily, quotes); empty when unset.
	static inline std::function<std::vector<IGamePlay*>()> Games;
	// The level of the source in play, or none.
	static inline std::function<std::shared_ptr<ActiveLevel>()> CurrentActiveLevel;
	// The day of the daily puzzle being played; none when unset.
	static inline std::function<std::optional<Engine::DateTime>()> DailyPuzzleDate;
	// After a cloud merge: the daily source, when set up for today's internet date, reads the merged profile again.
	static inline std::function<void()> ReInitialDailyPuzzleAfterMerge;
	// Names the source in play for the rest of the game.
	static inline std::function<void(IGamePlay*)> SetGamePlay;
	// The coin counter of the top bar; counts up from the number shown when asked to animate.
	static inline std::function<void(int coins, bool playAnimation)> SetCoinsText;
	// The top bar's buttons take no input while disabled; setFirstIndex puts the bar behind the page.
	static inline std::function<void(bool isDisable, bool setFirstIndex)> DisableTopButton;
	// Credits through the game controller, which logs each change and raises its events.
	static inline std::function<void(int coins, bool renewToUI, bool playAudio)> GiveCoins;
	static inline std::function<void(const std::string& toolType, int count)> SetFreeToolTimes;
	// Takes a tool's price through the game controller, which logs it; false (and nothing taken) when the
	// player has fewer coins or the slot is unset.
	static inline std::function<bool(int coins, const std::string& reason)> SpendCoins;
	static inline std::function<void(int score)> AddScore;
	static inline std::function<void(int passedLevel)> SetPassedLevel;
	// The daily source's score of the day in play; 0 when unset.
	static inline std::function<int()> DailyPuzzleScore;
	// Where a finished level's word list is copied for the level-complete page; none when unset.
	static inline std::function<Engine::GameObject*()> LevelCompletePageWordsContainer;
	// Patches the player's cloud record on a worker.
	static inline std::function<void(const Pelkan::FirebaseEntity&)> UpdateGameData;
	// Refreshes the player's pending theme at every level start.
	static inline std::function<void()> RenewThemeContext;
	// The banner's height in pixels; 0 when unset.
	static inline std::function<float()> BannerHeightInPixels;
	// The level start's offer of a waiting cloud-or-local choice: queues it unless it is already up or
	// queued; true while a choice waits (the level start then offers nothing else); false when unset.
	static inline std::function<bool()> OfferCloudChoice;
	// The gift-package offer of a level start: whether one may pop up by itself, and the pop-up
	// (isClick, autoTrigger), true when queued; false when unset.
	static inline std::function<bool()> EnableShowGiftPackage;
	static inline std::function<bool(bool isClick, bool autoTrigger)> ShowGiftPackage;
	// The piggy bank's offer of a level start when nothing else was offered; true when queued; unset: none.
	static inline std::function<bool(const ActiveLevel* level)> PiggyBankCheckPopup;
	// Shows the tournament's cup when it may show for the level, else hides it; whether it shows. Unset: the
	// cup stays as it is and counts as hidden.
	static inline std::function<bool(Engine::GameObject* cup, const ActiveLevel* level)> ShowCup;
	// The cup's icon, where its stars land (none: the cup itself); its count up by the point a landed star
	// brings; its refresh from the tournament. Unset: the cup is left as it is.
	static inline std::function<Engine::GameObject*(Engine::GameObject* cup)> CupIcon;
	static inline std::function<void(Engine::GameObject* cup)> CupScoreIncrease;
	static inline std::function<void(Engine::GameObject* cup)> CupRenew;
	// Shows the quest button when it may show for the level, else hides it; whether it shows. Unset: the
	// button stays as it is and counts as hidden.
	static inline std::function<bool(Engine::GameObject* button, const ActiveLevel* level)> ShowQuestButton;
	// Whether the last found word advanced a quest; false when unset.
	static inline std::function<bool()> QuestProgressChanged;
};

} // namespace Gridwell
