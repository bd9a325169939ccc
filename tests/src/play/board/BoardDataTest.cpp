/*
 * Checks the saved form of a board, its reading back, and the refusal of text that does not
 * describe a usable one. Cells are 16-bit letters with zero for an empty cell, and the text stores
 * each as a one-character string. The same sample board passes through the direct calls, the
 * general JSON helper and the level state, so all three must agree on one format.
 */
#include "play/board/BoardData.h"

#include "core/framework/JSon.h"
#include "data/levels/LevelSaveData.h"
#include "platform/base/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gridwell {
namespace {

BoardData Sample() {
	BoardData data;
	data.rows = 2;
	data.cols = 3;
	// An accented letter and empty cells are included because both need care in the text form: one
	// takes two bytes in UTF-8, the other is a zero character.
	data.board = {{u'C', u'A', u'T'}, {u'\u00C9', 0, 0}};
	return data;
}

TEST(BoardData, SavedFormListsRowsColsAndOneCharacterCells) {
	EXPECT_EQ(Sample().Serialize(),
	          "{\"rows\":2,\"cols\":3,\"board\":[[\"C\",\"A\",\"T\"],[\"\u00C9\",\"\\u0000\",\"\\u0000\"]]}");
}

TEST(BoardData, ReadsBackWhatItWrites) {
	EXPECT_EQ(BoardData::Deserialize(Sample().Serialize()), Sample());
	using Pelkan::Json::JSon;
	EXPECT_EQ(JSon::Deserialize<BoardData>(JSon::Serialize(Sample())), Sample());
	// A board of zero rows and columns is valid and must survive the round trip.
	BoardData empty;
	EXPECT_EQ(BoardData::Deserialize(empty.Serialize()), empty);
}

TEST(BoardData, RefusesBoardsThatCannotBeUsed) {
	struct Case {
		const char* name;
		const char* text;
	};
	// Each text breaks one rule. For example, 4294967296 is 2 to the 32nd and would become 0 if
	// cut to 32 bits, which would then match the empty board array. The four-byte character needs
	// two 16-bit units, so one cell cannot hold it.
	std::vector<Case> cases = {
	    {"more rows claimed than stored", R"({"rows":3,"cols":1,"board":[["A"],["B"]]})"},
	    {"fewer rows claimed than stored", R"({"rows":1,"cols":1,"board":[["A"],["B"]]})"},
	    {"a row shorter than cols", R"({"rows":2,"cols":2,"board":[["A","B"],["C"]]})"},
	    {"a row longer than cols", R"({"rows":1,"cols":1,"board":[["A","B"]]})"},
	    {"negative size", R"({"rows":-1,"cols":0,"board":[]})"},
	    {"size beyond 32 bits", R"({"rows":4294967296,"cols":0,"board":[]})"},
	    {"fractional size", R"({"rows":1.5,"cols":1,"board":[["A"]]})"},
	    {"missing cols", R"({"rows":1,"board":[["A"]]})"},
	    {"board not an array", R"({"rows":0,"cols":0,"board":"A"})"},
	    {"row not an array", R"({"rows":1,"cols":1,"board":["A"]})"},
	    {"two characters in a cell", R"({"rows":1,"cols":1,"board":[["AB"]]})"},
	    {"empty cell text", R"({"rows":1,"cols":1,"board":[[""]]})"},
	    {"number in a cell", R"({"rows":1,"cols":1,"board":[[65]]})"},
	    {"character outside 16 bits", "{\"rows\":1,\"cols\":1,\"board\":[[\"\xF0\x9F\x98\x80\"]]}"},
	    {"not an object", R"([1,2])"},
	    {"not JSON", R"({"rows":1,)"},
	};
	for (const Case& item : cases) {
		// The direct call reports a refusal as an empty optional, the JSON helper as an exception.
		EXPECT_FALSE(BoardData::Deserialize(item.text).has_value()) << item.name;
		EXPECT_THROW(Pelkan::Json::JSon::Deserialize<BoardData>(item.text), std::exception) << item.name;
	}
}

TEST(BoardData, LetterReadsOutsideTheBoardAreEmpty) {
	BoardData data = Sample();
	EXPECT_EQ(data.At(0, 2), u'T');
	EXPECT_EQ(data.At(2, 0), 0);
	EXPECT_EQ(data.At(0, -1), 0);
	// The board still claims two rows but stores one, so a read of row 1 has to respect the stored
	// size as well as the claimed one.
	data.board.pop_back();
	EXPECT_FALSE(data.HasConsistentSize());
	EXPECT_EQ(data.At(1, 0), 0);
}

TEST(BoardData, WordsBecomeSixteenBitLetters) {
	EXPECT_EQ(BoardData::ToBoardWord("CAF\xC3\x89"), u"CAF\u00C9");
	// One replacement character stands for the whole four-byte sequence. The literal is split
	// because B is a hex digit and would otherwise join the escape before it.
	EXPECT_EQ(BoardData::ToBoardWord("A\xF0\x9F\x98\x80"
	                                 "B"),
	          u"A\uFFFDB");
	EXPECT_EQ(BoardData::ToBoardWord("A\x80"
	                                 "B"),
	          u"A\uFFFDB");
	EXPECT_EQ(BoardData::ToUtf8(u"CAF\u00C9"), "CAF\xC3\x89");
}

TEST(BoardData, LevelStateKeepsItsBoardAndDropsABrokenOne) {
	BoardData::InstallSaveHooks();
	// Braces are needed here; with round brackets this line would declare a function.
	LevelSaveData state{LevelData()};
	state.boardData = std::make_shared<BoardData>(Sample());
	nlohmann::ordered_json saved = state.Save();
	EXPECT_EQ(saved["BoardData"], Sample().Serialize());
	LevelSaveData restored(saved);
	ASSERT_TRUE(restored.boardData);
	EXPECT_EQ(*restored.boardData, Sample());

	Engine::Console::Capture log;
	// Claims five rows but stores one, so the level state must load without a board and log the
	// refusal.
	saved["BoardData"] = R"({"rows":5,"cols":3,"board":[["C","A","T"]]})";
	EXPECT_EQ(LevelSaveData(saved).boardData, nullptr);
	EXPECT_TRUE(log.Contains("Saved board refused"));
}

} // namespace
} // namespace Gridwell
