#pragma once

#include "app/hooks/AppHooks.h"
#include "core/framework/SingletonComponent.h"
#include "data/profile/FirebaseEntity.h"
#include "platform/base/Args.h"
#include "platform/base/DateTime.h"
#include "platform/routine/Routine.h"
#include "play/game/IGamePlay.h"
#include "play/sources/ActiveLevel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Gridwell {

class CrushGameNormalHandler;

// Written for a notification service outside the game.
struct PushServiceEntity {
	std::string LastQuitTime;
	std::optional<std::string> LastCollectDailyRewardTime;
	int PassedLevel = 0;
	int CurrentLevel = 0;
	int Coins = 0;
	int Score = 0;
	std::optional<std::string> TipAnswer;
};

// The scene singleton that owns the player's counters and the registry of game sources. Coins, score,
// passed level and free tools change only through its setters, which log each change and raise the
// events listeners rely on; coins and free tools never go below zero. Its start-up routine reads
// the level files of every source on the main thread and parses them on pool tasks, whose results
// come back through the dispatcher. Main thread only.
class GameController : public Pelkan::SingletonComponent<GameController> {
public:
	GameController();

	// Sources.
	// The source in play; the game screen replaces it when a level starts.
	IGamePlay* GamePlay = nullptr;
	bool HasDataWaitSynchronize = false;
	std::shared_ptr<Pelkan::FirebaseEntity> CloudInfo;
	// In registration order: normal, daily, quotes.
	std::vector<IGamePlay*> Games;
	CrushGameNormalHandler& MainGamePlay() const;
	const std::map<int, std::shared_ptr<LevelData>>& LevelDictionary() const;
	std::shared_ptr<ActiveLevel> CurrentActiveLevel() const;
	// Whether the source has no levels this run: its level files were missing, or failed to parse on the
	// worker and again on the main thread.
	bool HasNoLevels(const IGamePlay& source) const { return withoutLevels.contains(&source); }

	static constexpr const char* SaveId = "save_data_grid";
	static inline GameControllerHooks Hooks;

	// Counters, views on the profile.
	int Coins() const;
	void SetCoins(int value);
	int GameScore() const;
	void SetGameScore(int value);
	int PassedLevel() const;
	void SetPassedLevel(int value);
	int FreeShuffleTimes() const;
	void SetFreeShuffleTimes(int value);
	int FreeSearchTimes() const;
	void SetFreeSearchTimes(int value);
	int FreeLettersHintTimes() const;
	void SetFreeLettersHintTimes(int value);

	// Operations.
	// "GainScore" follows only for a positive amount.
	void AddScore(int addScore);
	void GiveCoins(int coins, bool renewToUI, bool playAudio);
	// Takes a price only when the player has it all; false (logged) and nothing taken otherwise.
	bool SpendCoins(int coins, const std::string& reason);
	void RenewCoinToUI(bool playAnimination);
	int GetCurrentLevel() const;
	// A number above the level count gives the last level; none for numbers without a level.
	std::shared_ptr<LevelData> GetLevelDataByLevelNum(int levelNum) const;
	void SaveDataForPushService();

	// Start-up, in the driver's order.
	void AfterAwake();
	// Hands the game save record (or null) to every source; a source's exception reaches the caller.
	void LoadData();
	Engine::RoutineHandle Initial();
	// Asks the configured sites for their "date" header; the callback (if any) gets the first date
	// that parses, in local time, or none once every site failed. Returns at once.
	void GetInternetTime(std::function<void(std::optional<Engine::DateTime>)> completedAction);
	// The start-up answer: sets the profile's internet date and raises "GetInternetTimeScucess" with
	// the date, or an empty element when the sites failed.
	void OnGetInternetTime(std::optional<Engine::DateTime> time);

	static constexpr const char* _LogTag = "GameController";
	static constexpr int INTERNET_TIME_TIMEOUT_SECONDS = 3;

protected:
	void Update() override;
	void OnApplicationPause(bool paused) override;
	void OnDestroy() override;

private:
	Engine::Routine StartUp();
	Engine::Routine RequestInternetTime(std::function<void(std::optional<Engine::DateTime>)> completedAction);
	Engine::Routine RepeatPlay(int coins);
	void OnCheckMyInfo(const Engine::Args& data);
	void OnLevelPackLoaded(std::shared_ptr<PackInfo> pack);
	void LoadLevels(IGamePlay& source);
	void SetFreeTool(const char* key, int value);
	static std::string Label(const IGamePlay& source);

	std::set<const IGamePlay*> withoutLevels;
};

} // namespace Gridwell
