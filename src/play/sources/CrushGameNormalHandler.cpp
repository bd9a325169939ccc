/*
 * Keeps the levels of the normal mode: it loads the catalogue, chooses and resumes levels, and
 * saves and restores unfinished play. ReadLevelFiles gathers the texts, and LoadLevelData numbers
 * their levels and posts each chapter to the main thread, with CompleteLoading posted last so that
 * it finds the catalogue filled. In play, GetActiveLevel pairs a level with its state, and
 * BeforePlay makes it current and tracks the furthest one. GetSaveData and LoadData carry that
 * state between sessions through a backup, which GetActiveLevel hands back when its level is asked
 * for again.
 */
#include "play/sources/CrushGameNormalHandler.h"

#include "core/framework/EventLog.h"
#include "core/framework/ExtensionHelper.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "data/hub/CommHelper.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"
#include "play/game/ExtensionMethod.h"
#include "play/sources/ChapterBuilder.h"
#include "play/sources/ChapterFile.h"
#include "play/sources/LevelCatalogue.h"
#include "play/sources/LevelSourceKit.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <stdexcept>

namespace Gridwell {

using Json = nlohmann::ordered_json;
using Engine::Format::Fill;
using Pelkan::Log;
namespace Kit = LevelSourceKit;

namespace {

// Lists the chapter files in play order, from Word_1 to Word_100. LoadLevelData looks up just
// these names, so a file with another name is read but does not reach the catalogue.
std::string MakeLevelLayout() {
	std::vector<std::string> names;
	for (int i = 1; i <= 100; ++i) {
		names.push_back("Word_" + std::to_string(i));
	}
	return Engine::Format::Join(names, "|");
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LogFeedback(const std::string& subCategory, const std::string& thirdCategory, const std::string& remark,
                 const std::string& files = {}) {
	auto entity = CommHelper::CreateEventEntity(CrushGameNormalHandler::_LogTag, Pelkan::EventCategory::Feedback,
	                                            subCategory, thirdCategory, remark, Pelkan::EventPriority::Normal);
	if (!files.empty()) {
		entity->AddParameter("Files", files);
	}
	Pelkan::EventLog::Instance().Info(entity);
}

} // namespace

const std::string CrushGameNormalHandler::LevelLayout = MakeLevelLayout();

CrushGameNormalHandler::CrushGameNormalHandler() = default;

int CrushGameNormalHandler::PassedLevel() {
	return UserInfo::Instance().PassedLevel();
}

// Downloaded files are laid over the built-in ones by name, so a download can replace a chapter or
// add one. Only a failed read of the built-in folder gives no result; a missing download folder
// merely adds nothing.
std::optional<IGamePlay::LevelFiles> CrushGameNormalHandler::ReadLevelFiles() {
	auto start = std::chrono::steady_clock::now();
	const std::string& folder = ResPath::LevelDataRootDir;
	std::optional<LevelFiles> read =
	    Kit::ReadFolder(_LogTag, folder, "正在从关卡数据目录[" + folder + "]读取关卡数据...");
	if (!read) {
		return std::nullopt;
	}
	LevelFiles files = std::move(*read);
	Log::Info(_LogTag, Fill("从目录[{0}]读取了[{1}]个文件", folder, files.size()));

	std::string downloadFolder = ResPath::DownLoadLevelDataPath();
	Log::Info(_LogTag, "正在从关卡数据下载目录[" + downloadFolder + "]读取数据...");
	LevelFiles downloaded = ChapterFile::LoadFolder(downloadFolder, {".json"});
	std::vector<std::string> replaced;
	for (auto& [name, text] : downloaded) {
		// The name is looked up before the assignment below, which creates the entry and would
		// make each download look like a replacement.
		if (files.contains(name)) {
			Log::Info(_LogTag, "使用下载的文件[" + name + "]覆盖内置同名文件");
			replaced.push_back(name);
		}
		files[name] = std::move(text);
	}
	Log::Info(_LogTag,
	          Fill("从目录[{0}]读取了[{1}]个文件,耗时:{2}s", downloadFolder, downloaded.size(), SecondsSince(start)));
	if (!replaced.empty()) {
		LogFeedback("UseCloudLevelFile", "Normal", "使用下载的关卡", Engine::Format::Join(replaced, "|"));
	}
	return files;
}

bool CrushGameNormalHandler::LoadLevelData(const LevelFiles& files) {
	try {
		auto start = std::chrono::steady_clock::now();
		// Every load starts from an empty catalogue; the main thread clears it in arrival order,
		// before the chapters of this load come in.
		Kit::PostClear(PackInfos, LevelDictionary, _MaxLevelNumber);
		Log::Info(_LogTag, "加载最大章节数:无限制");
		std::vector<std::string> names = Engine::Format::Split(LevelLayout, '|');
		// These point into the caller's map, which must stay unchanged until the load returns. An
		// empty file keeps the null pointer and so counts as no file.
		std::vector<const std::string*> texts(names.size(), nullptr);
		for (size_t n = 0; n < names.size(); ++n) {
			auto found = files.find(names[n]);
			if (found != files.end() && !found->second.empty()) {
				texts[n] = &found->second;
			}
		}
		ChapterBuilder builder(texts);
		int categoryCount = 0;
		int levelCount = 0;
		int loadedChapters = 0;
		for (size_t n = 0; n < names.size(); ++n) {
			// One bad chapter costs only itself: it takes no place and no numbers.
			std::optional<std::vector<CategoryInfo>> categories =
			    Kit::ParseFile<ChapterFileError>(_LogTag, names[n], texts[n], [&builder, n] {
				    BuiltChapter built = builder.Take(n);
				    // The error was caught on whichever thread built the chapter. Throwing it
				    // again inside this callback brings it to ParseFile with its type intact, so a
				    // bad file can be told from a failure that ends the whole load.
				    if (built.error) {
					    std::rethrow_exception(built.error);
				    }
				    return std::move(built.categories);
			    });
			if (!categories) {
				continue;
			}
			auto chapter = std::make_shared<PackInfo>();
			chapter->PackName = Fill("CHAPTER {0}", n + 1);
			chapter->PackageIndex = static_cast<int>(n);
			chapter->CategoryInfos = std::move(*categories);
			for (CategoryInfo& category : chapter->CategoryInfos) {
				++categoryCount;
				for (LevelData& level : category.LevelDatas) {
					// PackIndex is the place in PackInfos and counts loaded chapters only, while
					// PackageIndex and the name follow the layout. If Word_2 is refused, Word_3
					// gets PackIndex 1, PackageIndex 2 and the name "CHAPTER 3".
					level.PackIndex = loadedChapters;
					level.CategoryNumber = categoryCount;
					// Level numbers start at 1 and run on across chapters, so a refused chapter
					// leaves no gap in them.
					level.GameLevelNumber = ++levelCount;
				}
			}
			Kit::SetLevelRange(*chapter);
			++loadedChapters;
			// From here on the chapter belongs to the main thread.
			Pelkan::InvokeOnMainThread::Action(
			    [this, chapter] { Kit::TakePack(PackInfos, LevelDictionary, afterLoadLevelPackN, chapter); });
		}
		Kit::LogTotals(_LogTag, names.size(), categoryCount, levelCount, start);
		// A true result says that the work has been handed over; loadLevelsCompleted is what tells
		// that the catalogue is ready.
		Pelkan::InvokeOnMainThread::Action([this] { CompleteLoading(); });
		return true;
	} catch (...) {
		// CompleteLoading is not reached from here, so a failed load does not announce itself as
		// complete. Chapters posted before the failure are not taken back.
		Kit::ReportLoadFailure(_LogTag, GameCategoryName(Category()));
		return false;
	}
}

void CrushGameNormalHandler::CompleteLoading() {
	// The setting is read here, on the main thread that owns it, after every chapter is in.
	if (ConfigHelper::Instance().UseBackupLevel) {
		UseBackupLevels();
	}
	// The flag goes first, so a listener that checks it already sees the load as done.
	loadLevelsCompleted = true;
	loadLevelsCompletedAction.Invoke();
}

// Collects the backup levels under their own "m" id, which UseBackupLevels matches against game
// level numbers. It is all or nothing: one file that is malformed or has no category discards the
// whole backup.
std::optional<std::map<int, LevelData>> CrushGameNormalHandler::ReadBackupLevels() {
	const std::string& folder = ResPath::LevelBackupDir;
	std::optional<LevelFiles> files =
	    Kit::ReadFolder(_LogTag, folder, "正在从关卡备份目录[" + folder + "]读取关卡数据...");
	if (!files) {
		return std::nullopt;
	}
	Log::Info(_LogTag, Fill("从目录[{0}]读取了[{1}]个文件", folder, files->size()));
	std::map<int, LevelData> levels;
	for (const auto& [name, text] : *files) {
		std::vector<LevelFileInfo> categories;
		try {
			categories = ChapterFile::Parse(text);
		} catch (const ChapterFileError&) {
			categories.clear();
		}
		if (categories.empty()) {
			Log::Error(_LogTag, "解析章节[" + name + "]的关卡数据失败");
			return std::nullopt;
		}
		for (const LevelFileInfo& category : categories) {
			for (const DestionEntity2& record : category.l) {
				// When an id turns up twice, the record read later wins.
				levels.insert_or_assign(record.m, LevelData(record));
			}
		}
	}
	return levels;
}

void CrushGameNormalHandler::UseBackupLevels() {
	try {
		if (LevelDictionary.empty()) {
			Log::Info(_LogTag, "关卡数据没有加载不可进行替换");
			return;
		}
		// Zero or less means no start level has been chosen yet. With 10 levels passed the first
		// use sets it to 13, which leaves levels 11 and 12 as the player may already know them.
		// The number is saved, so later sessions replace from the same level on.
		bool first = _BackupStartLevel <= 0;
		if (first) {
			_BackupStartLevel = PassedLevel() + 3;
		}
		Log::Info(_LogTag, Fill("使用备用关卡数据,最小替换关卡:{0},首次:{1}", _BackupStartLevel, first));
		std::optional<std::map<int, LevelData>> backup = ReadBackupLevels();
		if (!backup) {
			return;
		}
		Log::Info(_LogTag, Fill("总共读取了{0}个关卡数据", backup->size()));
		if (backup->empty()) {
			Log::Error(_LogTag, "没有备用关卡数据,无法完成替换");
			return;
		}
		std::vector<std::string> replaced;
		int lowest = INT_MAX;
		int highest = INT_MIN;
		for (const auto& [number, level] : *backup) {
			// The lookup comes before the start level test, so a number the catalogue lacks is
			// warned about even when it lies below the start.
			auto target = LevelDictionary.find(number);
			if (target == LevelDictionary.end()) {
				Log::Warn(_LogTag, Fill("关卡{0}无法替换", number));
				continue;
			}
			if (number >= _BackupStartLevel) {
				// The catalogue's own level is changed in place rather than exchanged, so its
				// number and its entry in the dictionary stay valid for those who hold it.
				target->second->Replace(level);
				replaced.push_back(std::to_string(number));
				lowest = std::min(lowest, number);
				highest = std::max(highest, number);
			}
		}
		if (replaced.empty()) {
			Log::Info(_LogTag, "没有可替换的关卡");
			return;
		}
		Log::Info(_LogTag, "替换的关卡:" + Engine::Format::Join(replaced, ","));
		// Feedback goes out on the first use only. The range shows just its ends: replacing 13, 15
		// and 20 reads "13-20".
		if (first) {
			Log::Info(_LogTag, "通过加载后台配置首次使用备用关卡数据");
			LogFeedback("UseBackupLevels", Fill("{0}-{1}", lowest, highest), "使用备用关卡");
		}
	} catch (...) {
		// The exception ends here, so CompleteLoading still marks the load as done. Levels
		// replaced before it stay replaced.
		Pelkan::EventLog::Instance().ReportException(_LogTag, "使用备用关卡数据失败", std::current_exception());
	}
}

std::shared_ptr<ActiveLevel>
CrushGameNormalHandler::MakeActiveLevel(const std::shared_ptr<LevelData>& levelData) const {
	return LevelCatalogue::MakeActiveLevel(PackInfos, levelData, Category(), Mode());
}

// Looks for the state in a fixed order: the level already in play if it can be resumed, then the
// restored backup, and otherwise the state GetLevelSaveData gives.
std::shared_ptr<ActiveLevel> CrushGameNormalHandler::GetActiveLevel(const std::shared_ptr<LevelData>& levelData) {
	if (!levelData) {
		return nullptr;
	}
	const int number = levelData->GameLevelNumber;
	if (std::shared_ptr<ActiveLevel> resumed = Kit::LevelToResume(_LogTag, currentActiveLevel, number)) {
		return resumed;
	}
	std::shared_ptr<ActiveLevel> level = MakeActiveLevel(levelData);
	level->levelSaveData = ExtensionMethod::GetLevelSaveData(*levelData, PassedLevel());
	// The backup counts only for an unfinished level of the same number, and only when it holds a
	// board with cells and words still to find. Failing that, the state set above stands.
	if (!level->IsCompleted() && _BackupLevelData && _BackupLevelData->LevelNumber == number) {
		const std::shared_ptr<LevelSaveData>& saved = _BackupLevelData->LevelDatailData;
		const bool hasBoard = saved && saved->boardData && saved->boardData->rows > 0 && saved->boardData->cols > 0;
		if (hasBoard) {
			if (ExtensionMethod::FoundRemaingWords(*saved, *levelData).empty()) {
				Log::Info(_LogTag, Fill("有当前关卡{0}的备份数据,但是剩余单词为空,不恢复", number));
			} else {
				Log::Info(_LogTag, Fill("有当前关卡{0}的备份数据,恢复数据", number));
				level->levelSaveData = saved;
				Log::Info(_LogTag, Fill("恢复的{0}*{1}", saved->boardData->rows, saved->boardData->cols));
				// The backup stays (it shares the state object) until the level is played or replaced: a
				// save made before the player opens it again still writes it.
			}
		}
	}
	Log::Info(_LogTag, Fill("当前关卡序号:{0}", number));
	return level;
}

void CrushGameNormalHandler::BeforePlay(const std::shared_ptr<ActiveLevel>& level) {
	if (!level) {
		return;
	}
	Kit::DropBackupOnPlay(_BackupLevelData, *level);
	// Going back, say from level 12 to level 8, stores the state of 12. This must happen while
	// currentActiveLevel still points to it.
	if (currentActiveLevel && level->CurrentLevelNumber() < currentActiveLevel->CurrentLevelNumber()) {
		BackupMaxLevelPlayData();
	}
	// The furthest level reached stays, however many earlier levels are replayed after it.
	std::shared_ptr<ActiveLevel> furthest = level;
	// With 8 about to be played, 12 current and 15 the furthest so far, the choice moves from 8 to
	// 12 to 15. On equal numbers the later candidate wins, so a known object is preferred to the
	// new one.
	for (const std::shared_ptr<ActiveLevel>& other : {currentActiveLevel, _MaxPlayLevel}) {
		if (other && other->CurrentLevelNumber() >= furthest->CurrentLevelNumber()) {
			furthest = other;
		}
	}
	Kit::SetFurthest(_LogTag, _MaxPlayLevel, furthest);
	// This is set last because the steps above compare against the level being left.
	currentActiveLevel = level;
}

void CrushGameNormalHandler::BackupMaxLevelPlayData() {
	// A true result means a backup was stored, which is what makes reading its number below valid.
	if (Kit::BackUpCurrent(currentActiveLevel, _BackupLevelData)) {
		Log::DebugLog(_LogTag, Fill("备份关卡[{0}]数据", _BackupLevelData->LevelNumber));
	}
}

void CrushGameNormalHandler::SetNextLevelIndices() {
	std::shared_ptr<LevelData> level =
	    Kit::SelectNext(_LogTag, PackInfos, PassedLevel(), NextPackIndex, NextCategoryIndex, NextLevelIndex);
	// When no next level is found, the current one stays.
	if (level) {
		currentActiveLevel = GetActiveLevel(level);
	}
}

std::shared_ptr<LevelData> CrushGameNormalHandler::GetNextLevel() {
	return LevelCatalogue::LevelAt(PackInfos, {NextPackIndex, NextCategoryIndex, NextLevelIndex});
}

std::shared_ptr<ActiveLevel> CrushGameNormalHandler::GetMaxLevelInfo() {
	return LevelCatalogue::LevelToPush(currentActiveLevel, _MaxPlayLevel);
}

std::string CrushGameNormalHandler::GetCategoryName(const LevelData& levelData) {
	// The indices come with the level, so they are checked against the catalogue as it is now.
	// While a load is still filling it, a chapter may not be there yet, and the name is then
	// empty.
	if (levelData.PackIndex < 0 || static_cast<size_t>(levelData.PackIndex) >= PackInfos.size()) {
		return {};
	}
	const std::vector<CategoryInfo>& categories = PackInfos[static_cast<size_t>(levelData.PackIndex)]->CategoryInfos;
	if (levelData.CategoryIndex < 0 || static_cast<size_t>(levelData.CategoryIndex) >= categories.size()) {
		return {};
	}
	return categories[static_cast<size_t>(levelData.CategoryIndex)].DisplayName;
}

int CrushGameNormalHandler::MaxLevelNumber() {
	return Kit::LastLevelNumber(PackInfos, _MaxLevelNumber);
}

int CrushGameNormalHandler::GetCurrentLevel() {
	// The level after the last one passed, held at the size of the catalogue: with 120 levels, 119
	// and 120 passed both give 120. An empty catalogue gives 0.
	return std::min(static_cast<int>(LevelDictionary.size()), PassedLevel() + 1);
}

Json CrushGameNormalHandler::GetSaveData() {
	Json data = Json::object();
	std::shared_ptr<ActiveLevel> kept = Kit::LevelToSave(_LogTag, currentActiveLevel, _MaxPlayLevel);
	// Takes the first state available: a level played in this session, the restored backup, or the
	// raw entries LoadData could not use. Saving before playing therefore does not wipe stored
	// progress.
	if (kept && kept->levelSaveData) {
		data["LastedLevelId"] = kept->CurrentLevelNumber();
		data["BackupDetailLevelData"] = kept->levelSaveData->Save();
	} else if (_BackupLevelData && _BackupLevelData->LevelDatailData) {
		Log::Info(_LogTag, "用户没有玩任何关卡,继续保存原来的数据");
		data["LastedLevelId"] = _BackupLevelData->LevelNumber;
		data["BackupDetailLevelData"] = _BackupLevelData->LevelDatailData->Save();
	} else {
		for (const char* key : {"LastedLevelId", "BackupDetailLevelData"}) {
			if (unreadKeys.contains(key)) {
				data[key] = unreadKeys[key];
			}
		}
	}
	// A start level that could not be read is written back unchanged until a real one has been
	// chosen.
	if (_BackupStartLevel <= 0 && unreadKeys.contains("BackupStartLevel")) {
		data["BackupStartLevel"] = unreadKeys["BackupStartLevel"];
	} else {
		data["BackupStartLevel"] = _BackupStartLevel;
	}
	return data;
}

// False means the record is empty or not an object. A backup that cannot be used still gives true,
// and its raw entries wait in unreadKeys for GetSaveData.
bool CrushGameNormalHandler::LoadData(const Json& record) {
	if (!record.is_object() || record.empty()) {
		return false;
	}
	// Starting afresh keeps entries of an earlier record out of the next save.
	unreadKeys = Json::object();
	auto keepUnread = [this, &record](std::initializer_list<const char*> keys) {
		for (const char* key : keys) {
			auto found = record.find(key);
			if (found != record.end() && !found->is_null()) {
				unreadKeys[key] = *found;
			}
		}
	};
	// INT_MIN marks an entry that gave no number. Whether it was absent or unreadable is settled
	// by keepUnread, which skips absent and null entries; the field itself falls back to 0,
	// meaning not chosen.
	_BackupStartLevel = Pelkan::ExtensionHelper::Parse(record, "BackupStartLevel", INT_MIN);
	if (_BackupStartLevel == INT_MIN) {
		keepUnread({"BackupStartLevel"});
		_BackupStartLevel = 0;
	}
	try {
		auto detail = record.find("BackupDetailLevelData");
		if (detail == record.end() || detail->is_null()) {
			Log::Info(_LogTag, "没有备份的数据");
			return true;
		}
		std::string idText = Pelkan::ExtensionHelper::Parse(record, "LastedLevelId", std::string());
		if (idText.empty() || !detail->is_object()) {
			Log::Error(_LogTag, "备份的数据解析失败");
			keepUnread({"LastedLevelId", "BackupDetailLevelData"});
			return true;
		}
		Log::Info(_LogTag, "有备份的数据");
		std::optional<int> number = Engine::Format::ParseInt(idText);
		if (!number) {
			// The throw leads to the handler below, so a bad number is treated like a state that
			// fails to construct: no backup, the raw entries kept and the error reported.
			throw std::invalid_argument("LastedLevelId \"" + idText + "\" is not a whole number");
		}
		auto state = std::make_shared<LevelSaveData>(*detail);
		if (!state->boardData) {
			Log::Info(_LogTag, "恢复数据失败");
			keepUnread({"LastedLevelId", "BackupDetailLevelData"});
			return true;
		}
		// The backup is assigned only once both its number and its board have been read, so it
		// does not pair a number with a missing board.
		_BackupLevelData = GameBackupData{*number, state};
	} catch (...) {
		_BackupLevelData.reset();
		keepUnread({"LastedLevelId", "BackupDetailLevelData"});
		Pelkan::EventLog::Instance().ReportException(_LogTag, "解析普通模式存档数据", std::current_exception());
	}
	return true;
}

// Clears the catalogue, the play state and the listeners held here. The passed level belongs to
// UserInfo and is not touched.
void CrushGameNormalHandler::ResetForTests() {
	PackInfos.clear();
	LevelDictionary.clear();
	NextPackIndex = NextCategoryIndex = NextLevelIndex = 0;
	_BackupLevelData.reset();
	_MaxPlayLevel.reset();
	_BackupStartLevel = 0;
	currentActiveLevel.reset();
	_MaxLevelNumber = -1;
	loadLevelsCompleted = false;
	loadLevelsCompletedAction.Clear();
	afterLoadLevelPackN.Clear();
	gameView = nullptr;
	unreadKeys = Json::object();
}

} // namespace Gridwell
