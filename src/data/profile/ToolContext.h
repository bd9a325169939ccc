#pragma once

#include "core/framework/CheckedNumber.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace Gridwell {

// The profile's bonus-word progress, saved as JSON text inside the profile record.
struct ToolContext {
	int CurrentBounsStage = 0;
	int CurrentBounsWordsCount = 0;
	int FoundBounsWordsTimes = 0;
};

// Missing members keep their defaults; a member of the wrong type, or a number past the field's
// range, throws.
inline void to_json(nlohmann::ordered_json& j, const ToolContext& c) {
	j = nlohmann::ordered_json{{"CurrentBounsStage", c.CurrentBounsStage},
	                           {"CurrentBounsWordsCount", c.CurrentBounsWordsCount},
	                           {"FoundBounsWordsTimes", c.FoundBounsWordsTimes}};
}

inline int ToolContextCount(const nlohmann::ordered_json& j, const char* key, int current) {
	auto found = j.find(key);
	if (found == j.end())
		return current;
	if (std::optional<int> count = Pelkan::CheckedNumber<int>(*found))
		return *count;
	throw std::out_of_range(std::string("ToolContext: ") + key + " is not a whole number of the field's range");
}

inline void from_json(const nlohmann::ordered_json& j, ToolContext& c) {
	if (!j.is_object())
		throw std::invalid_argument("ToolContext is not a JSON object");
	c.CurrentBounsStage = ToolContextCount(j, "CurrentBounsStage", c.CurrentBounsStage);
	c.CurrentBounsWordsCount = ToolContextCount(j, "CurrentBounsWordsCount", c.CurrentBounsWordsCount);
	c.FoundBounsWordsTimes = ToolContextCount(j, "FoundBounsWordsTimes", c.FoundBounsWordsTimes);
}

} // namespace Gridwell
