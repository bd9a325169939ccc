#pragma once

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

namespace Gridwell {

// The state of the secret-word feature, saved whole with the player's data. Letters are single
// characters of the level texts, compared case included.
struct SecretWordContext {
	bool HasCompleted = false;
	std::string CurrentWord;
	std::set<char16_t> CurrentLetters;
	std::set<char16_t> FoundCharacters;
	std::string RewardType;
	int RewardQuantity = 0;
	bool HasCollectReward = false;
	int FoundTotalNum = 0;
	// Newest first.
	std::vector<std::string> LastFoundWords;

	bool HasWord() const { return !CurrentWord.empty(); }

	// Members by name, the letter sets as arrays of one-letter texts. Read tolerantly: a member that
	// is missing or cannot be read keeps its default; FromJson throws std::invalid_argument only for a
	// value that is not an object.
	nlohmann::ordered_json ToJson() const;
	static SecretWordContext FromJson(const nlohmann::ordered_json& json);
};

} // namespace Gridwell
