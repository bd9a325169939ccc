/*
 * Gives each calendar day a level number counted from a configured first day, and serves that
 * day's level from parsed chapter files. At start-up ReadLevelFiles and LoadLevelData prepare a
 * catalogue that TakeCatalogue installs on the main thread; InitialDate selects the day and loads
 * by itself when no such parse is pending. GetNextLevel and GetActiveLevel then turn the day into
 * a playable level. Finished days are stored as their numbers in the player's history, while an
 * unfinished board is carried by _BackupLevelData and the save record.
 */
#include "modes/daily/CrushGameDailyPuzzleHandler.h"

#include "core/framework/EventId.h"
#include "core/framework/EventLog.h"
#include "core/framework/EventManager.h"
#include "core/framework/ExtensionHelper.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"
#include "play/game/ExtensionMethod.h"
#include "play/sources/ChapterFile.h"
#include "play/sources/LevelCatalogue.h"
#include "play/sources/LevelSourceKit.h"
#include "play/view/GameBase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace Gridwell {

using Json = nlohmann::ordered_json;
using Engine::DateTime;
using Engine::Format::Fill;
using Pelkan::Log;
namespace Kit = LevelSourceKit;

namespace {

// The integer after the single '_' of a file name; any other name sorts as -1.
int SortIndex(const std::string& name) {
	// For example "a_12" gives 12, while "a_b_3" with two underscores and "a_x" without a number
	// both give -1.
	if (std::count(name.begin(), name.end(), '_') != 1) {
		return -1;
	}
	return Engine::Format::ParseInt(name.substr(name.find('_') + 1)).value_or(-1);
}

std::set<int>& History() {
	// This is a reference into the player's game context, so an insert or erase through it changes
	// the player's record directly.
	return UserInfo::Instance().GameContext().DailyPuzzleHistory();
}

DateTime Today() {
	const std::optional<DateTime>& net = UserInfo::Instance().NetDate;
	// The network date wins once it is known; until then the day comes from CommHelper.
	return net ? net->Date() : CommHelper::Today().Date();
}

std::string MonthText(const DateTime& date) {
	// The first seven characters of the date text serve as the month key, and LoadData accepts
	// only a stored month of that length.
	return Engine::Format::DateText(date).substr(0, 7);
}

bool HasBoard(const std::shared_ptr<LevelSaveData>& state) {
	// A state without a board of at least one row and column cannot be resumed; loading and
	// restoring both test for it here.
	return state && state->boardData && state->boardData->rows > 0 && state->boardData->cols > 0;
}

} // namespace

DateTime CrushGameDailyPuzzleHandler::LevelBeginDate() {
	return ConfigHelper::Instance().DailyPuzzleLevelBeginDate;
}

int CrushGameDailyPuzzleHandler::GetKey(const DateTime& date) {
	// Both dates are cut to whole days, so the time of day has no effect. The begin date gets 1,
	// the day after it 2 and the day before it 0.
	const Engine::TimeSpan span = date.Date() - LevelBeginDate().Date();
	return static_cast<int>(std::trunc(span.TotalDays())) + 1;
}

const std::set<int>& CrushGameDailyPuzzleHandler::HistoryRecords() const {
	return History();
}

std::optional<IGamePlay::LevelFiles> CrushGameDailyPuzzleHandler::ReadFiles() {
	return Kit::ReadDataFolder(_LogTag, ResPath::DailyChallengeLevelDataDir);
}

std::optional<IGamePlay::LevelFiles> CrushGameDailyPuzzleHandler::ReadLevelFiles() {
	std::optional<LevelFiles> files = ReadFiles();
	// Stays false when the files could not be read, which leaves InitialDate free to try on its
	// own. After a successful read, an action queued by LoadLevelData clears it.
	parsePending = files.has_value();
	return files;
}

