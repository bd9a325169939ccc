/*
 * Converts a board of single letters to and from JSON, and words between UTF-8 and the 16-bit
 * letters the board uses. Saving runs through Write, which turns each letter into its own short
 * string; loading runs through Read, which checks sizes and cells and throws on a mismatch.
 * Deserialize turns such a throw into an empty result, while FromJson and the from_json overloads
 * let it reach the caller. InstallSaveHooks plugs the text forms into the save data's hooks.
 */
#include "play/board/BoardData.h"

#include "core/framework/JSon.h"
#include "core/framework/Log.h"
#include "data/hooks/DataHooks.h"
#include "data/levels/LevelSaveData.h"

#include <limits>

namespace Gridwell {

namespace {

// Decodes one UTF-8 character of the basic plane; nothing for anything else.
std::optional<char16_t> DecodeSingle(std::string_view text) {
	// Plain char may be signed, so bytes from 0x80 up would turn negative and fail the comparisons
	// below without this cast.
	auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
	auto isTail = [&](size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
	if (text.size() == 1 && byte(0) < 0x80u) {
		return static_cast<char16_t>(byte(0));
	}
	if (text.size() == 2 && (byte(0) & 0xE0u) == 0xC0u && isTail(1)) {
		// Five bits of the lead and six of the tail: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. Codes
		// below 0x80 are refused because they have a one-byte form.
		uint32_t code = ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
		if (code >= 0x80u) {
			return static_cast<char16_t>(code);
		}
	}
	if (text.size() == 3 && (byte(0) & 0xF0u) == 0xE0u && isTail(1) && isTail(2)) {
		uint32_t code = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
		// Refuses overlong forms and the surrogate range, which stands for no character by itself.
		if (code >= 0x800u && (code < 0xD800u || code > 0xDFFFu)) {
			return static_cast<char16_t>(code);
		}
	}
	return std::nullopt;
}

// A lone surrogate has no valid UTF-8 form, so U+FFFD is written instead; DecodeSingle accepts
// that when the board is loaded again.
void AppendUtf8(std::string& out, char16_t letter) {
	uint32_t code = letter;
	if (code >= 0xD800u && code <= 0xDFFFu) {
		code = 0xFFFDu;
	}
	if (code < 0x80u) {
		out.push_back(static_cast<char>(code));
	} else if (code < 0x800u) {
		out.push_back(static_cast<char>(0xC0u | (code >> 6)));
		out.push_back(static_cast<char>(0x80u | (code & 0x3Fu)));
	} else {
		out.push_back(static_cast<char>(0xE0u | (code >> 12)));
		out.push_back(static_cast<char>(0x80u | ((code >> 6) & 0x3Fu)));
		out.push_back(static_cast<char>(0x80u | (code & 0x3Fu)));
	}
}

template <class Json>
int ReadSize(const Json& json, const char* key) {
	auto it = json.find(key);
	if (it == json.end() || !it->is_number_integer()) {
		throw BoardDataError(std::string("board has no whole number \"") + key + "\"");
	}
	// An unsigned number too large for int64_t wraps to a negative one here, so the range check
	// below refuses it as well.
	int64_t value = it->template get<int64_t>();
	if (value < 0 || value > std::numeric_limits<int>::max()) {
		throw BoardDataError(std::string("board has an impossible \"") + key + "\"");
	}
	return static_cast<int>(value);
}

// A template so that both the ordered and the plain JSON type share one set of checks.
template <class Json>
BoardData Read(const Json& json) {
	if (!json.is_object()) {
		throw BoardDataError("board is not an object");
	}
	BoardData data;
	data.rows = ReadSize(json, "rows");
	data.cols = ReadSize(json, "cols");
	auto rowsIt = json.find("board");
	if (rowsIt == json.end() || !rowsIt->is_array()) {
		throw BoardDataError("board has no \"board\" array");
	}
	// Sizes are checked against the arrays before anything is indexed.
	if (rowsIt->size() != static_cast<size_t>(data.rows)) {
		throw BoardDataError("board has " + std::to_string(rowsIt->size()) + " rows but says " +
		                     std::to_string(data.rows));
	}
	data.board.reserve(data.rows);
	for (const auto& row : *rowsIt) {
		if (!row.is_array() || row.size() != static_cast<size_t>(data.cols)) {
			throw BoardDataError("a board row does not hold " + std::to_string(data.cols) + " cells");
		}
		std::vector<char16_t>& cells = data.board.emplace_back();
		// Reserved only after the row's real length matched, so a huge "cols" in damaged data
		// can't ask for memory.
		cells.reserve(data.cols);
		for (const auto& cell : row) {
			std::optional<char16_t> letter;
			if (cell.is_string()) {
				letter = DecodeSingle(cell.template get_ref<const std::string&>());
			}
			// Reached for a non-string, an empty string, several characters or one outside the
			// basic plane. A cell of 0 is a one-byte string and passes.
			if (!letter) {
				throw BoardDataError("a board cell is not a single character");
			}
			cells.push_back(*letter);
		}
	}
	return data;
}

// Sizes are written as they stand, unchecked; if they disagree with the rows, Read refuses the
// result.
template <class Json>
void Write(Json& json, const BoardData& data) {
	Json rows = Json::array();
	for (const auto& row : data.board) {
		Json cells = Json::array();
		for (char16_t letter : row) {
			std::string text;
			AppendUtf8(text, letter);
			cells.push_back(std::move(text));
		}
		rows.push_back(std::move(cells));
	}
	json = Json::object();
	json["rows"] = data.rows;
	json["cols"] = data.cols;
	json["board"] = std::move(rows);
}

} // namespace

bool BoardData::HasConsistentSize() const {
	if (rows < 0 || cols < 0 || board.size() != static_cast<size_t>(rows)) {
		return false;
	}
	for (const auto& row : board) {
		if (row.size() != static_cast<size_t>(cols)) {
			return false;
		}
	}
	return true;
}

// Bounds come from the stored rows, not from the rows and cols fields, so inconsistent data is
// still read within range. Outside gives 0, the same as a stored 0.
char16_t BoardData::At(int row, int col) const {
	if (row < 0 || col < 0 || static_cast<size_t>(row) >= board.size() ||
	    static_cast<size_t>(col) >= board[row].size()) {
		return 0;
	}
	return board[row][col];
}

nlohmann::ordered_json BoardData::ToJson() const {
	nlohmann::ordered_json json;
	Write(json, *this);
	return json;
}

std::string BoardData::Serialize() const {
	return ToJson().dump();
}

BoardData BoardData::FromJson(const nlohmann::ordered_json& json) {
	return Read(json);
}

std::optional<BoardData> BoardData::Deserialize(std::string_view text) {
	try {
		return Read(Pelkan::Json::JSon::Parse(text));
	} catch (const std::exception& error) {
		Pelkan::Log::Warn("BoardData", std::string("Saved board refused, the level gets a new board: ") + error.what());
		return std::nullopt;
	}
}

void BoardData::InstallSaveHooks() {
	DataHooks::SerializeBoard = [](const BoardData& data) { return data.Serialize(); };
	// A refused board leaves the level without one, so the game makes a new board for it.
	DataHooks::DeserializeBoard = [](const std::string& text) -> std::shared_ptr<BoardData> {
		std::optional<BoardData> data = Deserialize(text);
		return data ? std::make_shared<BoardData>(std::move(*data)) : nullptr;
	};
}

std::u16string BoardData::ToBoardWord(std::string_view utf8) {
	std::u16string out;
	out.reserve(utf8.size());
	size_t i = 0;
	while (i < utf8.size()) {
		unsigned char lead = static_cast<unsigned char>(utf8[i]);
		// A stray tail byte or invalid lead counts as length 1, so the loop always advances.
		size_t length = (lead & 0xE0u) == 0xC0u ? 2 : (lead & 0xF0u) == 0xE0u ? 3 : (lead & 0xF8u) == 0xF0u ? 4 : 1;
		std::optional<char16_t> letter;
		if (i + length <= utf8.size()) {
			letter = DecodeSingle(utf8.substr(i, length));
		} else {
			// A character cut off by the end of the text takes all remaining bytes and becomes one
			// U+FFFD.
			length = utf8.size() - i;
		}
		// One unit per character, even for four-byte ones: "a" followed by an emoji gives two
		// letters, the second U+FFFD.
		out.push_back(letter.value_or(u'\uFFFD'));
		i += length;
	}
	return out;
}

std::string BoardData::ToUtf8(std::u16string_view letters) {
	std::string out;
	for (char16_t letter : letters) {
		AppendUtf8(out, letter);
	}
	return out;
}

void to_json(nlohmann::ordered_json& json, const BoardData& data) {
	Write(json, data);
}
void from_json(const nlohmann::ordered_json& json, BoardData& data) {
	// Read finishes before the assignment, so a throw leaves data as it was.
	data = Read(json);
}
void to_json(nlohmann::json& json, const BoardData& data) {
	Write(json, data);
}
void from_json(const nlohmann::json& json, BoardData& data) {
	data = Read(json);
}

} // namespace Gridwell
