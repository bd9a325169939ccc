/*
 * Measures saving and loading a document of seven records whose sizes and nesting resemble real
 * play. RealisticRecords builds the data before timing starts, BenchFolder supplies an empty
 * folder and reset singletons, and each case registers the records with the shared save manager.
 * The save case times repeated Save calls and waits for the background writes only after the loop.
 * The load case writes the document once and makes each iteration start again from the file.
 */
#include "data/save/SaveManager.h"
#include "platform/base/Console.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Device.h"
#include "platform/device/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Hands out a fixed id and a copy of fixed JSON, so a save spends no time gathering game state.
class Record : public Pelkan::ISaveable {
public:
	Record(std::string id, Json data) : id(std::move(id)), data(std::move(data)) {}
	std::string SaveId() const override { return id; }
	Json GetSaveData() override { return data; }

	std::string id;
	Json data;
};

// A document shaped like a player's after a few weeks: the profile with its nested texts and
// 30 quests, a game record with the play state of three sources, and the smaller managers.
std::vector<Record> RealisticRecords() {
	Json quests = Json::array();
	for (int i = 0; i < 30; ++i) {
		// In these braces a list made up only of pairs that start with a string becomes an object,
		// so Reward turns into {"Coin":50,"Shuffle":1}. Progress is (i * 3) % 20, which gives 1
		// for i = 7, and every fourth quest from 0 to 28 is completed, eight in all.
		quests.push_back({{"Id", i},
		                  {"QuestType", i % 6},
		                  {"Target", 20 + i},
		                  {"Progress", i * 3 % 20},
		                  {"Reward", {{"Coin", 50}, {"Shuffle", 1}}},
		                  {"BeginTime", "2026-03-01T10:00:00Z"},
		                  {"EndTime", "2026-03-03T10:00:00Z"},
		                  {"IsCompleted", i % 4 == 0}});
	}
	// ToolContext, GuidContext and Quests are dumped to text before they go in. The document thus
	// carries JSON inside strings, whose quotes are escaped again when the whole is written, which
	// makes the file larger than plain nesting would.
	Json user = {{"UserId", "5f0c7a2e9b1d4c3fa8e6d7b9c0a1b2c3"},
	             {"UserName", "Player"},
	             {"FacebookId", "1029384756"},
	             {"Token", "EAAGm0PX4ZCpsBAKZC9wZDZD-access-token"},
	             {"PassedLevel", 1275},
	             {"PassedQuoteLevelNum", 84},
	             {"Coins", 3480},
	             {"GameScore", 182345},
	             {"OpenGameTimes", 211},
	             {"RemoveAds", false},
	             {"HasPurchaseVip", true},
	             {"Costs", 19.96},
	             {"MaxPrice", 9.99},
	             {"RateStar", 5},
	             {"WatchRewardAdTimes", 3},
	             {"FreeToolsTimes", {{"Shuffle", 2}, {"Search", 0}, {"LettersHint", 1}, {"Coin", 0}, {"Bee", 0}}},
	             {"OtherInfo", {{"OpenStoreTimes", 14}, {"UseShuffleToolTimes", 88}, {"UseSearchToolTimes", 31}}},
	             {"PurchasedGoods", {"remove_ads", "daily_vip", "coins_1200"}},
	             {"ToolContext", Json{{"BonusWordsCount", 17}, {"BonusWordsTotal", 25}}.dump()},
	             {"GuidContext", Json{{"HasTipPlayDailupuzzle", true}, {"HasShowGuide", true}}.dump()},
	             {"GameContext", "1,4200,35,2026-03-01 00:00:00,3,2026-02-22:3800|2026-02-15:4100,12|13|14"},
	             {"Quests", quests.dump()},
	             {"LastLoginTime", "2026-03-05T18:22:10Z"},
	             {"LastQuitTime", "2026-03-05T19:02:44Z"},
	             {"FirstOpenDate", "2025-11-02T00:00:00"}};
	Json grid = Json::object();
	for (const char* source : {"CrushGameNormalHandler", "CrushGameDailyPuzzleHandler", "QuotesGameHandler"}) {
		Json found = Json::array();
		for (int w = 0; w < 12; ++w) {
			found.push_back("WORD" + std::to_string(w));
		}
		// Each source's state is also stored as dumped text, so the grid object maps three names
		// to three strings, not to nested objects.
		grid[source] = Json{
		    {"LevelNumber", 1276},
		    {"FoundWords", found},
		    {"BonusWords", {"ODE", "TOE", "DOTE"}},
		    {"Board", "A,B,C,D|E,F,G,H|I,J,K,L|M,N,O,P"},
		    {"HintLetters",
		     {3, 7, 9}}}.dump();
	}
	return {Record("UserInfo", user),
	        Record("save_data_grid", grid),
	        Record("ThemeManager", {{"CurrentTheme", 7}, {"Unlocked", {1, 2, 3, 4, 5, 6, 7}}}),
	        Record("SecretWordsManager", {{"Found", {"QUILL", "MOOR", "FERN"}}, {"Index", 3}}),
	        Record("QuestsManager", {{"LastTime", "2026-03-05T10:00:00Z"}, {"LastIndex", 12}}),
	        Record("PiggyBankManager",
	               {{"HasStart", true}, {"CurrentCoin", 925}, {"HasMaxedOut", false}, {"HasPurchased", false}}),
	        Record("LotteryPopup", {{"LastSaveDate", "2026-03-05"}, {"LotteryTimes", 2}, {"AvailableTimes", 3}})};
}