// Fills a local catalogue and changes no member, so a start-up load can run it away from the main
// thread while the handler is in use.
std::optional<CrushGameDailyPuzzleHandler::Catalogue> CrushGameDailyPuzzleHandler::Parse(const LevelFiles& files) {
	try {
		const auto start = std::chrono::steady_clock::now();
		std::vector<std::string> names;
		for (const auto& [name, text] : files) {
			names.push_back(name);
		}
		// Sorts by number, so "a_10" follows "a_9" instead of preceding it as text would; names
		// with equal numbers keep their order from the file collection.
		std::stable_sort(names.begin(), names.end(),
		                 [](const std::string& a, const std::string& b) { return SortIndex(a) < SortIndex(b); });
		Catalogue catalogue;
		int categoryCount = 0;
		int levelCount = 0;
		for (const std::string& name : names) {
			const std::string& text = files.at(name);
			// A broken file costs only itself: it takes no position.
			std::optional<std::vector<LevelFileInfo>> parsed =
			    Kit::ParseFile<ChapterFileError>(_LogTag, name, &text, [&text] { return ChapterFile::Parse(text); });
			if (!parsed) {
				continue;
			}
			const std::vector<LevelFileInfo>& entries = *parsed;
			auto pack = std::make_shared<PackInfo>();
			pack->PackName = name;
			pack->PackageIndex = static_cast<int>(catalogue.packs.size());
			int packLevels = 0;
			for (size_t c = 0; c < entries.size(); ++c) {
				// The category count runs on across files, while the category index and the pack's
				// level count restart in each one. If the first file holds categories of 3 and 2
				// levels, the first level of the second category gets CategoryNumber 2,
				// CategoryIndex 1, PackLevelNumber 4 and CategoryLevelNumber 1.
				++categoryCount;
				CategoryInfo category;
				category.DisplayName = entries[c].a;
				const std::vector<DestionEntity2>& records = entries[c].l;
				for (size_t l = 0; l < records.size(); ++l) {
					LevelData level(records[l]);
					level.PackIndex = pack->PackageIndex;
					level.CategoryNumber = categoryCount;
					level.CategoryIndex = static_cast<int>(c);
					level.LevelIndex = static_cast<int>(l);
					// The number comes from the file's record and not from its position; it is
					// what a day's key is matched against.
					level.GameLevelNumber = records[l].m;
					level.PackLevelNumber = ++packLevels;
					level.CategoryLevelNumber = static_cast<int>(l) + 1;
					level.IsLastLevelInCategory = l + 1 == records.size();
					category.LevelDatas.push_back(std::move(level));
				}
				pack->CategoryInfos.push_back(std::move(category));
			}
			levelCount += packLevels;
			// A later level with the same number replaces the earlier one.
			Kit::IndexLevels(catalogue.levels, pack);
			Kit::SetLevelRange(*pack);
			Log::Info(_LogTag, Fill("第{0}章节:{1}小节,{2}关卡", catalogue.packs.size() + 1, pack->CategoryInfos.size(),
			                        packLevels));
			catalogue.packs.push_back(std::move(pack));
		}
		Kit::LogTotals(_LogTag, catalogue.packs.size(), categoryCount, levelCount, start);
		return catalogue;
	} catch (...) {
		// An exception that gets this far drops the whole catalogue, including the packs already
		// parsed.
		Kit::ReportLoadFailure(_LogTag, "Crush");
		return std::nullopt;
	}
}

// Parses on the calling thread but leaves every member change to actions run on the main thread. A
// true result therefore means the catalogue was parsed, not that it is already installed.
bool CrushGameDailyPuzzleHandler::LoadLevelData(const LevelFiles& files) {
	std::optional<Catalogue> parsed = Parse(files);
	if (!parsed) {
		// A failed parse no longer holds InitialDate back from loading on its own.
		Pelkan::InvokeOnMainThread::Action([this] { parsePending = false; });
		return false;
	}
	// Shared ownership keeps the catalogue alive for the queued action after this call has
	// returned.
	auto catalogue = std::make_shared<Catalogue>(std::move(*parsed));
	Pelkan::InvokeOnMainThread::Action([this, catalogue] { TakeCatalogue(std::move(*catalogue)); });
	return true;
}

