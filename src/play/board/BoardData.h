#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Gridwell {

// The letter board of a word-search level. board[row][col]; row 0 is the bottom row, column 0
// the left one; letter 0 is an empty cell. The level state owns it and the grid changes it in
// place as words are removed. Saved as {"rows", "cols", "board"}, each cell a one-character
// string. A saved board whose sizes disagree with its rows is refused as a whole.
struct BoardData {
	int rows = 0;
	int cols = 0;
	std::vector<std::vector<char16_t>> board;

	// Shape.
	// Whether board holds exactly rows rows of cols cells each.
	bool HasConsistentSize() const;
	// Letter at a cell, 0 for an empty cell or one outside the board.
	char16_t At(int row, int col) const;

	// Saved form.
	nlohmann::ordered_json ToJson() const;
	std::string Serialize() const;
	// Throws BoardDataError on a malformed or inconsistent board.
	static BoardData FromJson(const nlohmann::ordered_json& json);
	// Logs one line and gives nothing for text that is not a consistent board.
	static std::optional<BoardData> Deserialize(std::string_view text);

	// Lets the level state save and load its board in this form; called once at start-up.
	static void InstallSaveHooks();

	// Letters. Words reach the board as UTF-16 units; characters outside the basic plane
	// become U+FFFD, since a cell holds one 16-bit character.
	static std::u16string ToBoardWord(std::string_view utf8);
	static std::string ToUtf8(std::u16string_view letters);

	friend bool operator==(const BoardData&, const BoardData&) = default;
};

// A saved board that cannot be used.
class BoardDataError : public std::runtime_error {
public:
	using std::runtime_error::runtime_error;
};

// Hooks for the JSON library, so the engine's JSON facade reads and writes boards directly.
void to_json(nlohmann::ordered_json& json, const BoardData& data);
void from_json(const nlohmann::ordered_json& json, BoardData& data);
void to_json(nlohmann::json& json, const BoardData& data);
void from_json(const nlohmann::json& json, BoardData& data);

} // namespace Gridwell
