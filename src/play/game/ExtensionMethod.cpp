/*
 * Derives a level's progress from its word list and its saved state, and adds helpers for copying
 * a board, finding a scene object by name and writing a colour as text. The progress methods walk
 * Words from the front, so their results keep the level's order, and absent level data gets a
 * default answer.
 */
#include "play/game/ExtensionMethod.h"

#include "platform/base/Format.h"
#include "platform/scene/GameObject.h"

namespace Gridwell {

std::shared_ptr<LevelSaveData> ExtensionMethod::GetLevelSaveData(const LevelData& levelData, int passedLevelNum) {
	auto saveData = std::make_shared<LevelSaveData>(levelData);
	// The comparison includes equality: with 7 levels passed, level 7 starts out completed and
	// level 8 does not.
	saveData->completed = passedLevelNum >= levelData.GameLevelNumber;
	return saveData;
}

bool ExtensionMethod::CheckCompleted(const ActiveLevel& level) {
	// Absent level data counts as completed, the same answer an empty word list gives.
	if (!level.levelData) {
		return true;
	}
	for (const std::string& word : level.levelData->Words) {
		if (!level.IsFound(word)) {
			return false;
		}
	}
	return true;
}

std::vector<std::string> ExtensionMethod::FoundRemaingWords(const ActiveLevel& level) {
	// Without saved state no word can count as found, so the whole list remains; without level
	// data the list is empty.
	if (!level.levelData || !level.levelSaveData) {
		return level.levelData ? level.levelData->Words : std::vector<std::string>{};
	}
	return FoundRemaingWords(*level.levelSaveData, *level.levelData);
}

std::vector<std::string> ExtensionMethod::FoundRemaingWords(const LevelSaveData& savedData,
                                                            const LevelData& levelData) {
	std::vector<std::string> remaining;
	for (const std::string& word : levelData.Words) {
		if (!savedData.foundLevelWords.contains(word)) {
			remaining.push_back(word);
		}
	}
	return remaining;
}

std::vector<int> ExtensionMethod::RemainLastWordNotFound(const ActiveLevel& level) {
	std::vector<int> positions;
	if (!level.levelData) {
		return positions;
	}
	const std::vector<std::string>& words = level.levelData->Words;
	// The search stops at two, so a result of size 1 means exactly one word is left.
	for (size_t i = 0; i < words.size() && positions.size() < 2; ++i) {
		if (!level.IsFound(words[i])) {
			positions.push_back(static_cast<int>(i));
		}
	}
	return positions;
}

bool ExtensionMethod::IsMainGame(const ActiveLevel& level) {
	return level.GameCategory == GameCategory::Crush;
}

BoardData ExtensionMethod::DeepCloneBoardData(const BoardData& origin) {
	// The rows are values, so a copy already shares no cell with the origin.
	BoardData copy;
	copy.rows = origin.rows;
	copy.cols = origin.cols;
	copy.board = origin.board;
	return copy;
}

Engine::GameObject* ExtensionMethod::GetChild(const Engine::GameObject* parentTF, std::string_view childName) {
	if (!parentTF) {
		return nullptr;
	}
	if (Engine::GameObject* direct = parentTF->Find(childName)) {
		return direct;
	}
	// Depth first: a match deep below the first child wins over a nearer one below the second.
	for (Engine::GameObject* child : parentTF->Children()) {
		if (Engine::GameObject* found = GetChild(child, childName)) {
			return found;
		}
	}
	return nullptr;
}

std::string ExtensionMethod::ToStr(const Engine::Color& color) {
	return Engine::Format::Fill("{0},{1},{2},{3}", color.r, color.g, color.b, color.a);
}

} // namespace Gridwell