void CrushGameDailyPuzzleHandler::TakeCatalogue(Catalogue catalogue) {
	PackInfos = std::move(catalogue.packs);
	LevelDictionary = std::move(catalogue.levels);
	// Forces MaxLevelNumber to look the value up again in the new packs.
	_MaxLevelNumber = -1;
	parsePending = false;
	// The day prepared before this catalogue arrived reads its level from this one.
	if (_SetOverflowLevelData) {
		// Replacing the dictionary dropped the keys added earlier, so they are mapped again around
		// the same base day.
		ExtendOverflow(overflowBaseKey);
	}
	for (const std::shared_ptr<PackInfo>& pack : PackInfos) {
		afterLoadLevelPackN.Invoke(pack);
	}
	// Set after the pack callbacks but before the completion action, so listeners of that action
	// already see the load as finished.
	loadLevelsCompleted = true;
	loadLevelsCompletedAction.Invoke();
}

// Reuses the levels in a cycle once the day numbers pass the configured total. With a total of 100
// and a base of 250, keys 151 to 750 are mapped: 251 takes level 51 and 300, whose remainder is 0,
// takes level 100. A base within the total needs no mapping, and a total of zero or less returns
// before it could be used as a divisor.
void CrushGameDailyPuzzleHandler::ExtendOverflow(int baseKey) {
	const int total = ConfigHelper::Instance().DailyPuzzleTotalLevel();
	if (baseKey <= total || total <= 0) {
		return;
	}
	Log::Info(_LogTag, "关卡数据扩展");
	auto map = [&](int key) {
		const int residue = key % total == 0 ? total : key % total;
		auto found = LevelDictionary.find(residue);
		if (found == LevelDictionary.end()) {
			return;
		}
		// The key shares the record, which then carries the key as its number.
		std::shared_ptr<LevelData> record = found->second;
		LevelDictionary[key] = record;
		record->GameLevelNumber = key;
	};
	// Covers the base day and the 99 before it; the next loop adds the 500 days after it.
	for (int k = baseKey; k > baseKey - 100; --k) {
		map(k);
	}
	for (int k = baseKey + 1; k <= baseKey + 500; ++k) {
		map(k);
	}
}

void CrushGameDailyPuzzleHandler::InitialDate(const DateTime& date) {
	currentDate = date.Date();
	Log::Info(_LogTag, "关卡起始日期:" + Engine::Format::DateText(LevelBeginDate()) +
	                       ",当前日期:" + Engine::Format::DateText(currentDate));
	// A running start-up parse will hand its catalogue over; a second parse here would only race it.
	if (PackInfos.empty() && !parsePending) {
		if (std::optional<LevelFiles> files = ReadFiles()) {
			if (std::optional<Catalogue> parsed = Parse(*files)) {
				PackInfos = std::move(parsed->packs);
				LevelDictionary = std::move(parsed->levels);
				_MaxLevelNumber = -1;
				loadLevelsCompleted = true;
			}
		}
	}
	// The mapping is made on the first call only and its base day is remembered, because
	// TakeCatalogue repeats it with that base when a catalogue arrives later.
	if (!_SetOverflowLevelData) {
		_SetOverflowLevelData = true;
		overflowBaseKey = GetKey(currentDate);
		ExtendOverflow(overflowBaseKey);
	}
	SetNextLevelIndices();
	isInitialized = true;
	const int key = GetKey(currentDate);
	// The handler counts as initialized whether or not the day has a level, but the success event
	// is sent only when it has one.
	if (LevelDictionary.contains(key)) {
		Pelkan::EventManager::Instance().SendEvent(Pelkan::EventId::DailyPuzzleInitialSuccess());
	} else {
		Log::Error(_LogTag, Fill("没有关卡[{0}]的数据", key));
	}
}

// Packs that are already loaded and the overflow mapping are kept, so this mainly moves the
// handler to another day.
void CrushGameDailyPuzzleHandler::ReInitial(const DateTime& date) {
	if (isInitialized) {
		Log::Info(_LogTag, "重新初始化");
		isInitialized = false;
	}
	InitialDate(date);
}

bool CrushGameDailyPuzzleHandler::HasCompleted(const DateTime& date) const {
	return History().contains(GetKey(date));
}

