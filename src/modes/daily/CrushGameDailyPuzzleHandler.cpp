#include "modes/daily/CrushGameDailyPuzzleHandler.h"

#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"
#include "play/game/ExtensionMethod.h"
#include "play/sources/ChapterFile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Gridwell {

using Pelkan::Log;

namespace {

// The integer after the '_' of a file name; names without one sort last, by name.
int FileNumber(const std::string& name) {
	size_t underscore = name.rfind('_');
	if (underscore == std::string::npos) {
		return INT32_MAX;
	}
	return Engine::Format::ParseInt(name.substr(underscore + 1)).value_or(INT32_MAX);
}

} // namespace

int CrushGameDailyPuzzleHandler::DayKey(const Engine::DateTime& date) {
	Engine::TimeSpan span = date.Date() - ConfigHelper::Instance().DailyPuzzleLevelBeginDate.Date();
	return static_cast<int>(std::floor(span.TotalDays())) + 1;
}

std::optional<IGamePlay::LevelFiles> CrushGameDailyPuzzleHandler::ReadLevelFiles() {
	LevelFiles files = ChapterFile::LoadTextResources(ResPath::DailyChallengeLevelDataDir);
	if (files.empty()) {
		return std::nullopt;
	}
	return files;
}

std::vector<std::shared_ptr<LevelData>> CrushGameDailyPuzzleHandler::ParseLevels(const LevelFiles& files) {
	std::vector<std::pair<std::string, const std::string*>> ordered;
	for (const auto& [name, text] : files) {
		ordered.emplace_back(name, &text);
	}
	std::stable_sort(ordered.begin(), ordered.end(),
	                 [](const auto& a, const auto& b) { return FileNumber(a.first) < FileNumber(b.first); });
	std::vector<std::shared_ptr<LevelData>> parsed;
	for (const auto& [name, text] : ordered) {
		try {
			for (const LevelFileInfo& category : ChapterFile::Parse(*text)) {
				for (const DestionEntity2& record : category.l) {
					auto level = std::make_shared<LevelData>(record);
					level->GameLevelNumber = static_cast<int>(parsed.size()) + 1;
					parsed.push_back(std::move(level));
				}
			}
		} catch (const ChapterFileError&) {
			Pelkan::EventLog::Instance().ReportException(_LogTag, "Daily level file " + name + " was skipped",
			                                             std::current_exception());
		}
	}
	return parsed;
}

bool CrushGameDailyPuzzleHandler::LoadLevelData(const LevelFiles& files) {
	try {
		auto parsed = std::make_shared<std::vector<std::shared_ptr<LevelData>>>(ParseLevels(files));
		Pelkan::InvokeOnMainThread::Action([this, parsed] { TakeLevels(std::move(*parsed)); });
		return true;
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "加载[Crush]关卡数据", std::current_exception());
		return false;
	}
}

void CrushGameDailyPuzzleHandler::TakeLevels(std::vector<std::shared_ptr<LevelData>> parsed) {
	levels = std::move(parsed);
	loadLevelsCompleted = true;
	if (isInitialized) {
		SelectDayLevel();
	}
	if (loadLevelsCompletedAction) {
		loadLevelsCompletedAction();
	}
}

void CrushGameDailyPuzzleHandler::InitialDate(const Engine::DateTime& date) {
	currentDate = date.Date();
	if (!loadLevelsCompleted) {
		std::optional<LevelFiles> files = ReadLevelFiles();
		levels = files ? ParseLevels(*files) : std::vector<std::shared_ptr<LevelData>>{};
		loadLevelsCompleted = true;
	}
	isInitialized = true;
	SelectDayLevel();
	if (dayLevel) {
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::DailyPuzzleInitialSuccess());
	} else {
		Log::Error(_LogTag, "No daily level for " + Engine::Format::DateText(currentDate) + ".");
	}
}

void CrushGameDailyPuzzleHandler::SelectDayLevel() {
	dayLevel.reset();
	const int key = DayKey(currentDate);
	const int total = ConfigHelper::Instance().DailyPuzzleTotalLevel();
	if (key < 1 || total <= 0) {
		return;
	}
	const size_t index = static_cast<size_t>((key - 1) % total);
	if (index < levels.size()) {
		dayLevel = levels[index];
	}
}

bool CrushGameDailyPuzzleHandler::HasCompleted(const Engine::DateTime& date) const {
	return UserInfo::Instance().GameContext().DailyPuzzleHistory().contains(DayKey(date));
}

std::shared_ptr<ActiveLevel> CrushGameDailyPuzzleHandler::GetActiveLevel(const std::shared_ptr<LevelData>& levelData) {
	if (!levelData) {
		return nullptr;
	}
	if (currentActiveLevel && currentActiveLevel->levelSaveData && currentActiveLevel->levelData == levelData) {
		return currentActiveLevel;
	}
	auto level = std::make_shared<ActiveLevel>(Category(), Mode());
	level->levelData = levelData;
	level->levelSaveData = std::make_shared<LevelSaveData>(*levelData);
	return level;
}

void CrushGameDailyPuzzleHandler::SetNextLevelIndices() {
	if (isInitialized) {
		SelectDayLevel();
	}
}

const std::vector<std::shared_ptr<PackInfo>>& CrushGameDailyPuzzleHandler::GetAllLevelData() {
	throw std::logic_error("The daily puzzle has no chapters.");
}

std::string CrushGameDailyPuzzleHandler::GetCategoryName(const LevelData&) {
	throw std::logic_error("The daily puzzle has no categories.");
}

int CrushGameDailyPuzzleHandler::GetCurrentLevel() {
	throw std::logic_error("The daily puzzle has no current level.");
}

void CrushGameDailyPuzzleHandler::ResetForTests() {
	isInitialized = false;
	currentDate = Engine::DateTime();
	levels.clear();
	dayLevel.reset();
	currentActiveLevel.reset();
	loadLevelsCompleted = false;
	loadLevelsCompletedAction = nullptr;
	afterLoadLevelPackN.Clear();
	gameView = nullptr;
}

} // namespace Gridwell
