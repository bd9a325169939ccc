/*
 * Turns the quotes files into the catalogue of levels and tracks which level is current, which is
 * furthest and which unfinished state is kept. LoadLevelData parses and numbers the levels, then
 * posts the clearing, each pack and the completion to the main thread, in that order.
 * GetActiveLevel joins a level with its saved state, and BeforePlay makes it current after the one
 * it replaces has been considered for backup. GetSaveData and LoadData carry a single level's
 * state through the game record.
 */
#include "modes/quotes/QuotesGameHandler.h"

#include "core/framework/EventLog.h"
#include "core/framework/ExtensionHelper.h"
#include "core/framework/InvokeOnMainThread.h"
#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/profile/UserInfo.h"
#include "data/settings/ConfigHelper.h"
#include "data/settings/ResPath.h"
#include "platform/base/Format.h"
#include "play/game/ExtensionMethod.h"
#include "play/sources/LevelCatalogue.h"
#include "play/sources/LevelSourceKit.h"
#include "play/view/GameBase.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace Gridwell {

using Json = nlohmann::ordered_json;
using Engine::Format::Fill;
using Pelkan::Log;
namespace Kit = LevelSourceKit;

namespace {

// A missing or null member reads as empty text. Any other type throws, and as ParseFile does not
// catch it, one record such as {"a": 5} rejects its whole file.
std::string TextMember(const Json& record, const char* key) {
	auto found = record.find(key);
	if (found == record.end() || found->is_null()) {
		return {};
	}
	if (!found->is_string()) {
		throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
	}
	return found->get<std::string>();
}

} // namespace

int QuotesGameHandler::PassedQuoteLevel() {
	return UserInfo::Instance().PassedQuoteLevelNum();
}

std::vector<QuoteLevelData> QuotesGameHandler::ParseFile(std::string_view text) {
	Json root;
	try {
		root = Pelkan::Json::JSon::Parse<Json>(text);
	} catch (const Json::exception& error) {
		// The JSON library's errors become std::invalid_argument, the one exception type
		// LoadLevelData names to Kit::ParseFile for a bad file.
		throw std::invalid_argument(std::string("not JSON: ") + error.what());
	}
	std::vector<QuoteLevelData> records;
	if (root.is_null()) {
		return records;
	}
	if (!root.is_array()) {
		throw std::invalid_argument("not an array of quotations");
	}
	for (const Json& record : root) {
		if (!record.is_object()) {
			throw std::invalid_argument("a quotation that is not an object");
		}
		records.push_back({TextMember(record, "a"), TextMember(record, "b"), TextMember(record, "c")});
	}
	return records;
}

std::optional<IGamePlay::LevelFiles> QuotesGameHandler::ReadLevelFiles() {
	return Kit::ReadDataFolder(_LogTag, ResPath::QuotesLevelDataDir);
}