// A day is playable when the handler is initialized, the day is not in the history and the
// dictionary holds its number. The date may differ from the current one, so the calendar's other
// days can be asked about too.
bool CrushGameDailyPuzzleHandler::CanPlay(const DateTime& date) const {
	if (!isInitialized) {
		Log::Warn(_LogTag, "没有初始化");
		return false;
	}
	const std::string day = Engine::Format::DateText(date);
	if (HasCompleted(date)) {
		Log::DebugLog(_LogTag, day + "挑战任务已完成");
		return false;
	}
	const bool has = LevelDictionary.contains(GetKey(date));
	Log::DebugLog(_LogTag, std::string(has ? "有" : "无") + "[" + day + "]每日挑战关卡数据");
	return has;
}

bool CrushGameDailyPuzzleHandler::IsMilestonePaid(int starCount) const {
	// The set of paid star counts belongs to one month, so for a current date in any other month
	// nothing counts as paid.
	return paidMonth == MonthText(currentDate) && paidMilestones.contains(starCount);
}

void CrushGameDailyPuzzleHandler::MarkMilestonePaid(int starCount) {
	const std::string month = MonthText(currentDate);
	// The first payment in a different month discards the set of the month before, so the same
	// star counts can be paid again.
	if (paidMonth != month) {
		paidMonth = month;
		paidMilestones.clear();
	}
	paidMilestones.insert(starCount);
}

int CrushGameDailyPuzzleHandler::GetCurrentScore() const {
	return HasCompleted(currentDate) ? 1 : -1;
}

int CrushGameDailyPuzzleHandler::GetCurrentMonthScore() const {
	const int year = currentDate.Year();
	const int month = currentDate.Month();
	int score = 0;
	// Goes through the whole month of the current date; days not yet played are simply absent from
	// the history and add nothing.
	for (int day = 1; day <= DateTime::DaysInMonth(year, month); ++day) {
		score += HasCompleted(DateTime(year, month, day)) ? 1 : 0;
	}
	return score;
}

// Chooses the day to offer: today while it is unfinished, then the day of an unfinished backup if
// it lies in today's month, and otherwise today again. An uninitialized handler also answers
// today.
DateTime CrushGameDailyPuzzleHandler::GetCurrentPuzzleDate() const {
	const DateTime today = Today();
	DateTime chosen = today;
	if (!isInitialized) {
		Log::Error(_LogTag, "未初始化");
		return today;
	}
	if (!HasCompleted(today)) {
		Log::DebugLog(_LogTag, "今天未完成,直接使用今天作为挑战日期");
	} else if (_BackupLevelData && _BackupLevelData->LevelDatailData && !_BackupLevelData->LevelDatailData->completed) {
		// The inverse of GetKey: number 1 is the begin date itself, and with a begin date of 1
		// March number 32 is 1 April.
		const DateTime day = LevelBeginDate().Date().AddDays(_BackupLevelData->LevelNumber - 1);
		if (day.Year() == today.Year() && day.Month() == today.Month()) {
			chosen = day;
		} else {
			Log::DebugLog(_LogTag, "上次玩的日期与当前日期不处于同一月份,上次日期:" + Engine::Format::DateText(day) +
			                           ",当前日期:" + Engine::Format::DateText(today));
		}
	}
	Log::DebugLog(_LogTag, "当前挑战日期:" + Engine::Format::DateText(chosen));
	return chosen;
}

void CrushGameDailyPuzzleHandler::Reset() {
	if (!isInitialized) {
		Log::Error(_LogTag, "未初始化");
		return;
	}
	// Removing the day's number from the history makes HasCompleted false for it again.
	History().erase(GetKey(currentDate));
	if (currentActiveLevel) {
		currentActiveLevel->SetIsCompleted(false);
	}
	StarNum = 0;
	// Without the backup, neither GetCurrentPuzzleDate nor RestoreBackup can return to the board
	// saved earlier.
	_BackupLevelData.reset();
	Log::Info(_LogTag, "重置今日数据成功");
}

void CrushGameDailyPuzzleHandler::SetNextLevelIndices() {
	if (!isInitialized) {
		Log::Info(_LogTag, "未初始化");
		return;
	}
	Log::Info(_LogTag, "正在准备挑战关卡的数据");
	if (HasCompleted(currentDate)) {
		Log::Info(_LogTag, Engine::Format::DateText(currentDate) + "挑战任务已完成");
		return;
	}
	// Coming back to the day last played keeps its StarNum; a different day starts from zero and
	// becomes the last played one.
	if (currentDate == _LastPlayDate) {
		Log::Info(_LogTag, Fill("继续上次挑战关卡:{0}", GetKey(currentDate)));
		return;
	}
	Log::Info(_LogTag, Fill("当前挑战关卡:{0}", GetKey(currentDate)));
	StarNum = 0;
	_LastPlayDate = currentDate;
}

