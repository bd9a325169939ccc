#pragma once

#include "data/profile/GuidContext.h"
#include "data/profile/QuestEntity.h"
#include "data/profile/ThemeContext.h"
#include "data/profile/ToolContext.h"
#include "data/profile/UserInfoBase.h"
#include "data/save/ISaveable.h"
#include "platform/base/Args.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Gridwell {

// The player profile: one process-wide object, created with its defaults on first use and
// never replaced. Every subsystem reads and writes it in place on the main thread; it is
// saved as the record "UserInfo" of the save store and read back once at start-up.
class UserInfo : public Pelkan::Model::UserInfoBase, public Pelkan::ISaveable {
public:
	// The player's score of the current week and the completion histories of the last month.
	// Weeks and days are UTC and begin on Sunday. Saved as one comma-separated line.
	class GameContext1 {
	public:
		// Registers the "GainScore" and "LevelCompelted" handlers; called once by the profile.
		void Initial();
		// Fills the context from its saved line; an unusable line logs and changes nothing more.
		void LoadData(const std::string& data);
		// The weekly reset: only the week's score and its begin date change.
		void CheckUserContext();
		std::string ToString() const;
		static Engine::DateTime Today();
		static bool IsResetDataInToday();

		int FirstDailypuzzleLevelNumber() const { return firstDailypuzzleLevelNumber; }
		void SetFirstDailypuzzleLevelNumber(int v) { firstDailypuzzleLevelNumber = v; }
		int ScoreInThisWeek() const { return scoreInThisWeek; }
		void SetScoreInThisWeek(int v) { scoreInThisWeek = v; }
		int CompletedLevelsInThisWeek() const { return completedLevelsInThisWeek; }
		void SetCompletedLevelsInThisWeek(int v) { completedLevelsInThisWeek = v; }
		const Engine::DateTime& CalculateScoreBeginTime() const { return calculateScoreBeginTime; }
		void SetCalculateScoreBeginTime(Engine::DateTime v) { calculateScoreBeginTime = v; }
		int CompletedLevelsInCurrentSession() const { return completedLevelsInCurrentSession; }
		void SetCompletedLevelsInCurrentSession(int v) { completedLevelsInCurrentSession = v; }
		std::map<Engine::DateTime, int>& HistoryScore() { return historyScore; }
		const std::map<Engine::DateTime, int>& HistoryScore() const { return historyScore; }
		std::map<Engine::DateTime, int>& HistoryCompletedLevels() { return historyCompletedLevels; }
		const std::map<Engine::DateTime, int>& HistoryCompletedLevels() const { return historyCompletedLevels; }
		std::set<int>& DailyPuzzleHistory() { return dailyPuzzleHistory; }
		const std::set<int>& DailyPuzzleHistory() const { return dailyPuzzleHistory; }

		static constexpr const char* _LogTag = "GameContext";

		void OnGainScore(const Engine::Args& data);
		void OnLevelCompelted(const Engine::Args& data);

	private:
		int firstDailypuzzleLevelNumber = 0;
		int scoreInThisWeek = 0;
		int completedLevelsInThisWeek = 0;
		Engine::DateTime calculateScoreBeginTime = Engine::DateTime::MinValue();
		int completedLevelsInCurrentSession = 0;
		std::map<Engine::DateTime, int> historyScore;
		std::map<Engine::DateTime, int> historyCompletedLevels;
		std::set<int> dailyPuzzleHistory;
	};

	static UserInfo& Instance();

	// Save store.
	std::string SaveId() const override { return "UserInfo"; }
	nlohmann::ordered_json GetSaveData() override;
	// True when the record had at least one member. Broken members fall back to their defaults.
	bool ParseData(const nlohmann::ordered_json& dic);
	// Registers with the save store and loads the profile; called once at start-up.
	void Initial();
	// The account switch: takes the progress of a fresh profile and saves.
	void ResetUserInfo(const UserInfo& newInfo);
	void ResetShowIntertistialTime();

	// Switches and game counters.
	bool IsMusicOn() const { return isMusicOn; }
	void SetIsMusicOn(bool v) { isMusicOn = v; }
	bool IsSoundOn() const { return isSoundOn; }
	void SetIsSoundOn(bool v) { isSoundOn = v; }
	bool IsNotificationOn() const { return isNotificationOn; }
	void SetIsNotificationOn(bool v) { isNotificationOn = v; }
	int PassedQuoteLevelNum() const { return passedQuoteLevelNum; }
	void SetPassedQuoteLevelNum(int v) { passedQuoteLevelNum = v; }
	const std::optional<Engine::DateTime>& LastGetDailyRewardDate() const { return lastGetDailyRewardDate; }
	void SetLastGetDailyRewardDate(std::optional<Engine::DateTime> v) { lastGetDailyRewardDate = v; }
	// Every live quest; the quests manager adds and removes them, the profile saves them under "Quests".
	std::vector<Pelkan::Model::QuestEntity> Quests;
	bool CheckUserData() const { return checkUserData; }
	void SetCheckUserData(bool v) { checkUserData = v; }
	int WatchRewardAdTimes() const { return watchRewardAdTimes; }
	void SetWatchRewardAdTimes(int v) { watchRewardAdTimes = v; }
	bool HasPurchaseVip = false;
	const Engine::DateTime& LastShowRewardAdTime() const { return lastShowRewardAdTime; }
	void SetLastShowRewardAdTime(Engine::DateTime v) { lastShowRewardAdTime = v; }
	std::optional<Engine::DateTime> NetDate;
	const Engine::DateTime& LastShowInterstitalAdTime() const { return lastShowInterstitalAdTime; }
	void SetLastShowInterstitalAdTime(Engine::DateTime v) { lastShowInterstitalAdTime = v; }

	// Nested contexts.
	GameContext1& GameContext() { return gameContext; }
	const GameContext1& GameContext() const { return gameContext; }
	Gridwell::ToolContext& ToolContext() { return toolContext; }
	const Gridwell::ToolContext& ToolContext() const { return toolContext; }
	void SetToolContext(const Gridwell::ToolContext& v) { toolContext = v; }
	Gridwell::ThemeContext& ThemeContext() { return themeContext; }
	void SetThemeContext(const Gridwell::ThemeContext& v) { themeContext = v; }
	Gridwell::GuidContext& GuidContext() { return guidContext; }
	const Gridwell::GuidContext& GuidContext() const { return guidContext; }
	void SetGuidContext(const Gridwell::GuidContext& v) { guidContext = v; }

	static constexpr const char* _LogTag = "UserInfo";

protected:
	std::string LogTag() const override { return _LogTag; }

private:
	void ReadNestedRecords(const nlohmann::ordered_json& dic);
	// Replaces the record when its JSON text parses; a broken text gives the default and a report.
	template <class Record>
	bool ReadNestedRecord(const nlohmann::ordered_json& dic, const char* key, Record& record);
	void ReadCounters(const nlohmann::ordered_json& dic, std::vector<std::string>& unusable);

	bool isMusicOn = true;
	bool isSoundOn = true;
	bool isNotificationOn = true;
	int passedQuoteLevelNum = 0;
	std::optional<Engine::DateTime> lastGetDailyRewardDate;
	bool checkUserData = false;
	int watchRewardAdTimes = 0;
	Engine::DateTime lastShowRewardAdTime = Engine::DateTime::MinValue();
	Engine::DateTime lastShowInterstitalAdTime = Engine::DateTime::MinValue();
	GameContext1 gameContext;
	Gridwell::ToolContext toolContext;
	Gridwell::ThemeContext themeContext;
	Gridwell::GuidContext guidContext;
};

} // namespace Gridwell