// True means that everything was posted, not that the main thread has taken it yet; the completion
// event tells that. An exception that reaches the end is reported and gives false.
bool QuotesGameHandler::LoadLevelData(const LevelFiles& files) {
	try {
		const auto start = std::chrono::steady_clock::now();
		// Every load starts from an empty catalogue, cleared on the main thread before its packs arrive.
		Kit::PostClear(PackInfos, LevelDictionary, _MaxLevelNumber);
		std::vector<std::pair<int, std::string>> names;
		for (const auto& [name, text] : files) {
			const std::optional<int> number = Engine::Format::ParseInt(name);
			if (!number) {
				// One misnamed file costs only itself, not the whole mode.
				Log::Error(_LogTag, "Quotes file \"" + name + "\" is not named by a number; it was skipped.");
				continue;
			}
			names.emplace_back(*number, name);
		}
		// Sorting by number puts "2" before "10", which text order would reverse. Level numbers
		// are handed out in this order, and progress is stored as a level number, so a change here
		// would move players to other quotations.
		std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
		int categoryCount = 0;
		int levelCount = 0;
		int loadedPacks = 0;
		for (size_t n = 0; n < names.size(); ++n) {
			const std::string& name = names[n].second;
			const std::string& text = files.at(name);
			std::optional<std::vector<QuoteLevelData>> parsed =
			    Kit::ParseFile<std::invalid_argument>(_LogTag, name, &text, [&text] { return ParseFile(text); });
			// A file that gives no records list is passed over before any counter moves, so pack
			// indices and level numbers stay without gaps.
			if (!parsed) {
				continue;
			}
			const std::vector<QuoteLevelData>& records = *parsed;
			auto pack = std::make_shared<PackInfo>();
			pack->PackName = name;
			int packLevels = 0;
			// Cuts the pack into categories of five; the last one takes the rest, so 12 quotations
			// give 5, 5 and 2. An empty list skips the loop and leaves a pack without categories.
			for (size_t first = 0; first < records.size(); first += LEVELS_PER_CATEGORY) {
				++categoryCount;
				CategoryInfo category;
				// The shown name restarts at 1 in each pack, while categoryCount runs on through
				// all packs.
				category.DisplayName = std::to_string(first / LEVELS_PER_CATEGORY + 1);
				const size_t end = std::min(records.size(), first + LEVELS_PER_CATEGORY);
				for (size_t r = first; r < end; ++r) {
					++levelCount;
					// Indices count from 0 within their parent, numbers from 1. If the first pack
					// has 12 quotations, the seventh of the second pack gets PackIndex 1,
					// CategoryIndex 1, LevelIndex 1, CategoryNumber 5, CategoryLevelNumber 2,
					// GameLevelNumber 19 and PackLevelNumber 7.
					LevelData level(records[r], std::to_string(levelCount));
					level.PackIndex = loadedPacks;
					level.CategoryIndex = static_cast<int>(first / LEVELS_PER_CATEGORY);
					level.LevelIndex = static_cast<int>(r - first);
					level.CategoryNumber = categoryCount;
					level.CategoryLevelNumber = level.LevelIndex + 1;
					level.GameLevelNumber = levelCount;
					level.PackLevelNumber = ++packLevels;
					level.IsLastLevelInCategory = r + 1 == end;
					category.LevelDatas.push_back(std::move(level));
				}
				pack->CategoryInfos.push_back(std::move(category));
			}
			Kit::SetLevelRange(*pack);
			++loadedPacks;
			Log::Info(_LogTag, Fill("第{0}章节:{1}小节,{2}关卡", n + 1, pack->CategoryInfos.size(), packLevels));
			// From here on the pack belongs to the main thread.
			Pelkan::InvokeOnMainThread::Action(
			    [this, pack] { Kit::TakePack(PackInfos, LevelDictionary, afterLoadLevelPackN, pack); });
		}
		Kit::LogTotals(_LogTag, names.size(), categoryCount, levelCount, start);
		// Posted after the last pack, so listeners find the catalogue filled; this relies on the
		// dispatcher keeping the posted order.
		Pelkan::InvokeOnMainThread::Action([this] { CompleteLoading(); });
		return true;
	} catch (...) {
		Kit::ReportLoadFailure(_LogTag, "Quotes");
		return false;
	}
}

void QuotesGameHandler::CompleteLoading() {
	// The flag is set before the event, so a listener that asks LoadLevelsCompleted already gets
	// true.
	loadLevelsCompleted = true;
	loadLevelsCompletedAction.Invoke();
}

void QuotesGameHandler::SetNextLevelIndices() {
	std::shared_ptr<LevelData> level =
	    Kit::SelectNext(_LogTag, PackInfos, PassedQuoteLevel(), NextPackIndex, NextCategoryIndex, NextLevelIndex);
	// Without a next level the current one stays as it is.
	if (level) {
		currentActiveLevel = GetActiveLevel(level);
	}
}

std::shared_ptr<LevelData> QuotesGameHandler::GetNextLevel() {
	return LevelCatalogue::LevelAt(PackInfos, {NextPackIndex, NextCategoryIndex, NextLevelIndex});
}

std::shared_ptr<ActiveLevel> QuotesGameHandler::MakeActiveLevel(const std::shared_ptr<LevelData>& levelData) const {
	return LevelCatalogue::MakeActiveLevel(PackInfos, levelData, Category(), Mode());
}

