#pragma once

#include <cstdint>
#include <string>

namespace Gridwell {

// Kind of puzzle; picks the game view. The names reach analytics and log lines as text.
enum class GameCategory : int32_t { Crush = 0, Cross = 1, Connect = 2, Quotes = 3 };

// A regular level run or the daily puzzle.
enum class PlayMode : int32_t { Normal = 0, DailyChallenge = 1 };

// A game view's mode; Guid while a tutorial runs.
enum class GameMode : int32_t { Normal = 0, Guid = 1 };

// State of a game view.
enum class GameState : int32_t { None = 0, Playing = 1, End = 2, Pause = 3 };

// The value names as written; a value outside the list gives its number.
std::string GameCategoryName(GameCategory value);
std::string PlayModeName(PlayMode value);
std::string GameModeName(GameMode value);
std::string GameStateName(GameState value);

} // namespace Gridwell
