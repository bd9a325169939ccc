/*
 * Turns the play enums into text by using each value as an index into a name table, so the order
 * of a table must follow the numbers in GameEnums.h.
 */
#include "play/game/GameEnums.h"

#include <array>
#include <string_view>

namespace Gridwell {

namespace {

template <size_t N>
std::string NameOf(const std::array<std::string_view, N>& names, int32_t value) {
	// The sign is tested before the cast, since a negative number would become a huge size_t. For
	// GameState, 3 gives "Pause" and 4 gives "4".
	if (value >= 0 && static_cast<size_t>(value) < N) {
		return std::string(names[static_cast<size_t>(value)]);
	}
	return std::to_string(value);
}

} // namespace

std::string GameCategoryName(GameCategory value) {
	static constexpr std::array<std::string_view, 4> names{"Crush", "Cross", "Connect", "Quotes"};
	return NameOf(names, static_cast<int32_t>(value));
}

std::string PlayModeName(PlayMode value) {
	static constexpr std::array<std::string_view, 2> names{"Normal", "DailyChallenge"};
	return NameOf(names, static_cast<int32_t>(value));
}

std::string GameModeName(GameMode value) {
	static constexpr std::array<std::string_view, 2> names{"Normal", "Guid"};
	return NameOf(names, static_cast<int32_t>(value));
}

std::string GameStateName(GameState value) {
	static constexpr std::array<std::string_view, 4> names{"None", "Playing", "End", "Pause"};
	return NameOf(names, static_cast<int32_t>(value));
}

} // namespace Gridwell