struct BenchFolder {
	BenchFolder() {
		path = fs::temp_directory_path() / ("quill-bench-save-" + std::to_string(::getpid()));
		// A folder left by an earlier process with the same id would bring old files into the run,
		// so it is emptied first.
		fs::remove_all(path);
		fs::create_directories(path);
		Engine::Device::SetPersistentDataPath(path);
		Engine::PreferenceStore::ResetForTests();
		Pelkan::SaveManager::Instance().ResetForTests();
	}
	~BenchFolder() {
		Engine::PreferenceStore::ResetForTests();
		Pelkan::SaveManager::Instance().ResetForTests();
		fs::remove_all(path);
	}
	fs::path path;
};

void BM_SaveManagerSave(benchmark::State& state) {
	// Declared before the folder and so destroyed after it: the capture still covers the folder's
	// tear-down.
	Engine::Console::Capture quiet;
	BenchFolder folder;
	std::vector<Record> records = RealisticRecords();
	auto& store = Pelkan::SaveManager::Instance();
	// The manager is given pointers to the vector's elements. Adding or removing records after
	// this loop could move them and leave those pointers dangling.
	for (Record& record : records) {
		store.Register(&record);
	}
	// The backup values repeat the level and coins of the UserInfo record, here as text. Only the
	// save case sets this callback.
	store.GetDataFun = [] { return Pelkan::SaveManager::BackupData{{"PassedLevel", "1275"}, {"Coins", "3480"}}; };
	// The main thread's part: the document, its cipher and the temporaries; the writer flushes behind it.
	for (auto _ : state) {
		store.Save();
	}
	// The file's size is read next, so the queued writes have to be finished by then. Waiting
	// outside the loop keeps the disk time out of the measured saves.
	Engine::FinishWritesInOrder();
	state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder.path / "save"));
}
BENCHMARK(BM_SaveManagerSave)->Unit(benchmark::kMillisecond);

void BM_SaveManagerLoad(benchmark::State& state) {
	Engine::Console::Capture quiet;
	BenchFolder folder;
	std::vector<Record> records = RealisticRecords();
	auto& store = Pelkan::SaveManager::Instance();
	for (Record& record : records) {
		store.Register(&record);
	}
	// One save supplies the file for all iterations; it runs before the loop and is not timed.
	store.Save();
	for (auto _ : state) {
		// A fresh run: the first LoadSave reads, deciphers and parses the file.
		store.ResetForTests();
		// Only the UserInfo record is asked for, and by its id. DoNotOptimize keeps the compiler
		// from dropping the unused result.
		benchmark::DoNotOptimize(store.LoadSave("UserInfo"));
	}
}
BENCHMARK(BM_SaveManagerLoad)->Unit(benchmark::kMillisecond);

} // namespace