std::shared_ptr<LevelData> CrushGameDailyPuzzleHandler::GetNextLevel() {
	const int key = GetKey(currentDate);
	if (PackInfos.empty() || !LevelDictionary.contains(key)) {
		return nullptr;
	}
	auto& context = UserInfo::Instance().GameContext();
	const int first = context.FirstDailypuzzleLevelNumber();
	// The first day's number is remembered, so the same day gets level 1 again until some daily
	// puzzle is finished. If the player first opens day 40, that day uses level 1, while day 41
	// opened next uses its own level.
	if (History().empty() && (first == 0 || first == key)) {
		// Until one daily puzzle is finished, the player's first one is always daily level 1, the
		// level the first-daily tutorial is made for.
		Log::Info(_LogTag, "玩的首个每日挑战关卡使用第一关卡数据");
		if (first == 0) {
			context.SetFirstDailypuzzleLevelNumber(key);
		}
		auto levelOne = LevelDictionary.find(1);
		if (levelOne == LevelDictionary.end()) {
			Log::Error(_LogTag, "每日挑战不存在关卡[1]的数据");
			Pelkan::EventLog::Instance().Info(
			    CommHelper::CreateEventEntity(_LogTag, Pelkan::EventCategory::Exception, "每日挑战不存在关卡[1]的数据",
			                                  "", "关卡数据缺失", Pelkan::EventPriority::Normal));
			return nullptr;
		}
		// Stores a copy made with the day's key, so the entry for level 1 stays as it is and the
		// day's own level is replaced in the dictionary.
		LevelDictionary[key] = std::make_shared<LevelData>(levelOne->second->Clone(key));
	}
	return LevelDictionary[key];
}

void CrushGameDailyPuzzleHandler::RestoreBackup(const std::shared_ptr<ActiveLevel>& active) {
	ActiveLevel& level = *active;
	// A backup of another level, or one without a usable board, is left where it is and the fresh
	// state of the level stays in place.
	if (!_BackupLevelData || _BackupLevelData->LevelNumber != level.CurrentLevelNumber() ||
	    !HasBoard(_BackupLevelData->LevelDatailData)) {
		return;
	}
	const std::shared_ptr<LevelSaveData> saved = _BackupLevelData->LevelDatailData;
	Log::Info(_LogTag, Fill("有当前关卡[{0}]的数据,恢复数据", level.CurrentLevelNumber()));
	level.levelSaveData = saved;
	Log::Info(_LogTag, Fill("恢复的{0}*{1}", saved->boardData->rows, saved->boardData->cols));
	// A backup is used once; from here the active level holds the state, and
	// BackupMaxLevelPlayData can make the next backup from it.
	_BackupLevelData.reset();
	// A kept state with every word found is completed before the view shows its board.
	if (ExtensionMethod::CheckCompleted(level) && gameView) {
		gameView->CompleteLevel(active, false);
	}
}

std::shared_ptr<ActiveLevel> CrushGameDailyPuzzleHandler::GetActiveLevel(const std::shared_ptr<LevelData>& levelData) {
	if (!levelData) {
		return nullptr;
	}
	// Asking again for the level in play returns the same object, so its progress is not replaced
	// by a new state.
	if (currentActiveLevel && currentActiveLevel->levelSaveData &&
	    currentActiveLevel->CurrentLevelNumber() == levelData->GameLevelNumber) {
		return currentActiveLevel;
	}
	std::shared_ptr<ActiveLevel> level = LevelCatalogue::MakeActiveLevel(PackInfos, levelData, Category(), Mode());
	// The fresh state comes first, so the level has one even when RestoreBackup finds nothing that
	// fits.
	level->levelSaveData = std::make_shared<LevelSaveData>(*levelData);
	RestoreBackup(level);
	return level;
}

