#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "platform/base/Args.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Engine {
struct TextAsset;
}

namespace Gridwell {

// The word set for bonus words, the thresholds of the store's sale badge and the music now
// playing. Main thread only.
class GameDataHelper : public Pelkan::SingleInstanceBase<GameDataHelper> {
public:
	// Called once by the game controller after Home is shown. The word files are read here and the word
	// set is built on a worker, handed back at the end of a frame.
	void Initial();
	// Reads the word files and builds the set on this thread.
	void LoadWordFile();
	void InitialAboutStoreCondition();

	// Every accepted word, trimmed, case as in the word files; lookups are exact. A set still being built
	// is finished here first, so a lookup never misses a word for being early.
	const std::unordered_set<std::string>& Words();
	// What Words gives once the set is handed over; set directly only where no build was started.
	std::unordered_set<std::string> AllWords;
	// (minimum passed level, maximum store openings).
	std::pair<int, int> ShowSaleImageConditions{5, 10};
	std::string CurrentBackgroundMusicId = "music_page_home";

	static constexpr const char* _LogTag = "GameDataHelper";

private:
	using WordTexts = std::vector<std::shared_ptr<const Engine::TextAsset>>;
	struct PendingWords {
		WordTexts texts;
		std::future<std::unordered_set<std::string>> built;
		std::stop_source stop;
		// Set by the worker as it begins: a build under way is waited for, not done twice.
		std::shared_ptr<std::atomic<bool>> started = std::make_shared<std::atomic<bool>>(false);
		std::chrono::steady_clock::time_point began;
	};

	WordTexts ReadWordFiles();
	static std::unordered_set<std::string> BuildWords(const WordTexts& texts, const std::stop_token& stop = {});
	void TakeWords(std::unordered_set<std::string> words, std::chrono::steady_clock::time_point began);
	void LoadWordFileOnWorker();
	// Takes a finished build; with wait, one not finished is built here instead.
	void TakePendingWords(bool wait);
	void OnRemoteConfig(const Engine::Args& data);

	std::unique_ptr<PendingWords> pending;
};

} // namespace Gridwell
