#pragma once

#include <nlohmann/json.hpp>

namespace Gridwell {

// The profile's bonus-word progress, saved as JSON text inside the profile record.
struct ToolContext {
	int CurrentBounsStage = 0;
	int CurrentBounsWordsCount = 0;
	int FoundBounsWordsTimes = 0;
};

// Missing members keep their defaults; a member of the wrong type throws.
inline void to_json(nlohmann::ordered_json& j, const ToolContext& c) {
	j = nlohmann::ordered_json{{"CurrentBounsStage", c.CurrentBounsStage},
	                           {"CurrentBounsWordsCount", c.CurrentBounsWordsCount},
	                           {"FoundBounsWordsTimes", c.FoundBounsWordsTimes}};
}

inline void from_json(const nlohmann::ordered_json& j, ToolContext& c) {
	c.CurrentBounsStage = j.value("CurrentBounsStage", c.CurrentBounsStage);
	c.CurrentBounsWordsCount = j.value("CurrentBounsWordsCount", c.CurrentBounsWordsCount);
	c.FoundBounsWordsTimes = j.value("FoundBounsWordsTimes", c.FoundBounsWordsTimes);
}

} // namespace Gridwell
