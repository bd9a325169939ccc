#pragma once

#include "data/levels/LevelData.h"
#include "platform/base/Event.h"
#include "play/game/GameRecords.h"
#include "play/game/IGamePlay.h"
#include "play/sources/LevelCatalogue.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Gridwell {

// The steps the level sources share, with the log lines they write under the source's tag: reading a
// folder of level files, taking each file through its parse, handing built packs to the main thread, and
// the bookkeeping of the level in play. Reading and the play steps are for the main thread; the parse
// steps run on whichever thread parses.
namespace LevelSourceKit {

using LevelFiles = IGamePlay::LevelFiles;
using Packs = LevelCatalogue::Packs;
using Levels = std::map<int, std::shared_ptr<LevelData>>;
using Clock = std::chrono::steady_clock;

// Reading.
// The text files of a resource folder by name, read after logging the line reading; none, with an error
// line, when the folder holds none. The line of what was read is the caller's.
std::optional<LevelFiles> ReadFolder(const char* logTag, const std::string& folder, const std::string& reading);
// A folder of level data read whole, closing with the count and the milliseconds it took.
std::optional<LevelFiles> ReadDataFolder(const char* logTag, const std::string& folder);

// Parsing.
void LogMissingFile(const char* logTag, const std::string& name);
void ReportUnusableFile(const char* logTag, const std::string& name);
void LogEmptyFile(const char* logTag, const std::string& name);

// One level file's records by parse, which throws Error for a file that cannot be used: none, after the
// file's log line, when the text is missing or empty, when the parse throws Error or when it yields no
// record. Any other exception is the whole load's.
template <class Error, class Parse>
auto ParseFile(const char* logTag, const std::string& name, const std::string* text, Parse&& parse)
    -> std::optional<std::invoke_result_t<Parse&>> {
	if (!text || text->empty()) {
		LogMissingFile(logTag, name);
		return std::nullopt;
	}
	std::optional<std::invoke_result_t<Parse&>> records;
	try {
		records = parse();
	} catch (const Error&) {
		ReportUnusableFile(logTag, name);
		return std::nullopt;
	}
	if (records->empty()) {
		LogEmptyFile(logTag, name);
		return std::nullopt;
	}
	return records;
}

// The numbers of a pack's first and last level; left as they are for a pack without levels.
void SetLevelRange(PackInfo& pack);
// Every level of a pack under its number, replacing an earlier level of that number; each entry shares
// the pack's ownership.
void IndexLevels(Levels& levels, const std::shared_ptr<PackInfo>& pack);
// The closing line of a load: packs, categories, levels and the seconds since start.
void LogTotals(const char* logTag, size_t packs, int categories, int levels, Clock::time_point start);
// Reports the exception being handled as the failure of a load of the category's levels.
void ReportLoadFailure(const char* logTag, const std::string& categoryName);

// Hand-over to the main thread. The actions run in the order posted, so a load that posts the clearing
// first and each pack as it is built leaves the catalogue as one pass on the main thread would.
// Posts the clearing of the catalogue and of its cached last level number.
void PostClear(Packs& packs, Levels& levels, int& maxLevelNumber);
// Appends a pack taken over from the parse, indexes its levels and tells the listeners. Main thread.
void TakePack(Packs& packs, Levels& levels, Engine::Event<std::shared_ptr<PackInfo>>& afterPack,
              const std::shared_ptr<PackInfo>& pack);

// The level in play.
// The number of the last level of the last pack, kept in cache once known; 0 with no packs.
int LastLevelNumber(const Packs& packs, int& cache);
// Logs the preparing of the next level, points the indices at the first level after passed (the last
// level when every one is passed) and returns it; none with no levels.
std::shared_ptr<LevelData> SelectNext(const char* logTag, const Packs& packs, int passed, int& packIndex,
                                      int& categoryIndex, int& levelIndex);
// The level in play when it has a state, the number and a word not found; none otherwise, with a line
// when it is the same level with every word found.
std::shared_ptr<ActiveLevel> LevelToResume(const char* logTag, const std::shared_ptr<ActiveLevel>& current, int number);
// Makes the level in play the backup, its very state object, unless a backup of a further level stands;
// whether it did.
bool BackUpCurrent(const std::shared_ptr<ActiveLevel>& current, std::optional<GameBackupData>& backup);
// Drops the backup when the level started is the backed-up one: from then on it is saved as the level played.
void DropBackupOnPlay(std::optional<GameBackupData>& backup, const ActiveLevel& started);
// Makes furthest the furthest level played, with a line when it changes.
void SetFurthest(const char* logTag, std::shared_ptr<ActiveLevel>& kept, const std::shared_ptr<ActiveLevel>& furthest);
// The level whose state is saved when both the level in play and the furthest level are known: the one
// in play when they are the same level, else the furthest; none when either is missing.
std::shared_ptr<ActiveLevel> LevelToSave(const char* logTag, const std::shared_ptr<ActiveLevel>& current,
                                         const std::shared_ptr<ActiveLevel>& furthest);

} // namespace LevelSourceKit

} // namespace Gridwell
