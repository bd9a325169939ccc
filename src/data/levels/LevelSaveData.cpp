/*
 * Turns a level's saved progress into JSON and back. Load replaces the word sets, hints and board
 * only where their key holds a value, and Save writes the same keys again. The board passes
 * through hooks, and its raw text is kept when no hook can read it.
 */
#include "data/levels/LevelSaveData.h"

#include "core/framework/ExtensionHelper.h"
#include "data/hooks/DataHooks.h"
#include "platform/base/Format.h"

#include <stdexcept>

namespace Gridwell {

using Json = nlohmann::ordered_json;

// The level is not used: a new save starts from the members' defaults.
LevelSaveData::LevelSaveData(const LevelData&) {}

LevelSaveData::LevelSaveData(const Json& saved) {
	Load(saved);
}

namespace {

bool IsSet(const Json& saved, const char* key) {
	return saved.is_object() && saved.contains(key) && !saved[key].is_null();
}

// An absent or null key keeps the current words, but a malformed value empties them: ["CAT", 5]
// yields no words, not just CAT.
void ReadWordSet(const Json& saved, const char* key, std::set<std::string>& words) {
	if (!IsSet(saved, key))
		return;
	words.clear();
	const Json& value = saved[key];
	if (!value.is_array())
		return;
	std::set<std::string> read;
	for (const auto& item : value) {
		if (!item.is_string())
			return;
		read.insert(item.get<std::string>());
	}
	words = std::move(read);
}

// A value stored as an object or number is turned into its JSON text, so the parsers receive text
// either way.
std::string TextOf(const Json& value) {
	return value.is_string() ? value.get<std::string>() : value.dump();
}

} // namespace

void LevelSaveData::Load(const Json& saved) {
	ReadWordSet(saved, "FoundWords", foundLevelWords);
	ReadWordSet(saved, "FoundExtraWords", foundExtraWords);
	if (IsSet(saved, "LetterHints")) {
		// Cleared first, so a parser that throws leaves no hints of the earlier state behind.
		letterHints.clear();
		letterHints = Pelkan::ExtensionHelper::ToDic(TextOf(saved["LetterHints"]), ',');
	}
	if (IsSet(saved, "TileHints")) {
		tileHints.clear();
		tileHints = Pelkan::ExtensionHelper::ToDicH(TextOf(saved["TileHints"]), ',', '-');
	}
	completed = Pelkan::ExtensionHelper::Parse(saved, "Completed", false);
	StartTimes = Pelkan::ExtensionHelper::Parse(saved, "StartTimes", 0);
	if (IsSet(saved, "BoardData")) {
		std::string text = TextOf(saved["BoardData"]);
		if (DataHooks::DeserializeBoard) {
			boardData = DataHooks::DeserializeBoard(text);
			// Only one form of the board is current; older raw text must not linger beside the
			// parsed board.
			boardText.reset();
		} else {
			boardText = std::move(text);
		}
	}
}

Json LevelSaveData::Save() const {
	Json saved;
	saved["FoundWords"] = foundLevelWords;
	saved["FoundExtraWords"] = foundExtraWords;
	// The parsed board wins if it can be written, then the raw text unchanged. Otherwise null is
	// stored, which Load treats as an absent key.
	if (boardData && DataHooks::SerializeBoard)
		saved["BoardData"] = DataHooks::SerializeBoard(*boardData);
	else if (boardText)
		saved["BoardData"] = *boardText;
	else
		saved["BoardData"] = nullptr;
	saved["Completed"] = completed;
	saved["LetterHints"] = Pelkan::ExtensionHelper::ToStr(letterHints, ",");
	saved["TileHints"] = Pelkan::ExtensionHelper::ToStrH(tileHints, ",", "-");
	saved["StartTimes"] = StartTimes;
	return saved;
}

} // namespace Gridwell
