/*
 * Carries a load from folder to catalogue and then keeps track of the level being played. Files
 * are read and parsed, each finished pack gets its number range, and the main thread takes the
 * packs over after a posted clearing. The play helpers hold no state of their own: they work on
 * the catalogue, cached number, backup and furthest level that the calling source passes in by
 * reference.
 */
#include "play/sources/LevelSourceKit.h"

#include "core/framework/EventLog.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/Log.h"
#include "platform/base/Format.h"
#include "play/game/ExtensionMethod.h"
#include "play/sources/ActiveLevel.h"
#include "play/sources/ChapterFile.h"

#include <algorithm>

namespace Gridwell::LevelSourceKit {

using Engine::Format::Fill;
using Pelkan::Log;

std::optional<LevelFiles> ReadFolder(const char* logTag, const std::string& folder, const std::string& reading) {
	Log::Info(logTag, reading);
	LevelFiles files = ChapterFile::LoadTextResources(folder);
	if (files.empty()) {
		Log::Error(logTag, "目录" + folder + "不存在关卡数据文件,无法完成加载数据");
		return std::nullopt;
	}
	return files;
}

std::optional<LevelFiles> ReadDataFolder(const char* logTag, const std::string& folder) {
	const auto start = Clock::now();
	std::optional<LevelFiles> files = ReadFolder(logTag, folder, "正在从关卡数据目录[" + folder + "]读取关卡数据...");
	// An empty folder has already been logged by ReadFolder, so only the success line is added
	// here.
	if (files) {
		const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
		Log::Info(logTag, Fill("从目录[{0}]读取了[{1}]个文件,耗时:{2}ms", folder, files->size(), ms));
	}
	return files;
}

void LogMissingFile(const char* logTag, const std::string& name) {
	Log::Warn(logTag, "读取章节[" + name + "]的关卡数据失败");
}

// Must be called from inside a catch block, as ParseFile does, because std::current_exception is
// null elsewhere.
void ReportUnusableFile(const char* logTag, const std::string& name) {
	Pelkan::EventLog::Instance().ReportException(logTag, "解析章节[" + name + "]的关卡数据失败",
	                                             std::current_exception());
}

// Used when the parse succeeded but gave no records, so there is no exception to report and an
// error line has to do.
void LogEmptyFile(const char* logTag, const std::string& name) {
	Log::Error(logTag, "解析章节[" + name + "]的关卡数据失败");
}

void SetLevelRange(PackInfo& pack) {
	auto hasLevels = [](const CategoryInfo& category) { return !category.LevelDatas.empty(); };
	const auto first = std::find_if(pack.CategoryInfos.begin(), pack.CategoryInfos.end(), hasLevels);
	if (first == pack.CategoryInfos.end()) {
		return;
	}
	// Searching from the back skips empty trailing categories. It can't fail, since the forward
	// search found one. Categories of none, 1-5, 6-10 and none give the range 1 to 10.
	const auto last = std::find_if(pack.CategoryInfos.rbegin(), pack.CategoryInfos.rend(), hasLevels);
	pack.StartLevelNumber = first->LevelDatas.front().GameLevelNumber;
	pack.EndLevelNumber = last->LevelDatas.back().GameLevelNumber;
}

void IndexLevels(Levels& levels, const std::shared_ptr<PackInfo>& pack) {
	for (CategoryInfo& category : pack->CategoryInfos) {
		for (LevelData& level : category.LevelDatas) {
			levels[level.GameLevelNumber] = std::shared_ptr<LevelData>(pack, &level);
		}
	}
}

void LogTotals(const char* logTag, size_t packs, int categories, int levels, Clock::time_point start) {
	// A floating-point duration keeps the fraction: 1500 ms is logged as 1.5.
	const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
	Log::Info(logTag, Fill("总共{0}章节,{1}小节,{2}关卡,耗时:{3}s", packs, categories, levels, seconds));
}

void ReportLoadFailure(const char* logTag, const std::string& categoryName) {
	Pelkan::EventLog::Instance().ReportException(logTag, Fill("加载[{0}]关卡数据", categoryName),
	                                             std::current_exception());
}

void PostClear(Packs& packs, Levels& levels, int& maxLevelNumber) {
	// The action captures references, so the catalogue and the cached number must outlive its run.
	Pelkan::InvokeOnMainThread::Action([&packs, &levels, &maxLevelNumber] {
		packs.clear();
		levels.clear();
		// A value of zero or less makes LastLevelNumber read the catalogue again.
		maxLevelNumber = -1;
	});
}

void TakePack(Packs& packs, Levels& levels, Engine::Event<std::shared_ptr<PackInfo>>& afterPack,
              const std::shared_ptr<PackInfo>& pack) {
	packs.push_back(pack);
	IndexLevels(levels, pack);
	// Listeners are told last, so they already find the pack and its levels in the catalogue.
	afterPack.Invoke(pack);
}

int LastLevelNumber(const Packs& packs, int& cache) {
	if (cache <= 0 && !packs.empty()) {
		cache = packs.back()->EndLevelNumber;
	}
	// With no packs the cache can still be -1; the caller gets 0 and the cache stays unset.
	return std::max(cache, 0);
}

std::shared_ptr<LevelData> SelectNext(const char* logTag, const Packs& packs, int passed, int& packIndex,
                                      int& categoryIndex, int& levelIndex) {
	Log::Info(logTag, "准备关卡数据");
	LevelCatalogue::Position next;
	// FirstAfter resets the position before it walks, so with no levels all three indices become 0
	// rather than keeping old values.
	std::shared_ptr<LevelData> level = LevelCatalogue::FirstAfter(packs, passed, next);
	packIndex = next.pack;
	categoryIndex = next.category;
	levelIndex = next.level;
	return level;
}

std::shared_ptr<ActiveLevel> LevelToResume(const char* logTag, const std::shared_ptr<ActiveLevel>& current,
                                           int number) {
	if (!current || !current->levelSaveData || current->CurrentLevelNumber() != number) {
		return nullptr;
	}
	// A finished level is not resumed; null tells the caller there is no state to carry on with.
	if (!ExtensionMethod::CheckCompleted(*current)) {
		return current;
	}
	Log::Info(logTag, Fill("当前关卡{0}无剩余单词,需要重新初始化", number));
	return nullptr;
}

bool BackUpCurrent(const std::shared_ptr<ActiveLevel>& current, std::optional<GameBackupData>& backup) {
	if (!current) {
		return false;
	}
	const int number = current->CurrentLevelNumber();
	// An equal number passes, so the same level's backup is refreshed: a backup of 12 gives way to
	// level 12 or 15 but stands against level 9.
	if (backup && backup->LevelNumber > number) {
		return false;
	}
	backup = GameBackupData{number, current->levelSaveData};
	return true;
}

void DropBackupOnPlay(std::optional<GameBackupData>& backup, const ActiveLevel& started) {
	if (backup && backup->LevelNumber == started.CurrentLevelNumber()) {
		backup.reset();
	}
}

void SetFurthest(const char* logTag, std::shared_ptr<ActiveLevel>& kept, const std::shared_ptr<ActiveLevel>& furthest) {
	// Compares objects, not numbers, so a new object for the same level still replaces the kept
	// one. Unless both are null, furthest must be set, because its number is read below.
	if (furthest == kept) {
		return;
	}
	Log::Info(logTag,
	          Fill("玩过最大关卡从{0}-->{1}", kept ? kept->CurrentLevelNumber() : 0, furthest->CurrentLevelNumber()));
	kept = furthest;
}

std::shared_ptr<ActiveLevel> LevelToSave(const char* logTag, const std::shared_ptr<ActiveLevel>& current,
                                         const std::shared_ptr<ActiveLevel>& furthest) {
	// Stricter than LevelCatalogue::LevelToPush, which accepts a single known level if it has a
	// state.
	if (!current || !furthest) {
		return nullptr;
	}
	const int currentNumber = current->CurrentLevelNumber();
	const int furthestNumber = furthest->CurrentLevelNumber();
	if (currentNumber == furthestNumber) {
		Log::Info(logTag, Fill("当前关卡{0}为最新关卡,保存当前关卡数据", currentNumber));
		return current;
	}
	Log::Info(logTag, Fill("当前关卡为{0},最新关卡为{1},保存最新关卡数据", currentNumber, furthestNumber));
	return furthest;
}

} // namespace Gridwell::LevelSourceKit
