/*
 * Keeps the player's weekly score, completed level counts and per-day histories, and converts them
 * to and from one comma-separated save text. LoadData restores the fields that ToString writes,
 * then CheckUserContext moves the score to the current week if the saved one has passed. After
 * Initial has registered the two handlers, game events update the weekly counters and the history
 * entry of the day. Days are UTC dates and a week begins on Sunday.
 */
#include "core/framework/EventManager.h"
#include "core/framework/Log.h"
#include "data/profile/UserInfo.h"
#include "platform/base/Format.h"

#include <stdexcept>

namespace Gridwell {

using Engine::DateTime;
namespace Format = Engine::Format;
using Pelkan::Log;
using GameContext1 = UserInfo::GameContext1;

namespace {

// Gives date:count pairs joined by "|", oldest first because the map is sorted by date.
// ReadHistory splits on the same two separators.
std::string HistoryText(const std::map<DateTime, int>& history) {
	std::vector<std::string> entries;
	for (const auto& [date, count] : history)
		entries.push_back(Format::DateText(date) + ":" + std::to_string(count));
	return Format::Join(entries, "|");
}

// Entries older than a month are dropped, so each load trims the history.
void ReadHistory(const std::string& text, std::map<DateTime, int>& history) {
	// The limit itself is kept: on 15 May an entry of 15 April stays and one of 14 April is
	// dropped.
	DateTime oldest = GameContext1::Today().AddMonths(-1);
	for (const auto& entry : Format::Split(text, '|')) {
		auto parts = Format::Split(entry, ':', true);
		if (parts.size() != 2)
			continue;
		auto date = Format::ParseDateTime(parts[0]);
		auto count = Format::ParseInt(parts[1]);
		// Unreadable entries are skipped singly. For a repeated date the last count wins, and
		// dates already in the map but not in the text remain.
		if (date && count && *date >= oldest)
			history[*date] = *count;
	}
}

} // namespace

// Cutting off the time gives all events of one UTC day the same history key.
DateTime GameContext1::Today() {
	return DateTime::UtcNow().Date();
}

bool GameContext1::IsResetDataInToday() {
	return Today().DayOfWeek() == 0;
}

void GameContext1::Initial() {
	auto& events = Pelkan::EventManager::Instance();
	events.RegisterEventHandler("GainScore", Engine::MakeDelegate(this, &GameContext1::OnGainScore));
	events.RegisterEventHandler("LevelCompelted", Engine::MakeDelegate(this, &GameContext1::OnLevelCompelted));
}

void GameContext1::LoadData(const std::string& data) {
	Log::Info(_LogTag, "游戏存档数据:" + data);
	try {
		// Fields are read by position, in the order ToString writes them. Six are required, and
		// the seventh, the daily puzzle numbers, may be absent.
		auto parts = Format::Split(data, ',', true);
		if (parts.size() < 6) {
			Log::Error(_LogTag, "无法识别的游戏存档数据:" + data);
			return;
		}
		// A field that is not a number, or is negative, leaves the current value: "12" gives 12,
		// while "-5" changes nothing.
		auto counter = [](const std::string& text, int current) {
			auto value = Format::ParseInt(text);
			return value && *value >= 0 ? *value : current;
		};
		scoreInThisWeek = counter(parts[0], scoreInThisWeek);
		completedLevelsInThisWeek = counter(parts[1], completedLevelsInThisWeek);
		firstDailypuzzleLevelNumber = counter(parts[3], firstDailypuzzleLevelNumber);
		if (auto begin = Format::ParseDateTime(parts[2]))
			calculateScoreBeginTime = *begin;
		if (!parts[4].empty())
			ReadHistory(parts[4], historyScore);
		if (!parts[5].empty())
			ReadHistory(parts[5], historyCompletedLevels);
		if (parts.size() >= 7 && !parts[6].empty()) {
			for (const auto& entry : Format::Split(parts[6], '|')) {
				// Unlike a bad history entry, a bad number here ends the load through the catch
				// below.
				auto number = Format::ParseInt(entry);
				if (!number)
					throw std::invalid_argument("daily puzzle entry is not a number: " + entry);
				dailyPuzzleHistory.insert(*number);
			}
		}
		// Has to follow the reading of the begin date, which decides whether the loaded score
		// still belongs to this week.
		CheckUserContext();
		Log::Info(_LogTag, Format::Fill("本周完成关卡数:{0},本周分数:{1},计分起始日期:{2}", completedLevelsInThisWeek,
		                                scoreInThisWeek, Format::DateText(calculateScoreBeginTime)));
	} catch (const std::exception& error) {
		Log::Error(_LogTag, Format::Fill("加载游戏存档数据异常:{0}", std::string(error.what())));
	}
}

void GameContext1::CheckUserContext() {
	DateTime today = Today();
	int weekday = today.DayOfWeek();
	if (weekday == 0) {
		// Once the begin date is today, further calls on the same Sunday leave the score alone.
		if (calculateScoreBeginTime < today) {
			Log::Info(_LogTag, "今天周日,重置本周累计分数");
			scoreInThisWeek = 0;
			calculateScoreBeginTime = today;
		}
		return;
	}
	// Goes back to the Sunday that opened this week: on Wednesday 17 June 2020 the weekday is 3,
	// giving 14 June. A begin date of 10 June then resets the score, one of 14 June does not.
	DateTime sunday = today.AddDays(-weekday);
	if (calculateScoreBeginTime < sunday) {
		Log::Info(_LogTag, "当前计分起始日期为:" + Format::DateText(calculateScoreBeginTime) + ",早于" +
		                       Format::DateText(sunday) + ",需要重置");
		scoreInThisWeek = 0;
		calculateScoreBeginTime = sunday;
	}
}

// The field order is the save format, so a change here needs the same change in LoadData's
// indexes.
std::string GameContext1::ToString() const {
	std::vector<std::string> daily;
	for (int number : dailyPuzzleHistory)
		daily.push_back(std::to_string(number));
	return Format::Fill("{0},{1},{2},{3},{4},{5},{6}", scoreInThisWeek, completedLevelsInThisWeek,
	                    Format::DateText(calculateScoreBeginTime), firstDailypuzzleLevelNumber,
	                    HistoryText(historyScore), HistoryText(historyCompletedLevels), Format::Join(daily, "|"));
}

void GameContext1::OnGainScore(const Engine::Args& data) {
	// Runs before the points are added, so the first gain of a new week counts from zero instead
	// of being wiped with the old score.
	CheckUserContext();
	int points = Engine::ArgOr<int>(data, 0, 0);
	scoreInThisWeek += points;
	// A day without an entry starts at zero, as the map's index operator creates it.
	historyScore[Today()] += points;
	Log::Info(_LogTag, Format::Fill("本周分数:{0}", scoreInThisWeek));
}

void GameContext1::OnLevelCompelted(const Engine::Args& data) {
	// Only an event whose argument at index 1 is true counts; a missing one is taken as false.
	if (Engine::ArgOr<bool>(data, 1, false)) {
		completedLevelsInCurrentSession++;
		completedLevelsInThisWeek++;
		historyCompletedLevels[Today()]++;
	}
	Log::Info(_LogTag, Format::Fill("本周完成关卡数:{0},当前会话完成关卡数:{1}", completedLevelsInThisWeek,
	                                completedLevelsInCurrentSession));
}

} // namespace Gridwell