// Resumes the current level if the kit finds it fit, otherwise builds a new one with its save
// state. It does not change currentActiveLevel; SetNextLevelIndices and BeforePlay do that.
std::shared_ptr<ActiveLevel> QuotesGameHandler::GetActiveLevel(const std::shared_ptr<LevelData>& levelData) {
	if (!levelData) {
		return nullptr;
	}
	const int number = levelData->GameLevelNumber;
	if (std::shared_ptr<ActiveLevel> resumed = Kit::LevelToResume(_LogTag, currentActiveLevel, number)) {
		return resumed;
	}
	std::shared_ptr<ActiveLevel> level = MakeActiveLevel(levelData);
	level->levelSaveData = ExtensionMethod::GetLevelSaveData(*levelData, PassedQuoteLevel());
	// The backup is used only for its own level number and only while that level is not completed,
	// so a replay of a completed level does not pick it up.
	if (!level->IsCompleted() && BackupLevelData && BackupLevelData->LevelNumber == number &&
	    BackupLevelData->LevelDatailData) {
		Log::Info(_LogTag, Fill("有当前关卡{0}的备份数据,恢复数据", number));
		// The backup stays (it shares the state object) until the level is played or replaced.
		level->levelSaveData = BackupLevelData->LevelDatailData;
		// A kept state with every word found is completed before the view shows its sentence.
		if (ExtensionMethod::CheckCompleted(*level) && gameView) {
			gameView->CompleteLevel(level, false);
		}
	}
	Log::Info(_LogTag, Fill("当前关卡序号:{0}", number));
	return level;
}

void QuotesGameHandler::BeforePlay(const std::shared_ptr<ActiveLevel>& level) {
	if (!level) {
		return;
	}
	Kit::DropBackupOnPlay(BackupLevelData, *level);
	// Going back to a lower level would lose the state of the higher one, so it is backed up
	// first. This has to run before currentActiveLevel is replaced, as the backup is made from
	// that field. With level 8 current and level 3 chosen, 8 is backed up and 3 becomes current.
	if (currentActiveLevel && level->CurrentLevelNumber() < currentActiveLevel->CurrentLevelNumber()) {
		BackupMaxLevelPlayData();
	}
	std::shared_ptr<ActiveLevel> furthest = level;
	// On equal numbers the level already current counts as the furthest.
	if (currentActiveLevel && currentActiveLevel->CurrentLevelNumber() >= level->CurrentLevelNumber()) {
		furthest = currentActiveLevel;
	}
	Kit::SetFurthest(_LogTag, MaxPlayLevel, furthest);
	currentActiveLevel = level;
}

void QuotesGameHandler::BackupMaxLevelPlayData() {
	if (Kit::BackUpCurrent(currentActiveLevel, BackupLevelData)) {
		Log::DebugLog(_LogTag, "备份数据");
	}
}

std::shared_ptr<ActiveLevel> QuotesGameHandler::GetMaxLevelInfo() {
	return LevelCatalogue::LevelToPush(currentActiveLevel, MaxPlayLevel);
}

std::string QuotesGameHandler::GetCategoryName(const LevelData&) {
	throw std::logic_error("Quotes levels have no category names.");
}

bool QuotesGameHandler::CanPlay() {
	throw std::logic_error("The quotes source does not answer CanPlay.");
}

int QuotesGameHandler::MaxLevelNumber() {
	return Kit::LastLevelNumber(PackInfos, _MaxLevelNumber);
}

int QuotesGameHandler::GetCurrentLevel() {
	// The dictionary's size serves as the last level number because the numbers run from 1 without
	// gaps. With 40 levels, 12 passed gives 13 and 40 passed gives 40; before loading the result
	// is 0, so CanEnter refuses every level.
	return std::min(static_cast<int>(LevelDictionary.size()), PassedQuoteLevel() + 1);
}

bool QuotesGameHandler::IsModeUnlocked() const {
	return UserInfo::Instance().PassedLevel() >= ConfigHelper::Instance().UnlockQuotesLevel;
}

int QuotesGameHandler::LevelsPerCategory() const {
	// Takes the real size of the first category, so a first file with only three quotations gives
	// 3.
	if (!PackInfos.empty() && !PackInfos.front()->CategoryInfos.empty()) {
		return static_cast<int>(PackInfos.front()->CategoryInfos.front().LevelDatas.size());
	}
	return LEVELS_PER_CATEGORY;
}

