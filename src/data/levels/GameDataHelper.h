#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "platform/base/Args.h"

#include <string>
#include <unordered_set>
#include <utility>

namespace Gridwell {

// The word set for bonus words, the thresholds of the store's sale badge and the music now
// playing. Main thread only.
class GameDataHelper : public Pelkan::SingleInstanceBase<GameDataHelper> {
public:
	// Called once by the game controller after Home is shown.
	void Initial();
	void LoadWordFile();
	void InitialAboutStoreCondition();

	// Every accepted word, trimmed, case as in the word files; lookups are exact.
	std::unordered_set<std::string> AllWords;
	// (minimum passed level, maximum store openings).
	std::pair<int, int> ShowSaleImageConditions{5, 10};
	std::string CurrentBackgroundMusicId = "music_page_home";

	static constexpr const char* _LogTag = "GameDataHelper";

private:
	void AddWords(const std::string& text);
	void OnRemoteConfig(const Engine::Args& data);
};

} // namespace Gridwell
