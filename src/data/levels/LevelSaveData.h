#pragma once

#include "data/levels/LevelData.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Gridwell {

// The board of a word-search level, a record of the play subsystem.
struct BoardData;

// A word that can be swiped on the board now; worked out by the game, never saved.
struct SelectableWord {
	std::string word;
	int startRow = 0;
	int startCol = 0;
	bool isVertical = false;
	bool isReversed = false;
};

// The state of one level in play, saved inside the game record under the owning source's key.
class LevelSaveData {
public:
	explicit LevelSaveData(const LevelData& level);
	// Throws when the map holds a letter-hint count that is not a number.
	explicit LevelSaveData(const nlohmann::ordered_json& saved);

	// Throws like the map constructor; the caller reports a failed load.
	void Load(const nlohmann::ordered_json& saved);
	nlohmann::ordered_json Save() const;

	std::vector<SelectableWord> SelectableWords;
	std::set<std::string> foundLevelWords;
	std::set<std::string> foundExtraWords;
	bool completed = false;
	int StartTimes = 0;
	std::map<std::string, int> letterHints;
	std::map<std::string, std::set<int>> tileHints;
	std::shared_ptr<BoardData> boardData;

private:
	std::optional<std::string> boardText;
};

} // namespace Gridwell
