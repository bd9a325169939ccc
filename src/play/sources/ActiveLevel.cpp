/*
 * Answers questions about the level in play from two shared objects, the level's data and its
 * saved state, and keeps no copy of what it reads.
 */
#include "play/sources/ActiveLevel.h"

#include "platform/base/Format.h"

namespace Gridwell {

int ActiveLevel::CurrentLevelNumber() const {
	return levelData ? levelData->GameLevelNumber : 0;
}

int ActiveLevel::StartTimes() const {
	return levelSaveData ? levelSaveData->StartTimes : 0;
}

bool ActiveLevel::IsCompleted() const {
	return levelSaveData && levelSaveData->completed;
}

void ActiveLevel::SetIsCompleted(bool value) {
	// Without a saved state the value is dropped.
	if (levelSaveData) {
		levelSaveData->completed = value;
	}
}

double ActiveLevel::Progress() const {
	// The empty word list is caught here because the share below divides by its size.
	if (!levelData || !levelSaveData || levelData->Words.empty()) {
		return 0;
	}
	// The cast keeps this from being an integer division: 2 of 3 words give 0.6667, rounded as 67
	// and returned as 0.67.
	double share = static_cast<double>(levelSaveData->foundLevelWords.size()) / levelData->Words.size();
	return Engine::Format::RoundHalfEven(share * 100) / 100;
}

bool ActiveLevel::IsFound(const std::string& word) const {
	return levelSaveData && levelSaveData->foundLevelWords.contains(word);
}

} // namespace Gridwell
