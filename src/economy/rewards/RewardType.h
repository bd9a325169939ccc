#pragma once

#include <string>
#include <vector>

namespace Gridwell {

// The reward keys, also the keys of the free tools.
class RewardType {
public:
	static inline const std::string ShuffleTool = "Shuffle";
	static inline const std::string SearchTool = "Search";
	static inline const std::string LettersHintTool = "LettersHint";
	static inline const std::string Coin = "Coin";
	// Every key, "Bee" included, in this order; never changed.
	static inline const std::vector<std::string> All = {ShuffleTool, SearchTool, LettersHintTool, Coin, "Bee"};
};

} // namespace Gridwell
