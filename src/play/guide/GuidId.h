#pragma once

namespace Gridwell {

// The feature introductions of the guide popup, by the id its input names.
struct GuidId {
	static constexpr const char* Quests = "Quests";
	static constexpr const char* SystemMessage = "SystemMessage";
	static constexpr const char* Lottery = "Lottery";
	static constexpr const char* PlayDailyPuzzle = "PlayDailyPuzzle";
	static constexpr const char* ChangeSkin = "ChangeSkin";
	static constexpr const char* GroupLeaderboardNickName = "GroupLeaderboardNickName";
	static constexpr const char* PlayQuotes = "PlayQuotes";
};

} // namespace Gridwell