void CrushGameDailyPuzzleHandler::BackupMaxLevelPlayData() {
	if (!currentActiveLevel || !currentActiveLevel->levelSaveData) {
		return;
	}
	Log::Info(_LogTag, Fill("备份每日挑战关卡[{0}]数据", currentActiveLevel->CurrentLevelNumber()));
	// The backup shares the state with the active level instead of copying it, so later changes to
	// that state show in the backup too.
	_BackupLevelData = GameBackupData{currentActiveLevel->CurrentLevelNumber(), currentActiveLevel->levelSaveData};
}

void CrushGameDailyPuzzleHandler::PlayOver(const std::shared_ptr<ActiveLevel>& level) {
	Log::Info(_LogTag, Fill("{0}挑战关卡[{1}]完成", Engine::Format::DateText(currentDate),
	                        level ? level->CurrentLevelNumber() : 0));
	// The finished day is recorded by its date and not by the level's number; the level serves
	// only the log line and may be null. Recording the same day twice changes nothing, since the
	// history is a set.
	History().insert(GetKey(currentDate));
}

int CrushGameDailyPuzzleHandler::MaxLevelNumber() {
	// A negative value means not looked up yet. The number is taken from the last level of the
	// last category of the last pack, without a search for the highest one, and stays -1 if there
	// is no such level.
	if (_MaxLevelNumber < 0 && !PackInfos.empty()) {
		const PackInfo& last = *PackInfos.back();
		if (!last.CategoryInfos.empty() && !last.CategoryInfos.back().LevelDatas.empty()) {
			_MaxLevelNumber = last.CategoryInfos.back().LevelDatas.back().GameLevelNumber;
		}
	}
	return _MaxLevelNumber;
}

const std::vector<std::shared_ptr<PackInfo>>& CrushGameDailyPuzzleHandler::GetAllLevelData() {
	// This and the next two calls have no meaning for daily puzzles, so they throw instead of
	// returning a value that a caller might use.
	throw std::logic_error("The daily puzzle has no chapter list.");
}

std::string CrushGameDailyPuzzleHandler::GetCategoryName(const LevelData&) {
	throw std::logic_error("The daily puzzle has no category names.");
}

int CrushGameDailyPuzzleHandler::GetCurrentLevel() {
	throw std::logic_error("The daily puzzle has no current level.");
}

Json CrushGameDailyPuzzleHandler::GetSaveData() {
	Json data = Json::object();
	data["LastPlayTime"] = Engine::Format::DateText(_LastPlayDate);
	data["StarNum"] = StarNum;
	// The level in play takes precedence over a kept backup. Both write the same two keys, so
	// LoadData needs no knowledge of which one was saved, and with neither the keys are left out.
	if (currentActiveLevel && currentActiveLevel->levelSaveData) {
		Log::Info(_LogTag, Fill("当前关卡{0}为最新关卡,保存当前关卡数据", currentActiveLevel->CurrentLevelNumber()));
		data["DailyPuzzleBackupId"] = std::to_string(currentActiveLevel->CurrentLevelNumber());
		data["DailyPuzzleBackupData"] = currentActiveLevel->levelSaveData->Save();
	} else if (_BackupLevelData && _BackupLevelData->LevelDatailData) {
		Log::Info(_LogTag, "用户没有玩任何关卡,继续保存原来的数据");
		data["DailyPuzzleBackupId"] = std::to_string(_BackupLevelData->LevelNumber);
		data["DailyPuzzleBackupData"] = _BackupLevelData->LevelDatailData->Save();
	}
	if (!paidMonth.empty()) {
		data["DailyPuzzlePaidMilestones"] = Json{{"Month", paidMonth}, {"Paid", paidMilestones}};
	}
	return data;
}

