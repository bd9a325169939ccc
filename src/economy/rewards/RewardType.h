#pragma once

#include "data/profile/UserInfoEx.h"

#include <string>
#include <vector>

namespace Gridwell {

// The reward keys every reward record and popup names. Only "Coin" and the three tools are credited by the
// collection popup; "Bee" travels as a further free-tool key and "Theme" is the level-complete page's theme
// prize, paid by its own action.
class RewardType {
public:
	static inline const std::string Coin = "Coin";
	static inline const std::string ShuffleTool = "Shuffle";
	static inline const std::string SearchTool = "Search";
	static inline const std::string LettersHintTool = "LettersHint";
	static inline const std::string Bee = "Bee";
	static inline const std::string Theme = "Theme";
	// Every free-tool key, "Theme" not among them; the first-run defaults give the profile a count of each.
	// Replacing the list changes those defaults.
	static inline std::vector<std::string>& All = UserInfoEx::FreeToolKeys;
};

} // namespace Gridwell
