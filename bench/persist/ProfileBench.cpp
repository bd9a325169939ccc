/*
 * Times saving and loading a player profile through the process-wide save manager, beside a game
 * record of 100 levels. ProfileStore directs persistent data to a temporary folder, resets the
 * shared singletons, fills the profile and registers both records; its destructor undoes this, so
 * each benchmark holds one store for its whole run. The save case writes the same unchanged data
 * over and over. The load case saves once, then resets the manager and parses into a new profile
 * in each iteration.
 */
#include "core/framework/Log.h"
#include "data/levels/LevelSaveData.h"
#include "data/profile/UserInfo.h"
#include "data/save/SaveManager.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The game record as the game screen writes it: one level state per played level.
class FoundWordsRecord : public Pelkan::ISaveable {
public:
	// The JSON is built once here, so GetSaveData only copies it and the cost of building level
	// states stays out of the timed saves.
	FoundWordsRecord() {
		for (int level = 1; level <= 100; level++) {
			Gridwell::LevelSaveData state{Gridwell::LevelData{}};
			for (int word = 0; word < 8; word++)
				state.foundLevelWords.insert("WORD" + std::to_string(level) + "X" + std::to_string(word));
			state.foundExtraWords = {"EXTRA" + std::to_string(level)};
			state.letterHints = {{"WORD" + std::to_string(level) + "X1", 2}};
			state.StartTimes = 2;
			// Levels 1 to 99 count as completed and level 100 is still in play.
			state.completed = level < 100;
			record["level_" + std::to_string(level)] = state.Save();
		}
	}
	std::string SaveId() const override { return "save_data_grid"; }
	Json GetSaveData() override { return record; }

private:
	Json record;
};

void FillProfile(Gridwell::UserInfo& user) {
	user.SetUserId("0123456789abcdef0123456789abcdef");
	user.SetToken(std::string(180, 't'));
	user.SetPassedLevel(480);
	user.SetCoins(2350);
	user.SetGameScore(91000);
	for (const char* key : {"Shuffle", "Search", "LettersHint", "Coin", "Bee"})
		user.FreeToolsTimes()[key] = 3;
	for (int i = 0; i < 6; i++)
		user.PurchasedGoods().insert("product_" + std::to_string(i));
	for (int i = 0; i < 30; i++) {
		Pelkan::Model::QuestEntity quest;
		quest.QuestType = Pelkan::Model::QuestType::Daily;
		quest.Id = std::to_string(i);
		quest.Name = "Quest" + std::to_string(i);
		quest.Title = "FIND WORDS";
		quest.TrigerId = i % 6;
		quest.Describe = "Find {0} answer words.";
		quest.StageDetail = Pelkan::Model::QuestEntity::QuestStage(1, 20, 0);
		// StageDetail is reached through ->, so the stage must be assigned first. Values run from
		// 0 to 19, then from 0 to 9 for the last ten quests.
		quest.StageDetail->CurrentValue = i % 20;
		quest.StageDetail->Reward = {{"Coin", 50}};
		quest.BeginTime = Engine::DateTime(2026, 12, 20, 10, 0, 0, 0, Engine::DateTimeKind::Utc);
		quest.EndTime = quest.BeginTime->AddHours(2);
		user.Quests.push_back(quest);
	}
	for (int day = 1; day <= 30; day++) {
		// Dates count back from today, so day 3 puts a score of 30 under the date three days ago.
		// The keys therefore differ between runs on different days, while their number stays 30.
		user.GameContext().HistoryScore()[Engine::DateTime::UtcNow().Date().AddDays(-day)] = day * 10;
		user.GameContext().DailyPuzzleHistory().insert(day);
	}
	user.OtherInfo["OpenStoreTimes"] = 12;
}

class ProfileStore {
public:
	ProfileStore() {
		// The process id keeps benchmarks running at the same time out of each other's folder.
		folder = fs::temp_directory_path() / ("quill-bench-profile-" + std::to_string(::getpid()));
		fs::create_directories(folder);
		Engine::Device::SetPersistentDataPath(folder);
		Engine::PreferenceStore::ResetForTests();
		Pelkan::Log::SetLogLevel(Pelkan::LogType::None);
		Pelkan::SaveManager::Instance().ResetForTests();
		FillProfile(user);
		// The manager receives the addresses of two members, so the store must stay in place while
		// they are registered.
		Pelkan::SaveManager::Instance().Register(&user);
		Pelkan::SaveManager::Instance().Register(&game);
	}
	~ProfileStore() {
		Pelkan::SaveManager::Instance().ResetForTests();
		Pelkan::Log::SetLogLevel(Pelkan::LogType::Info);
		fs::remove_all(folder);
	}

	fs::path folder;
	Gridwell::UserInfo user;
	FoundWordsRecord game;
};

void BM_ProfileSave(benchmark::State& state) {
	ProfileStore store;
	for (auto _ : state)
		Pelkan::SaveManager::Instance().Save();
	state.counters["bytes"] = static_cast<double>(fs::file_size(Pelkan::SaveManager::Instance().SaveFilePath()));
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMillisecond);

// A fresh run: the document is read and deciphered once, then the profile parses its record.
void BM_ProfileLoad(benchmark::State& state) {
	ProfileStore store;
	Pelkan::SaveManager::Instance().Save();
	for (auto _ : state) {
		auto& saveManager = Pelkan::SaveManager::Instance();
		saveManager.ResetForTests();
		// A new profile each time makes ParseData fill an untouched object, not one that already
		// holds the loaded values.
		Gridwell::UserInfo user;
		saveManager.Register(&user);
		benchmark::DoNotOptimize(user.ParseData(saveManager.LoadSave(&user)));
	}
}
BENCHMARK(BM_ProfileLoad)->Unit(benchmark::kMillisecond);

} // namespace