// Returns true in every case: an empty record leaves the handler unchanged, and an exception is
// reported while the fields read before it keep their loaded values.
bool CrushGameDailyPuzzleHandler::LoadData(const Json& record) {
	if (!record.is_object() || record.empty()) {
		return true;
	}
	try {
		using Pelkan::ExtensionHelper;
		_LastPlayDate = ExtensionHelper::Parse(record, "LastPlayTime", DateTime::MinValue());
		StarNum = ExtensionHelper::Parse(record, "StarNum", 0);
		Log::Info(_LogTag, Fill("上次玩的日期:{0},当前收集数量:{1}", Engine::Format::DateText(_LastPlayDate), StarNum));
		auto detail = record.find("DailyPuzzleBackupData");
		if (detail != record.end() && detail->is_object() && !detail->empty()) {
			const std::string id = ExtensionHelper::Parse(record, "DailyPuzzleBackupId", std::string());
			if (id.empty()) {
				Log::Error(_LogTag, "备份数据解析失败");
			} else {
				Log::Info(_LogTag, "有关卡[" + id + "]游戏备份数据");
				const std::optional<int> number = Engine::Format::ParseInt(id);
				auto state = std::make_shared<LevelSaveData>(*detail);
				// The backup is taken only with a positive level number and a usable board, since
				// RestoreBackup needs both to match it to a level.
				if (number && *number > 0 && HasBoard(state)) {
					_BackupLevelData = GameBackupData{*number, state};
				} else {
					Log::Info(_LogTag, "恢复数据失败");
				}
			}
		} else {
			Log::Info(_LogTag, "没有备份数据");
		}
		auto paid = record.find("DailyPuzzlePaidMilestones");
		if (paid != record.end() && paid->is_object()) {
			const std::string month = ExtensionHelper::Parse(*paid, "Month", std::string());
			auto list = paid->find("Paid");
			// A month of any other length could never equal the text made by MonthText, so such a
			// record is reported and not taken over.
			if (month.size() == 7 && list != paid->end() && list->is_array()) {
				paidMonth = month;
				paidMilestones.clear();
				for (const Json& value : *list) {
					if (value.is_number_integer()) {
						paidMilestones.insert(value.get<int>());
					}
				}
			} else {
				Log::Error(_LogTag,
				           "The saved record of paid daily milestones is unreadable, so none counts as paid: " +
				               paid->dump());
			}
		}
		auto legacy = record.find("HistoryScore");
		if (legacy != record.end() && legacy->is_object()) {
			std::string entries;
			// Every entry with a valid date counts as a finished day; its score goes only into the
			// log line.
			for (auto it = legacy->begin(); it != legacy->end(); ++it) {
				entries += (entries.empty() ? "" : ",") + it.key() + ":" +
				           (it->is_string() ? it->get<std::string>() : it->dump());
				const std::optional<int> n = Engine::Format::ParseInt(it.key());
				if (!n) {
					continue;
				}
				// The old keys are dates written as year, month and day in two digits each: 240315
				// gives 2024, 3 and 15. They are converted to day numbers for the history.
				const int year = 2000 + *n / 10000;
				const int month = *n % 10000 / 100;
				const int day = *n % 100;
				// The month is tested first, so DaysInMonth is asked only about real months; a key
				// such as 241301 with month 13 is skipped.
				if (month >= 1 && month <= 12 && day >= 1 && day <= DateTime::DaysInMonth(year, month)) {
					History().insert(GetKey(DateTime(year, month, day)));
				}
			}
			Log::Info(_LogTag, "每日挑战历史得分记录:" + entries);
		}
	} catch (...) {
		Pelkan::EventLog::Instance().ReportException(_LogTag, "解析每日挑战存档数据", std::current_exception());
	}
	return true;
}

// Returns the handler's own state to its starting values and drops the listeners. The history of
// finished days lives in the player's game context and is not cleared here.
void CrushGameDailyPuzzleHandler::ResetForTests() {
	PackInfos.clear();
	LevelDictionary.clear();
	StarNum = 0;
	_BackupLevelData.reset();
	_LastPlayDate = DateTime::MinValue();
	currentActiveLevel.reset();
	currentDate = DateTime();
	isInitialized = false;
	// Cleared along with the dictionary, because otherwise the next InitialDate would not map the
	// overflow days into the newly loaded one.
	_SetOverflowLevelData = false;
	overflowBaseKey = 0;
	paidMonth.clear();
	paidMilestones.clear();
	_MaxLevelNumber = -1;
	loadLevelsCompleted = false;
	parsePending = false;
	loadLevelsCompletedAction.Clear();
	afterLoadLevelPackN.Clear();
	gameView = nullptr;
}

} // namespace Gridwell
