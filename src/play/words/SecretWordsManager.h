#pragma once

#include "core/framework/SingleInstanceBase.h"
#include "data/save/ISaveable.h"
#include "play/words/SecretWordContext.h"

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Gridwell {

class ActiveLevel;
class LevelData;

// The secret words of the normal levels: one word of the built-in list at a time, chosen so that its
// letters come from the next few levels' letters; every level word found gives the secret word the
// letters it holds, and the tip popup shows them. Runs only when EnableSecretWord is set; saved as
// "SecretWordsManager" {"Context": text}. Main thread only.
class SecretWordsManager : public Pelkan::SingleInstanceBase<SecretWordsManager>, public Pelkan::ISaveable {
public:
	// Lifecycle.
	void Initial();
	bool HasStart = false;

	// Saving.
	std::string SaveId() const override { return "SecretWordsManager"; }
	nlohmann::ordered_json GetSaveData() override;
	void LoadData(const nlohmann::ordered_json& record);

	// Words.
	// The built-in list; false when it is missing or empty.
	bool LoadWords();
	void SelectASecretWord(const ActiveLevel& level);
	// A reward key and amount, drawn from 1 .. 9,999.
	std::pair<std::string, int> SelectReward();
	static std::pair<std::string, int> RewardFor(int draw);
	static std::set<char16_t> GetLetters(const std::string& word);
	static std::set<char16_t> GetLetters(const std::vector<std::string>& words);
	// The level's letters: "q", unless it lacks letters of the level's words (then those words' letters).
	static std::set<char16_t> LevelLetters(const LevelData& level);

	// The found-word popup.
	// Started, a completed word, and its reward not handed over yet.
	bool CanPopup() const;
	// Pays a completed word's reward through the game controller, saves, and shows it; once per word.
	void ShowCompletedPopup();

	SecretWordContext Context;
	// Each word with its distinct letters, in list order.
	std::vector<std::pair<std::string, std::set<char16_t>>> SecretWords;
	// The draws of the choice and the reward; a test may seed it.
	std::mt19937 random{std::random_device{}()};

	static constexpr const char* _LogTag = "SecretWordsManager";

	void ResetForTests();

private:
	void AddListener();
	void OnStartLevel(const std::shared_ptr<ActiveLevel>& level);
	void OnFoundLevelWord(const std::string& word, const std::shared_ptr<ActiveLevel>& level);
	static bool IsNormalWordSearch(const ActiveLevel& level);
	void Credit(const std::string& type, int quantity);

	bool isRegistered = false;
	uint64_t startToken = 0;
	uint64_t foundToken = 0;
};

} // namespace Gridwell