int QuotesGameHandler::UnlockedLevels(int passedLevel, int perCategory, int levelsPerCategory) {
	// A setting of 0 or less would divide by zero; it unlocks nothing.
	if (perCategory <= 0 || passedLevel <= 0) {
		return 0;
	}
	// The whole-number division comes first, so only full steps count: 23 passed levels at 10 per
	// category and 5 levels each give 2 × 5 = 10, not 11.
	return passedLevel / perCategory * levelsPerCategory;
}

int QuotesGameHandler::UnlockedLevelCount() const {
	return UnlockedLevels(UserInfo::Instance().PassedLevel(),
	                      ConfigHelper::Instance().CrushGameLevelsNumberPerQuotesGameCategory, LevelsPerCategory());
}

bool QuotesGameHandler::CanEnter(int levelNumber) {
	// Both limits apply: with 10 levels unlocked and 7 as the current level, levels 1 to 7 can be
	// entered and 8 cannot.
	return levelNumber >= 1 && levelNumber <= UnlockedLevelCount() && levelNumber <= GetCurrentLevel();
}

Json QuotesGameHandler::GetSaveData() {
	Json data = Json::object();
	std::shared_ptr<ActiveLevel> kept = Kit::LevelToSave(_LogTag, currentActiveLevel, MaxPlayLevel);
	// Two replays in a row leave the furthest level only in the backup: it stays the one saved.
	const bool backupIsFurther = BackupLevelData && BackupLevelData->LevelDatailData &&
	                             (!kept || BackupLevelData->LevelNumber > kept->CurrentLevelNumber());
	// With level 8 in the backup and level 3 kept, 8 is written. On equal numbers the kept level
	// wins, and with neither the record stays empty.
	if (backupIsFurther) {
		if (!kept) {
			Log::Info(_LogTag, "用户没有玩任何关卡,继续保存原来的数据");
		}
		data["QuotesBackupId"] = BackupLevelData->LevelNumber;
		data["QuotesBackupData"] = BackupLevelData->LevelDatailData->Save();
	} else if (kept && kept->levelSaveData) {
		data["QuotesBackupId"] = kept->CurrentLevelNumber();
		data["QuotesBackupData"] = kept->levelSaveData->Save();
	}
	return data;
}

// False means only that the record is empty or not an object. A damaged backup is reported and
// dropped but still answers true, so it costs the player that one level's state. A record without
// backup data leaves a backup already held untouched.
bool QuotesGameHandler::LoadData(const Json& record) {
	if (!record.is_object() || record.empty()) {
		return false;
	}
	auto detail = record.find("QuotesBackupData");
	if (detail == record.end() || detail->is_null()) {
		Log::Info(_LogTag, "没有备份的数据");
		return true;
	}
	try {
		// Read as text so that a missing id, which gives the empty default, is told apart from one
		// that is not a number; the latter throws into the catch below.
		const std::string idText = Pelkan::ExtensionHelper::Parse(record, "QuotesBackupId", std::string());
		if (idText.empty()) {
			Log::Error(_LogTag, "备份的数据解析失败");
			return true;
		}
		Log::Info(_LogTag, "有备份的数据");
		const std::optional<int> number = Engine::Format::ParseInt(idText);
		if (!number) {
			throw std::invalid_argument("QuotesBackupId \"" + idText + "\" is not a whole number");
		}
		if (!detail->is_object()) {
			throw std::invalid_argument("QuotesBackupData is not a map");
		}
		BackupLevelData = GameBackupData{*number, std::make_shared<LevelSaveData>(*detail)};
	} catch (...) {
		BackupLevelData.reset();
		Pelkan::EventLog::Instance().ReportException(_LogTag, "解析名言存档数据", std::current_exception());
	}
	return true;
}

// The handler is a single instance, so its state would otherwise pass from one test to the next.
// Listeners and the view pointer are dropped too.
void QuotesGameHandler::ResetForTests() {
	PackInfos.clear();
	LevelDictionary.clear();
	NextPackIndex = NextCategoryIndex = NextLevelIndex = 0;
	BackupLevelData.reset();
	MaxPlayLevel.reset();
	currentActiveLevel.reset();
	_MaxLevelNumber = -1;
	loadLevelsCompleted = false;
	loadLevelsCompletedAction.Clear();
	afterLoadLevelPackN.Clear();
	gameView = nullptr;
}

} // namespace Gridwell
